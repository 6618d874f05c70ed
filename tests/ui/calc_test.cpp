// The calculation's failure paths through the real modal dialogs, closed by the test, and
// the state each path leaves behind.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/app_title.h"
#include "support/window_support.h"

namespace fit {
namespace {

using testing::DialogCloser;
using testing::RealDialogs;
using testing::Recorder;
using testing::SeenDialog;
using testing::ShownForm;

constexpr const char* kFitFailure = "LeastSquares() Error - X or Y  values cannot all be the same";

QString Title() {
  return QString::fromStdString(
      ApplicationTitle(QCoreApplication::applicationFilePath().toStdString()));
}

void ExpectNotice(const SeenDialog& d, const QString& text) {
  EXPECT_EQ(d.Name, kNoticeDialogName);
  EXPECT_EQ(d.Title, Title());
  EXPECT_EQ(d.Text, text);
  EXPECT_EQ(d.Icon, QMessageBox::NoIcon);
  EXPECT_EQ(d.Buttons, QStringList{"OK"});
  EXPECT_TRUE(d.OkIsDefault);
  EXPECT_TRUE(d.OkIsEscape);
  EXPECT_TRUE(d.Modal);
  EXPECT_LE((d.Centre - d.ScreenCentre).manhattanLength(), 2) << "centred on the screen";
}

void ExpectReport(const SeenDialog& d, const QString& text) {
  EXPECT_EQ(d.Name, kErrorReportDialogName);
  EXPECT_EQ(d.Title, Title());
  EXPECT_EQ(d.Text, text);
  EXPECT_EQ(d.Icon, QMessageBox::Critical);
  EXPECT_EQ(d.Buttons, QStringList{"OK"});
  EXPECT_TRUE(d.Modal);
  EXPECT_LE((d.Centre - d.ScreenCentre).manhattanLength(), 2) << "centred on the screen";
}

struct Captions {
  QString eq, r, r2;
  friend bool operator==(const Captions&, const Captions&) = default;
};
Captions CaptionsOf(const TForm1& f) {
  return {EquationLbl(f)->text(), RLbl(f)->text(), R2Lbl(f)->text()};
}

// A zero range after the fit's failure: the notice, then the division-by-zero report; the
// plot and the captions stay as the previous calculation left them. Rows: two points with
// one X, all Y equal, a single point, and the empty list (after the fit's notice it goes
// the way of a single point).
TEST(Calculation, ZeroRangeAfterFitFailureThroughRealDialogs) {
  struct Row {
    const char* name;
    TRealPointArray points;
  };
  const Row rows[] = {
      {"same X", {{1, 2}, {1, 3}}},
      {"all Y equal", {{0, 2}, {1, 2}, {2, 2}}},
      {"single point", {{1, 2}}},
      {"empty list", {}},
  };
  RealDialogs dialogs(Title());
  auto form = ShownForm(dialogs.Messages());
  {
    DialogCloser none;
    QTest::mouseClick(CalcBtn(*form), Qt::LeftButton);  // the built-in points
    ASSERT_TRUE(none.Seen.empty());
  }
  const QImage before = Image1(*form)->Picture().copy();
  const Captions shown = CaptionsOf(*form);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    testing::EnterPoints(*form, row.points);
    // Esc closes the notice, Enter the report.
    DialogCloser closer({DialogCloser::How::Escape, DialogCloser::How::Enter});
    QTest::mouseClick(CalcBtn(*form), Qt::LeftButton);
    ASSERT_EQ(closer.Seen.size(), 2u);
    EXPECT_FALSE(closer.Expired);
    ExpectNotice(closer.Seen[0], kFitFailure);
    ExpectReport(closer.Seen[1], "Floating point division by zero.");
    EXPECT_EQ(Image1(*form)->Picture(), before);
    EXPECT_EQ(CaptionsOf(*form), shown);
    EXPECT_EQ(form->ScreenPoints().size(), row.points.size());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  }
}

// An empty list reached through the data area: no acceptable line, then a click.
TEST(Calculation, NoAcceptableLineThenClick) {
  Recorder recorder;
  auto form = ShownForm(recorder.Messages());
  testing::ExitDataArea(*form, "7\n\n8");
  EXPECT_TRUE(form->Points().empty());
  QTest::mouseClick(CalcBtn(*form), Qt::LeftButton);
  EXPECT_EQ(recorder.Log, (std::vector<std::string>{std::string("N:") + kFitFailure,
                                                    "R:Floating point division by zero."}));
  EXPECT_TRUE(Image1(*form)->Picture().isNull()) << "nothing drawn";
  EXPECT_EQ(EquationLbl(*form)->text(), "Best fit line:  y = Mx + B");
}

// All Y equal fail the fit (its notice, M = B = R = 0), and their range of zero then stops
// the scaling; the frame and dots are not drawn.
TEST(Calculation, FitFailureThenTheScalingsDivisionByZero) {
  Recorder recorder;
  auto form = ShownForm(recorder.Messages());
  testing::EnterPoints(*form, {{1, 0.1L}, {2, 0.1L}, {3, 0.1L}});
  QTest::mouseClick(CalcBtn(*form), Qt::LeftButton);
  EXPECT_EQ(recorder.Log, (std::vector<std::string>{std::string("N:") + kFitFailure,
                                                    "R:Floating point division by zero."}));
  EXPECT_TRUE(Image1(*form)->Picture().isNull()) << "nothing drawn";
  EXPECT_EQ(EquationLbl(*form)->text(), "Best fit line:  y = Mx + B");
}

// The fit's own overflow (M past the range) and the scaling's division by zero, through
// the real report: two errors in two clicks give two reports, a failed fit its notice.
TEST(Calculation, ArithmeticErrorsThroughTheRealReport) {
  RealDialogs dialogs(Title());
  auto form = ShownForm(dialogs.Messages());
  constexpr long double kMax = std::numeric_limits<long double>::max();
  TRealPointArray five;
  for (int i = 0; i < 5; ++i) five.push_back({static_cast<long double>(i), 0.1L});

  DialogCloser closer({DialogCloser::How::Click});
  testing::EnterPoints(*form, {{0, -kMax}, {1, kMax}});
  QTest::mouseClick(CalcBtn(*form), Qt::LeftButton);
  QTest::mouseClick(CalcBtn(*form), Qt::LeftButton);
  testing::EnterPoints(*form, five);
  QTest::mouseClick(CalcBtn(*form), Qt::LeftButton);
  ASSERT_EQ(closer.Seen.size(), 4u);
  EXPECT_FALSE(closer.Expired);
  ExpectReport(closer.Seen[0], "Floating point overflow.");
  ExpectReport(closer.Seen[1], "Floating point overflow.");
  ExpectReport(closer.Seen[3], "Floating point division by zero.");
  EXPECT_TRUE(Image1(*form)->Picture().isNull());
  EXPECT_EQ(RLbl(*form)->text(), "Corelation Coefficient (R)");
}

// An error in the line step leaves the pen red and 3 pixels wide and the brush white; the
// next calculation draws its frame with that pen. Two points one apart at x0, with
// x0·XScale just past 2^31: the X offset wraps to about 2^32 - x0·XScale, which puts the
// line's left end near -x0, and M·(xLeft - x0) = -2·M·x0 lies beyond the range, while
// B = -M·x0 is within it.
TEST(Calculation, PenLeftByAnErrorInTheLineStepDrawsTheNextFrame) {
  Recorder recorder;
  auto form = ShownForm(recorder.Messages());
  const long double xScale = Image1(*form)->Width() * 0.8L;
  const long double x0 = std::floor(1.05L * 0x1p31L / xScale);
  const long double slope = 0.75L * std::numeric_limits<long double>::max() / x0;
  testing::EnterPoints(*form, {{x0, 0}, {x0 + 1, slope}});
  QTest::mouseClick(CalcBtn(*form), Qt::LeftButton);
  EXPECT_EQ(recorder.Log, (std::vector<std::string>{"R:Floating point overflow."}));
  EXPECT_EQ(EquationLbl(*form)->text(), "Best fit line:  y = Mx + B");
  const QImage& img = Image1(*form)->Picture();
  EXPECT_EQ(img.pixel(0, 100) & 0xFFFFFF, 0x000000u) << "frame and dots stay drawn";
  TCanvas& canvas = Image1(*form)->Canvas();
  EXPECT_EQ(canvas.Pen.Color, QColor(255, 0, 0));
  EXPECT_EQ(canvas.Pen.Width, 3);
  EXPECT_EQ(canvas.Brush.Color, QColor(Qt::white));

  testing::EnterPoints(*form, {{0, 3}, {1, 1}, {2, -1}});
  QTest::mouseClick(CalcBtn(*form), Qt::LeftButton);
  EXPECT_EQ(recorder.Log.size(), 1u);
  EXPECT_EQ(img.pixel(0, 100) & 0xFFFFFF, 0xFF0000u) << "frame in the red pen";
  EXPECT_EQ(img.pixel(1, 100) & 0xFFFFFF, 0xFF0000u) << "3 pixels wide";
  EXPECT_EQ(canvas.Pen.Color, QColor(Qt::black));
  EXPECT_EQ(canvas.Pen.Width, 1);
  QTest::mouseClick(CalcBtn(*form), Qt::LeftButton);
  EXPECT_EQ(img.pixel(0, 100) & 0xFFFFFF, 0x000000u);
  EXPECT_EQ(img.pixel(1, 100) & 0xFFFFFF, 0xFFFFFFu);
}

// Signs in the captions: a falling line, an intercept of exactly 0.
TEST(Calculation, CaptionSigns) {
  struct Row {
    const char* name;
    TRealPointArray points;
    Captions captions;
  };
  const Row rows[] = {
      {"falling",
       {{0, 3}, {1, 1}, {2, -1}},
       {"Best fit line Y=  -2.0X +    3.0", "Correlation Coefficient (R)= -1.0000",
        "R Squared = 1.0000"}},
      {"through 0",
       {{0, 0}, {1, 1}},
       {"Best fit line Y=   1.0X +    0.0", "Correlation Coefficient (R)= 1.0000",
        "R Squared = 1.0000"}},
  };
  Recorder recorder;
  auto form = ShownForm(recorder.Messages());
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    testing::EnterPoints(*form, row.points);
    QTest::mouseClick(CalcBtn(*form), Qt::LeftButton);
    EXPECT_EQ(CaptionsOf(*form), row.captions);
  }
  EXPECT_TRUE(recorder.Log.empty());
}

}  // namespace
}  // namespace fit
