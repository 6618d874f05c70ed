// The window as a user meets it: start-up, leaving the data area, the calculation, and the
// dialogs, through real widgets, real focus changes and real mouse and key events.
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QMenu>
#include <QSignalSpy>
#include <QTextBlock>
#include <algorithm>
#include <cmath>

#include "app/app_title.h"
#include "core/points.h"
#include "support/built_in_points.h"
#include "support/window_support.h"
#include "text/normal_form.h"
#include "ui/fitted_font.h"

namespace fit {
namespace {

using testing::DialogCloser;
using testing::ExitDataArea;
using testing::Lines;
using testing::RealDialogs;
using testing::Recorder;
using testing::ShownForm;

QRgb Px(const TForm1& form, int x, int y) {
  return Image1(form)->Picture().pixel(x, y) & 0xFFFFFF;
}
constexpr QRgb kBlack = 0x000000, kWhite = 0xFFFFFF, kRed = 0xFF0000;

TEST(Window, StartUpState) {
  Recorder recorder;
  auto form = ShownForm(recorder.Messages());
  TForm1& f = *form;

  EXPECT_EQ(f.windowTitle(), "Linear Least Squares");
  EXPECT_EQ(EquationLbl(f)->text(), "Best fit line:  y = Mx + B");
  EXPECT_EQ(RLbl(f)->text(), "Corelation Coefficient (R)");
  EXPECT_EQ(R2Lbl(f)->text(), "R Squared");
  EXPECT_EQ(Label1(f)->text(), "  X      Y");
  EXPECT_EQ(CalcBtn(f)->text(), "Calculate best fit line");
  EXPECT_EQ(Lines(f), "   1.0,   2.1\n   2.0,   3.9\n   3.0,   6.1\n   4.0,   7.9\n   5.0,  11.0");
  EXPECT_EQ(Memo1(f)->Lines().Count(), 5);
  EXPECT_EQ(f.Points(), testing::BuiltInPoints());
  EXPECT_TRUE(f.ScreenPoints().empty());
  EXPECT_TRUE(Image1(f)->Picture().isNull()) << "the plot area is empty at start";

  // The read-me, byte for byte, one typed line per block.
  const char* const readMe[] = {
      "Find the best fit linear least squares  line for a given set of X,Y points. This is the "
      "unique line which ",
      "minimizes the sum of squares of the differences between  the Y value for each X point and "
      "the Y ",
      "value for the line at that X.  Whew!",
      " ",
      "New points may be pasted or entered in the data area a  at right.  Enter one X and one Y "
      "value per ",
      "line separated by at least one space character. ",
      " ",
      "The Calculate button generates the slope (M) and intercept (B) for the least squares "
      "line  as ",
      "defined by the equation y = Mx + B.  The input points and the best fit  line are "
      "displayed below.",
  };
  ASSERT_EQ(Memo5(f)->Lines().Count(), 9);
  for (int j = 0; j < 9; ++j) EXPECT_EQ(Memo5(f)->Lines().Line(j).toStdString(), readMe[j]);

  EXPECT_EQ(QApplication::focusWidget(), Memo5(f));
  EXPECT_TRUE(recorder.Log.empty());
}

TEST(Window, LayoutFontsAndColours) {
  auto form = ShownForm();
  TForm1& f = *form;
  EXPECT_EQ(f.size(), QSize(942, 578));
  const QRect screen = f.screen()->availableGeometry();
  EXPECT_LE((f.geometry().center() - screen.center()).manhattanLength(), 2) << "centred";

  struct Row {
    const char* name;
    QWidget* w;
    QRect rect;
  };
  const Row fixed[] = {
      {"StaticText1", StaticText1(f), {0, 556, 942, 22}},
      {"Panel1", Panel1(f), {0, 0, 942, 556}},
      {"Image1", Image1(f), {35, 216, 659, 271}},
      {"Memo5", Memo5(f), {28, 32, 661, 177}},
      {"Memo1", Memo1(f), {726, 50, 162, 415}},
      {"CalcBtn", CalcBtn(f), {720, 480, 201, 25}},
  };
  for (const Row& r : fixed) EXPECT_EQ(r.w->geometry(), r.rect) << r.name;

  // Labels size to their captions: the positions are fixed, the sizes come from the font
  // (Arial's metrics; a metric-compatible face gives the same heights, widths within a few
  // pixels of the classic rasteriser's).
  const Row labels[] = {
      {"Label1", Label1(f), {752, 24, 52, 18}},
      {"EquationLbl", EquationLbl(f), {48, 496, 196, 22}},
      {"RLbl", RLbl(f), {48, 528, 176, 18}},
      {"R2Lbl", R2Lbl(f), {464, 528, 75, 18}},
  };
  for (const Row& r : labels) {
    EXPECT_EQ(r.w->pos(), r.rect.topLeft()) << r.name;
    EXPECT_EQ(r.w->height(), r.rect.height()) << r.name;
    EXPECT_NEAR(r.w->width(), r.rect.width(), 6) << r.name;
  }
  for (QWidget* w : std::initializer_list<QWidget*>{Image1(f), Label1(f), EquationLbl(f), RLbl(f),
                                                    R2Lbl(f), Memo5(f), Memo1(f), CalcBtn(f)})
    EXPECT_EQ(w->parentWidget(), Panel1(f));

  struct FontRow {
    const char* name;
    QWidget* w;
    int px;
    bool bold, underline;
  };
  const FontRow fonts[] = {
      {"Form1", &f, 11, false, false},          {"StaticText1", StaticText1(f), 15, true, true},
      {"Label1", Label1(f), 16, false, false},  {"EquationLbl", EquationLbl(f), 19, false, false},
      {"RLbl", RLbl(f), 16, false, false},      {"R2Lbl", R2Lbl(f), 16, false, false},
      {"Memo5", Memo5(f), 15, false, false},    {"Memo1", Memo1(f), 16, false, false},
      {"CalcBtn", CalcBtn(f), 16, true, false},
  };
  for (const FontRow& r : fonts) {
    EXPECT_EQ(r.w->font().family(), "Arial") << r.name;
    EXPECT_EQ(r.w->font().pixelSize(), r.px) << r.name;
    EXPECT_EQ(r.w->font().bold(), r.bold) << r.name;
    EXPECT_EQ(r.w->font().underline(), r.underline) << r.name;
  }
  EXPECT_EQ(StaticText1(f)->palette().color(QPalette::WindowText), QColor(0, 0, 255));
  EXPECT_EQ(EquationLbl(f)->palette().color(QPalette::WindowText), QColor(255, 0, 0));
  EXPECT_EQ(CalcBtn(f)->palette().color(QPalette::ButtonText), QColor(255, 0, 0));
  EXPECT_EQ(Memo5(f)->palette().color(QPalette::Base), QColor(0xFF, 0xFF, 0xDD));
  EXPECT_EQ(StaticText1(f)->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(StaticText1(f)->alignment(), Qt::AlignCenter);
  EXPECT_EQ(StaticText1(f)->focusPolicy(), Qt::NoFocus);
  EXPECT_FALSE(StaticText1(f)->text().isEmpty());
  EXPECT_EQ(Panel1(f)->frameStyle(), QFrame::Panel | QFrame::Raised);
  EXPECT_EQ(Panel1(f)->lineWidth(), 1);
  EXPECT_FALSE(CalcBtn(f)->isDefault());
  EXPECT_FALSE(CalcBtn(f)->autoDefault());

  for (TMemo* m : {Memo5(f), Memo1(f)}) {
    EXPECT_EQ(m->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(m->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(m->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_TRUE(m->tabChangesFocus());
    EXPECT_FALSE(m->isReadOnly());
  }
  // The read-me's hand-broken lines fit its width: nine lines, none wrapped.
  int shown = 0;
  for (QTextBlock b = Memo5(f)->document()->begin(); b.isValid(); b = b.next())
    shown += b.layout()->lineCount();
  EXPECT_EQ(shown, 9);

  // A larger window moves only the panel and the credit line; the plot stays 659 x 271.
  f.resize(1100, 700);
  QApplication::processEvents();
  EXPECT_EQ(Panel1(f)->geometry(), QRect(0, 0, 1100, 678));
  EXPECT_EQ(StaticText1(f)->geometry(), QRect(0, 678, 1100, 22));
  EXPECT_EQ(Image1(f)->geometry(), QRect(35, 216, 659, 271));
  EXPECT_EQ(Memo1(f)->geometry(), QRect(726, 50, 162, 415));
}

TEST(Window, TabOrderAndEnter) {
  Recorder recorder;
  auto form = ShownForm(recorder.Messages());
  TForm1& f = *form;
  ASSERT_EQ(QApplication::focusWidget(), Memo5(f));
  QTest::keyClick(Memo5(f), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), Memo1(f));
  // Enter starts a new line in the data area.
  Memo1(f)->moveCursor(QTextCursor::End);
  QTest::keyClick(Memo1(f), Qt::Key_Return);
  QTest::keyClicks(Memo1(f), "6 13");
  EXPECT_EQ(Memo1(f)->Lines().Count(), 6);
  QTest::keyClick(Memo1(f), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), CalcBtn(f));
  EXPECT_EQ(f.Points().size(), 6u) << "the exit read the new line";
  QTest::keyClick(CalcBtn(f), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), Memo5(f));
  EXPECT_TRUE(recorder.Log.empty());
}

// Every pixel of the box [x0,x1] x [y0,y1] satisfies `ok`.
template <class F>
::testing::AssertionResult AllIn(const TForm1& f, int x0, int x1, int y0, int y1, F ok) {
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (!ok(Px(f, x, y)))
        return ::testing::AssertionFailure()
               << "pixel (" << x << "," << y << ") = " << std::hex << Px(f, x, y);
  return ::testing::AssertionSuccess();
}

TEST(Window, BuiltInPointsCalculation) {
  Recorder recorder;
  auto form = ShownForm(recorder.Messages());
  TForm1& f = *form;
  QTest::mouseClick(CalcBtn(f), Qt::LeftButton);
  EXPECT_TRUE(recorder.Log.empty());

  EXPECT_EQ(EquationLbl(f)->text(), "Best fit line Y=   2.2X -    0.3");
  EXPECT_EQ(RLbl(f)->text(), "Correlation Coefficient (R)= 0.9946");
  EXPECT_EQ(R2Lbl(f)->text(), "R Squared = 0.9893");
  EXPECT_EQ(EquationLbl(f)->size(), EquationLbl(f)->sizeHint()) << "labels follow captions";

  const TPointArray dots = {{65, 242}, {197, 198}, {329, 145}, {461, 101}, {593, 26}};
  EXPECT_EQ(f.ScreenPoints(), dots);
  const QImage& img = Image1(f)->Picture();
  ASSERT_EQ(img.size(), QSize(659, 271));

  auto blackOrRed = [](QRgb c) { return c == kBlack || c == kRed; };
  auto notBlack = [](QRgb c) { return c != kBlack; };
  for (const TPoint& d : dots) {
    SCOPED_TRACE(::testing::Message() << "dot at " << d.X << "," << d.Y);
    // The disc's middle row and column are covered over exactly x-4..x+3, y-4..y+3.
    EXPECT_TRUE(AllIn(f, d.X - 4, d.X + 3, d.Y, d.Y, blackOrRed));
    EXPECT_TRUE(AllIn(f, d.X, d.X, d.Y - 4, d.Y + 3, blackOrRed));
    // Nothing black just outside that span.
    EXPECT_TRUE(AllIn(f, d.X - 5, d.X - 5, d.Y - 5, d.Y + 4, notBlack));
    EXPECT_TRUE(AllIn(f, d.X + 4, d.X + 4, d.Y - 5, d.Y + 4, notBlack));
    EXPECT_TRUE(AllIn(f, d.X - 5, d.X + 4, d.Y - 5, d.Y - 5, notBlack));
    EXPECT_TRUE(AllIn(f, d.X - 5, d.X + 4, d.Y + 4, d.Y + 4, notBlack));
    // A disc, not a square: the corner pixels stay clear.
    EXPECT_NE(Px(f, d.X - 4, d.Y - 4), kBlack);
    EXPECT_NE(Px(f, d.X + 3, d.Y + 3), kBlack);
    // Black where the red line does not cover it.
    int black = 0;
    for (int y = d.Y - 4; y <= d.Y + 3; ++y)
      for (int x = d.X - 4; x <= d.X + 3; ++x) black += Px(f, x, y) == kBlack;
    EXPECT_GT(black, 20);
  }

  // The red line from (0,275) to (659,10): red on it, white a few rows off it.
  for (int x = 20; x <= 640; x += 20) {
    const double y = 275.0 + (10.0 - 275.0) * x / 659.0;
    if (y > 268) continue;
    const int r = static_cast<int>(std::lround(y));
    EXPECT_EQ(Px(f, x, r), kRed) << "x=" << x << " y=" << r;
    bool nearDot = false;
    for (const TPoint& d : dots) nearDot |= std::abs(d.X - x) <= 6;
    if (!nearDot) {
      EXPECT_EQ(Px(f, x, r - 5), kWhite) << "x=" << x;
      if (r + 5 < 270) {
        EXPECT_EQ(Px(f, x, r + 5), kWhite) << "x=" << x;
      }
    }
  }
  // White field, black one-pixel frame (away from where the line crosses it).
  EXPECT_EQ(Px(f, 300, 250), kWhite);
  EXPECT_EQ(Px(f, 100, 20), kWhite);
  for (int y : {0, 100, 200, 270}) EXPECT_EQ(Px(f, 0, y), kBlack) << y;
  for (int y : {0, 100, 200, 270}) EXPECT_EQ(Px(f, 658, y), kBlack) << y;
  for (int x : {100, 300, 500, 658}) EXPECT_EQ(Px(f, x, 0), kBlack) << x;
  for (int x : {100, 300, 500, 658}) EXPECT_EQ(Px(f, x, 270), kBlack) << x;
  EXPECT_EQ(Px(f, 1, 100), kWhite);
  EXPECT_EQ(Px(f, 657, 100), kWhite);

  // The pen and the brush are back to black, width 1, and white.
  TCanvas& c = Image1(f)->Canvas();
  EXPECT_EQ(c.Pen.Color, QColor(Qt::black));
  EXPECT_EQ(c.Pen.Width, 1);
  EXPECT_EQ(c.Brush.Color, QColor(Qt::white));

  // The same picture again on a second press.
  const QImage first = img.copy();
  QTest::mouseClick(CalcBtn(f), Qt::LeftButton);
  EXPECT_EQ(Image1(f)->Picture(), first);

  // What the window shows is that picture.
  QApplication::processEvents();
  const QImage grabbed = Image1(f)->grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(grabbed, first.convertToFormat(QImage::Format_RGB32));
}

}  // namespace
}  // namespace fit

namespace fit {
namespace {

// The font the read-me gets where the rounded font height makes its lines too wide: the
// widest stretch at which they fit, 100 when they fit as they are.
TEST(NarrowedToFit, WidestStretchAtWhichTheLinesFit) {
  QStringList lines;
  for (const char* line : kReadMeLines) lines << QString::fromLatin1(line);
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(19);
  const auto widest = [&lines](const QFont& f) {
    qreal w = 0;
    for (QString line : lines) w = std::max(w, QFontMetricsF(f).horizontalAdvance(line.trimmed()));
    return w;
  };
  const qreal natural = widest(font);
  struct Row {
    const char* name;
    qreal width;
  };
  const Row rows[] = {
      {"fits", natural}, {"a little too wide", natural - 10}, {"a tenth too wide", natural * 0.9}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const QFont fitted = NarrowedToFit(font, lines, r.width);
    EXPECT_EQ(fitted.pixelSize(), 19);
    EXPECT_LE(widest(fitted), r.width);
    if (fitted.stretch() < 100) {
      QFont wider = fitted;
      wider.setStretch(fitted.stretch() + 1);
      EXPECT_GT(widest(wider), r.width) << "stretch " << fitted.stretch() << " is not the widest";
    }
  }
  EXPECT_EQ(NarrowedToFit(font, lines, natural).stretch(), 100);
  EXPECT_LT(NarrowedToFit(font, lines, natural - 10).stretch(), 100);
  EXPECT_EQ(NarrowedToFit(font, lines, 10).stretch(), kMinStretch);
}

}  // namespace
}  // namespace fit
