// Arithmetic at the limits through the window: each calculation that meets an arithmetic
// error ends with exactly one report of its kind, keeps the captions and what was drawn
// before the failing step, and leaves the program ready for the next calculation.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <string>
#include <vector>

#include "support/built_in_points.h"
#include "support/window_fixture.h"
#include "text/normal_form.h"

namespace fit::testing {
namespace {

// The built-in points as the data area shows them at start.
QString BuiltInText() {
  QStringList lines;
  for (const TRealPoint& p : BuiltInPoints()) lines << QString::fromStdString(NormalForm(p.X, p.Y));
  return lines.join(QLatin1Char('\n'));
}
const QStringList kBuiltInCaptions = {QStringLiteral("Best fit line Y=   2.2X -    0.3"),
                                      QStringLiteral("Correlation Coefficient (R)= 0.9946"),
                                      QStringLiteral("R Squared = 0.9893")};

const std::string kFitNotice = "LeastSquares() Error - X or Y  values cannot all be the same";

class WindowLimits : public WindowTest {
 protected:
  QStringList Captions() const {
    return {EquationLbl(*form)->text(), RLbl(*form)->text(), R2Lbl(*form)->text()};
  }

  void Calculate(const QString& text) {
    Paste(text);
    LeaveDataArea();
    ClickCalculate();
  }

  QColor Pixel(int x, int y) const { return Image1(*form)->Picture().pixelColor(x, y); }

  // The built-in points, calculated: their captions and a black dot at (65, 242).
  void ExpectUsable() {
    notices.clear();
    reports.clear();
    Calculate(BuiltInText());
    EXPECT_TRUE(notices.empty());
    EXPECT_TRUE(reports.empty()) << reports.front();
    EXPECT_EQ(Captions(), kBuiltInCaptions);
    EXPECT_EQ(Pixel(65, 242), QColor(Qt::black));
  }
};

TEST_F(WindowLimits, EachErrorIsReportedOnceAndTheNextCalculationWorks) {
  const struct {
    const char* name;
    QString points;
    std::vector<std::string> notices;
    std::string report;
  } cases[] = {
      // Near the largest extended real: the fit is exact, the scaling's X range overflows.
      {"X near the largest real", "1.1E4932 1\n-1.1E4932 2\n1 3", {}, "Floating point overflow."},
      // M = -2E4932, past the range.
      {"Y near the largest real", "1 1E4932\n2 -1E4932", {}, "Floating point overflow."},
      // M = -5.5E4931 is within the range, B = 1.65E4932 is not.
      {"intercept past the range", "1 1.1E4932\n2 5.5E4931", {}, "Floating point overflow."},
      // The fit is exact (M = 1), and minX·XScale = 1e17 · 527.2 lies beyond 2^63: the
      // offset cannot be truncated.
      {"X offset beyond 64 bits",
       "100000000000000000 1\n100000000000000001 2",
       {},
       "Invalid floating point operation."},
      {"equal X",
       "1 1\n1 2",
       {"LeastSquares() Error - X or Y  values cannot all be the same"},
       "Floating point division by zero."},
      // Eight Y of 0.1: the fit's notice, then the scaling's zero Y range.
      {"equal Y",
       "0 0.1\n1 0.1\n2 0.1\n3 0.1\n4 0.1\n5 0.1\n6 0.1\n7 0.1",
       {kFitNotice},
       "Floating point division by zero."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QStringList before = Captions();
    notices.clear();
    reports.clear();
    Calculate(c.points);
    EXPECT_EQ(notices, c.notices);
    EXPECT_EQ(reports, std::vector<std::string>{c.report});
    EXPECT_EQ(Captions(), before);
    ExpectUsable();
  }
}

TEST_F(WindowLimits, WrappedPixelOffsetsStillPlaceTheDots) {
  // minX·XScale = 5.272e11: XOffset wraps in 32 bits, and so does each mapped column, by
  // the same multiple of 2^32. The line's ends use the wrapped offset; nothing is reported.
  Calculate(QStringLiteral("1000000000 1\n1000000001 2"));
  EXPECT_TRUE(notices.empty());
  EXPECT_TRUE(reports.empty()) << reports.front();
  EXPECT_EQ(form->ScreenPoints(), (TPointArray{{65, 242}, {592, 25}}));
  EXPECT_EQ(Pixel(65, 242), QColor(Qt::black));
  EXPECT_EQ(Pixel(592, 25), QColor(Qt::black));
  EXPECT_EQ(Captions(), (QStringList{QStringLiteral("Best fit line Y=   1.0X - 999999999.0"),
                                     QStringLiteral("Correlation Coefficient (R)= 1.0000"),
                                     QStringLiteral("R Squared = 1.0000")}));
  ExpectUsable();
}

TEST_F(WindowLimits, ALineEndBeyondThePixelRangeStopsTheLineStep) {
  // Two points one apart at x0 = 4277044, where x0·XScale = 2254857596.8 lies just past
  // 2^31: the X offset wraps to 2040109765, which puts the line's left end at -3869707.4,
  // and there M·x + B = 2e4925·(-3869707.4 - x0) is beyond the range (M and B = -M·x0 are
  // within it). Frame and dots are drawn; the pen stays red and 3 wide, so the next
  // calculation draws its frame with it; a calculation that completes sets the pen back.
  ClickCalculate();  // the built-in points: a black frame
  ASSERT_EQ(Pixel(0, 0), QColor(Qt::black));
  const QStringList before = Captions();
  reports.clear();
  Calculate(QStringLiteral("4277044 0\n4277045 2E4925"));
  EXPECT_TRUE(notices.empty());
  EXPECT_EQ(reports, std::vector<std::string>{"Floating point overflow."});
  EXPECT_EQ(Captions(), before);
  EXPECT_EQ(form->ScreenPoints(), (TPointArray{{65, 243}, {593, 26}}));
  EXPECT_EQ(Pixel(593, 26), QColor(Qt::black));
  EXPECT_EQ(Pixel(0, 0), QColor(Qt::black));

  ExpectUsable();
  EXPECT_EQ(Pixel(0, 0), QColor(Qt::red));  // the frame, drawn with the pen left red
  ClickCalculate();
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(Pixel(0, 0), QColor(Qt::black));
}

}  // namespace
}  // namespace fit::testing
