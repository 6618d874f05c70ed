// The window on screens of other scales and sizes. Qt reads the scale from the environment
// once per process, so ctest runs this executable once per row below, FIT_SCALE_RUN naming
// the row (tests/ui/CMakeLists.txt); main() sets the row's screen and environment before the
// application starts.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QAbstractTextDocumentLayout>
#include <QScreen>
#include <QTextBlock>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "app/image_plotter.h"
#include "canvas/window_scale.h"
#include "support/window_support.h"

namespace fit {
namespace {

using testing::Recorder;
using testing::ShownForm;

struct ScaleRun {
  const char* name;
  const char* screen;       // the offscreen platform's screen, a file in tests/ui
  const char* environment;  // NAME=value, blank-separated
  double scale;             // WindowScale of the screen
  double ratio;             // the device pixel ratio Qt gives it
  double layout;            // LayoutScale: what the window scales its controls by
  QSize bitmap;
  TPointArray dots;         // the built-in points' pixels by the plot mapping for that bitmap
  bool centredX, centredY;  // else the frame is at the available area's left or top edge
};

const TPointArray kDots1 = {{65, 242}, {197, 198}, {329, 145}, {461, 101}, {593, 26}};
const TPointArray kDots125 = {{82, 304}, {247, 249}, {412, 182}, {577, 127}, {742, 32}};
const TPointArray kDots15 = {{98, 365}, {296, 299}, {494, 218}, {692, 152}, {890, 39}};
const TPointArray kDots2 = {{131, 486}, {395, 398}, {658, 291}, {922, 204}, {1186, 53}};

// Each run's screens: the first, where the window opens, 1600 x 1200 device pixels unless
// named otherwise, and right of it a second of ratio 2 (times the run's own factor).
constexpr const char* kLarge = "scale_screens_1600x1200.json";
constexpr const char* kSmall = "scale_screens_640x480.json";
constexpr const char* kSxga = "scale_screens_1280x1024.json";
constexpr const char* kNoScaling = "QT_ENABLE_HIGHDPI_SCALING=0 QT_FONT_DPI=144";
constexpr const char* kNoScaling120 = "QT_ENABLE_HIGHDPI_SCALING=0 QT_FONT_DPI=120";
// The offscreen platform honours both QT_SCALE_FACTOR and QT_FONT_DPI; Qt 6 turns the
// latter into the device pixel ratio too, unless high-DPI scaling is off. At ratio 2 the
// large screen is 800 x 600 logical pixels, too narrow for the window; the SXGA one 640 x 512.
// clang-format off
const ScaleRun kRuns[] = {
    {"1",             kLarge, "QT_SCALE_FACTOR=1",    1,    1,    1,   {659, 271},  kDots1,   true,  true},
    {"1.25",          kLarge, "QT_SCALE_FACTOR=1.25", 1.25, 1.25, 1,   {824, 339},  kDots125, true,  true},
    {"1.5",           kLarge, "QT_SCALE_FACTOR=1.5",  1.5,  1.5,  1,   {989, 407},  kDots15,  true,  true},
    {"2",             kLarge, "QT_SCALE_FACTOR=2",    2,    2,    1,   {1318, 542}, kDots2,   false, true},
    {"fontdpi120",    kLarge, "QT_FONT_DPI=120",      1.25, 1.25, 1,   {824, 339},  kDots125, true,  true},
    {"logicaldpi144", kLarge, kNoScaling,             1.5,  1,    1.5, {989, 407},  kDots15,  true,  true},
    {"logicaldpi120", kLarge, kNoScaling120,          1.25, 1,    1.25, {824, 339}, kDots125, true,  true},
    {"640x480",       kSmall, "",                     1,    1,    1,   {659, 271},  kDots1,   false, false},
    {"2on1280x1024",  kSxga,  "QT_SCALE_FACTOR=2",    2,    2,    1,   {1318, 542}, kDots2,   false, false},
};
// clang-format on

const ScaleRun& ThisRun() {
  const char* name = std::getenv("FIT_SCALE_RUN");
  const std::string wanted = name ? name : "1";
  for (const ScaleRun& r : kRuns)
    if (wanted == r.name) return r;
  ADD_FAILURE() << "no row for FIT_SCALE_RUN=" << wanted;
  return kRuns[0];
}

constexpr QRgb kBlack = 0x000000, kWhite = 0xFFFFFF, kRed = 0xFF0000;

class WindowScaleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form = ShownForm(recorder.Messages());
    ASSERT_NE(form->screen(), nullptr);
  }
  QRgb Px(int x, int y) const { return Image1(*form)->Picture().pixel(x, y) & 0xFFFFFF; }
  // Every pixel of columns x0..x1, rows y0..y1 satisfies `ok`.
  template <class F>
  ::testing::AssertionResult AllIn(int x0, int x1, int y0, int y1, F ok) const {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        if (!ok(Px(x, y)))
          return ::testing::AssertionFailure()
                 << "pixel (" << x << "," << y << ") = " << std::hex << Px(x, y);
    return ::testing::AssertionSuccess();
  }

  const ScaleRun& run = ThisRun();
  Recorder recorder;
  std::unique_ptr<TForm1> form;
};

TEST_F(WindowScaleTest, ScaleOfTheScreen) {
  const QScreen* screen = form->screen();
  EXPECT_DOUBLE_EQ(WindowScale(screen), run.scale);
  EXPECT_DOUBLE_EQ(screen->devicePixelRatio(), run.ratio);
  EXPECT_DOUBLE_EQ(LayoutScale(screen), run.layout);
  EXPECT_EQ(PlotBitmapSize(run.scale), run.bitmap);
}

// The bitmap holds round(659·s) x round(271·s) device pixels; the mapping, the dots, the
// frame and the pens work in those pixels; the screen shows it pixel for pixel.
TEST_F(WindowScaleTest, PlotDrawnInDevicePixels) {
  TForm1& f = *form;
  EXPECT_EQ(QSize(Image1(f)->Width(), Image1(f)->Height()), run.bitmap);
  QTest::mouseClick(CalcBtn(f), Qt::LeftButton);
  EXPECT_TRUE(recorder.Log.empty());
  EXPECT_EQ(EquationLbl(f)->text(), "Best fit line Y=   2.2X -    0.3");

  const QImage& img = Image1(f)->Picture();
  ASSERT_EQ(img.size(), run.bitmap);
  EXPECT_DOUBLE_EQ(img.devicePixelRatio(), run.ratio);
  EXPECT_EQ(f.ScreenPoints(), run.dots);
  const int w = img.width(), h = img.height();

  auto blackOrRed = [](QRgb c) { return c == kBlack || c == kRed; };
  auto notBlack = [](QRgb c) { return c != kBlack; };
  for (const TPoint& d : run.dots) {
    SCOPED_TRACE(::testing::Message() << "dot at " << d.X << "," << d.Y);
    // 8 device pixels across at every scale: x-4..x+3, y-4..y+3.
    EXPECT_TRUE(AllIn(d.X - 4, d.X + 3, d.Y - 1, d.Y, blackOrRed));
    EXPECT_TRUE(AllIn(d.X - 1, d.X, d.Y - 4, d.Y + 3, blackOrRed));
    EXPECT_TRUE(AllIn(d.X - 5, d.X - 5, d.Y - 5, d.Y + 4, notBlack));
    EXPECT_TRUE(AllIn(d.X + 4, d.X + 4, d.Y - 5, d.Y + 4, notBlack));
    EXPECT_TRUE(AllIn(d.X - 5, d.X + 4, d.Y - 5, d.Y - 5, notBlack));
    EXPECT_TRUE(AllIn(d.X - 5, d.X + 4, d.Y + 4, d.Y + 4, notBlack));
  }
  // A one-pixel black frame around a white field.
  for (int y : {h / 4, h / 2}) {
    EXPECT_EQ(Px(0, y), kBlack) << y;
    EXPECT_EQ(Px(1, y), kWhite) << y;
    EXPECT_EQ(Px(w - 1, y), kBlack) << y;
    EXPECT_EQ(Px(w - 2, y), kWhite) << y;
  }
  for (int x : {w / 8, w * 3 / 8}) {
    EXPECT_EQ(Px(x, 0), kBlack) << x;
    EXPECT_EQ(Px(x, 1), kWhite) << x;
    EXPECT_EQ(Px(x, h - 1), kBlack) << x;
    EXPECT_EQ(Px(x, h - 2), kWhite) << x;
  }
  // The red line is 3 pixels wide: 3 or 4 red rows per column at its slope of about 0.4,
  // in columns between the dots.
  for (int x : {w / 5, w * 2 / 5, w * 3 / 5, w * 4 / 5}) {
    int red = 0;
    for (int y = 0; y < h; ++y) red += Px(x, y) == kRed;
    EXPECT_GE(red, 3) << "column " << x;
    EXPECT_LE(red, 4) << "column " << x;
  }

  // What the window shows is the bitmap, pixel for pixel, at device resolution: in a grab
  // of the whole window the bitmap appears where the plot lies (within the pixel Qt's
  // rounding of a fractional position may shift it), and whole, its last column and row
  // included.
  QApplication::processEvents();
  QImage window = f.grab().toImage().convertToFormat(QImage::Format_RGB32);
  QImage bitmap = img.convertToFormat(QImage::Format_RGB32);
  EXPECT_DOUBLE_EQ(window.devicePixelRatio(), run.ratio);
  window.setDevicePixelRatio(1);
  bitmap.setDevicePixelRatio(1);
  const QPointF at = QPointF(Image1(f)->mapTo(&f, QPoint(0, 0))) * run.ratio;
  int found = 0;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      found +=
          window.copy(QRect(QPoint(int(at.x()) + dx, int(at.y()) + dy), bitmap.size())) == bitmap;
  EXPECT_EQ(found, 1) << "the plot at device (" << at.x() << "," << at.y() << ") in the window";
  // The control covers the bitmap and at most one device pixel more.
  const QSize device = Image1(f)->size() * run.ratio;
  EXPECT_GE(device.width(), w);
  EXPECT_LE(device.width(), w + 1);
  EXPECT_GE(device.height(), h);
  EXPECT_LE(device.height(), h + 1);
}

// The batch mode's plot at the screen's scale is the window's bitmap, pixel for pixel.
TEST_F(WindowScaleTest, BatchPlotIsTheWindowsBitmap) {
  TForm1& f = *form;
  QTest::mouseClick(CalcBtn(f), Qt::LeftButton);
  // Each run is its own process, and the runs go in parallel.
  const std::string stem = ::testing::TempDir() + "linefit_scale_" + std::to_string(getpid());
  const std::string input = stem + ".txt";
  const std::string png = stem + ".png";
  {
    std::ofstream out(input);
    for (int j = 0; j < Memo1(f)->Lines().Count(); ++j)
      out << Memo1(f)->Lines().Line(j).toStdString() << "\n";
  }
  BatchOptions options;
  options.File = input;
  options.Format = BatchFormat::Captions;
  options.WindowRules = true;
  options.Plot = png;
  options.Scale = run.scale;
  std::ostringstream out, err;
  EXPECT_EQ(RunBatch(options, -1, out, err), kExitSuccess) << err.str();
  EXPECT_EQ(out.str(), EquationLbl(f)->text().toStdString() + "\n" + RLbl(f)->text().toStdString() +
                           "\n" + R2Lbl(f)->text().toStdString() + "\n");
  const QImage written(QString::fromStdString(png), "PNG");
  EXPECT_EQ(written.size(), run.bitmap);
  QImage window = Image1(f)->Picture().convertToFormat(QImage::Format_RGB32);
  window.setDevicePixelRatio(1);
  EXPECT_EQ(written.convertToFormat(QImage::Format_RGB32), window);
  std::remove(input.c_str());
  std::remove(png.c_str());
}

// Positions, sizes and font heights in logical pixels: the layout table at 96 pixels per
// inch, scaled by LayoutScale (Qt applies the device pixel ratio to all of them itself).
TEST_F(WindowScaleTest, LayoutScaledInLogicalPixels) {
  TForm1& f = *form;
  // The three layout scales the runs give: 1, 1.25 and 1.5.
  ASSERT_TRUE(run.layout == 1 || run.layout == 1.25 || run.layout == 1.5);
  const auto pick = [this](const auto& at1, const auto& at125, const auto& at15) {
    return run.layout == 1 ? at1 : run.layout == 1.25 ? at125 : at15;
  };
  struct Row {
    const char* name;
    QWidget* w;
    QRect at1, at125, at15;  // at each layout scale: each of left, top, width, height rounded
  };
  // clang-format off
  const Row rows[] = {
      {"Form1 client", &f,           {0, 0, 942, 578},     {0, 0, 1178, 723},    {0, 0, 1413, 867}},
      {"StaticText1", StaticText1(f), {0, 556, 942, 22},    {0, 695, 1178, 28},   {0, 834, 1413, 33}},
      {"Panel1", Panel1(f),           {0, 0, 942, 556},     {0, 0, 1178, 695},    {0, 0, 1413, 834}},
      {"Memo5", Memo5(f),             {28, 32, 661, 177},   {35, 40, 826, 221},   {42, 48, 992, 266}},
      {"Memo1", Memo1(f),             {726, 50, 162, 415},  {908, 63, 203, 519},  {1089, 75, 243, 623}},
      {"CalcBtn", CalcBtn(f),         {720, 480, 201, 25},  {900, 600, 251, 31},  {1080, 720, 302, 38}},
  };
  // clang-format on
  for (const Row& r : rows) {
    const QRect want = pick(r.at1, r.at125, r.at15);
    EXPECT_EQ(r.w == &f ? QRect(QPoint(0, 0), f.size()) : r.w->geometry(), want) << r.name;
  }
  struct Label {
    const char* name;
    QWidget* w;
    QPoint at1, at125, at15;
  };
  const Label labels[] = {
      {"Image1", Image1(f), {35, 216}, {44, 270}, {53, 324}},  // its size follows its bitmap
      {"Label1", Label1(f), {752, 24}, {940, 30}, {1128, 36}},
      {"EquationLbl", EquationLbl(f), {48, 496}, {60, 620}, {72, 744}},
      {"RLbl", RLbl(f), {48, 528}, {60, 660}, {72, 792}},
      {"R2Lbl", R2Lbl(f), {464, 528}, {580, 660}, {696, 792}},
  };
  for (const Label& l : labels) EXPECT_EQ(l.w->pos(), pick(l.at1, l.at125, l.at15)) << l.name;

  struct Font {
    const char* name;
    QWidget* w;
    int at1, at125, at15;  // 11 -> 14 (13.75), 17 (16.5); 15 -> 19 (18.75), 23 (22.5); ...
  };
  const Font fonts[] = {
      {"Form1", &f, 11, 14, 17},           {"StaticText1", StaticText1(f), 15, 19, 23},
      {"Label1", Label1(f), 16, 20, 24},   {"EquationLbl", EquationLbl(f), 19, 24, 29},
      {"Memo5", Memo5(f), 15, 19, 23},     {"Memo1", Memo1(f), 16, 20, 24},
      {"CalcBtn", CalcBtn(f), 16, 20, 24},
  };
  for (const Font& x : fonts)
    EXPECT_EQ(x.w->font().pixelSize(), pick(x.at1, x.at125, x.at15)) << x.name;

  // Scaled together, nothing overlaps.
  const QList<QWidget*> controls = {Image1(f), Label1(f), EquationLbl(f), RLbl(f),
                                    R2Lbl(f),  Memo5(f),  Memo1(f),       CalcBtn(f)};
  for (int i = 0; i < controls.size(); ++i)
    for (int j = i + 1; j < controls.size(); ++j)
      EXPECT_FALSE(controls[i]->geometry().intersects(controls[j]->geometry())) << i << " " << j;
}

// Each of the read-me's nine hand-broken lines is one display line, and all nine show. Where
// the window scales the fonts itself (layout scale above 1), the hinted widths of the
// rounded heights grow faster than the width (15 -> 23 pixels: 1.53 at 1.5), and the
// read-me's font is narrowed to keep them whole.
TEST_F(WindowScaleTest, ReadMeLinesEachFitOneDisplayLine) {
  TForm1& f = *form;
  QApplication::processEvents();
  const QTextDocument* doc = Memo5(f)->document();
  ASSERT_EQ(doc->blockCount(), 9);
  qreal bottom = doc->documentMargin();
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
    EXPECT_EQ(b.layout()->lineCount(), 1) << "line " << b.blockNumber() + 1 << " wraps";
    bottom += doc->documentLayout()->blockBoundingRect(b).height();
  }
  EXPECT_LE(bottom, Memo5(f)->viewport()->height()) << "the last line is cut off";
  EXPECT_EQ(Memo5(f)->font().stretch() == 100, run.layout == 1) << Memo5(f)->font().stretch();
  EXPECT_GE(Memo5(f)->font().stretch(), 95);
}

// Centred where the frame fits the available area, else its top-left at the area's.
TEST_F(WindowScaleTest, PlacedWhereTheTitleBarIsReachable) {
  const QRect frame = form->frameGeometry();
  const QRect area = form->screen()->availableGeometry();
  SCOPED_TRACE(::testing::Message()
               << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
               << frame.height() << " on " << area.width() << "x" << area.height());
  if (run.centredX) {
    EXPECT_LE(frame.width(), area.width());
    EXPECT_LE(std::abs(frame.center().x() - area.center().x()), 1);
  } else {
    EXPECT_GT(frame.width(), area.width());
    EXPECT_EQ(frame.left(), area.left());
  }
  if (run.centredY) {
    EXPECT_LE(frame.height(), area.height());
    EXPECT_LE(std::abs(frame.center().y() - area.center().y()), 1);
  } else {
    EXPECT_GT(frame.height(), area.height());
    EXPECT_EQ(frame.top(), area.top());
  }
}

// Every frame is drawn on all four sides: in a grab of the window, within the outermost
// logical pixel of each side of each framed control (its edge as Qt rounds it to device
// pixels), some device pixel at the middle of that side differs both from the control's
// inside and from what lies around it. Without the data area's own repaint of its frame,
// at 1.5 its right border (device column 1331) and at 1.25 its left and top ones are not
// there.
TEST_F(WindowScaleTest, EveryFrameDrawnOnEachSide) {
  TForm1& f = *form;
  QApplication::processEvents();
  QImage window = f.grab().toImage().convertToFormat(QImage::Format_RGB32);
  window.setDevicePixelRatio(1);
  const auto px = [&](int x, int y) -> std::optional<QRgb> {
    if (!window.valid(x, y)) return std::nullopt;
    return window.pixel(x, y) & 0xFFFFFF;
  };
  const struct {
    const char* name;
    QWidget* w;
  } framed[] = {
      {"Memo5", Memo5(f)}, {"Memo1", Memo1(f)}, {"Panel1", Panel1(f)}, {"CalcBtn", CalcBtn(f)}};
  for (const auto& c : framed) {
    const QRectF logical(QPointF(c.w->mapTo(&f, QPoint(0, 0))), QSizeF(c.w->size()));
    const int left = qRound(logical.left() * run.ratio), top = qRound(logical.top() * run.ratio);
    const int right = qRound((logical.left() + logical.width()) * run.ratio) - 1;
    const int bottom = qRound((logical.top() + logical.height()) * run.ratio) - 1;
    const int midX = (left + right) / 2, midY = (top + bottom) / 2;
    const struct {
      const char* side;
      QPoint edge, inward;
    } sides[] = {{"left", {left, midY}, {1, 0}},
                 {"right", {right, midY}, {-1, 0}},
                 {"top", {midX, top}, {0, 1}},
                 {"bottom", {midX, bottom}, {0, -1}}};
    for (const auto& side : sides) {
      SCOPED_TRACE(::testing::Message() << c.name << " " << side.side << " at device ("
                                        << side.edge.x() << "," << side.edge.y() << ")");
      const int band = static_cast<int>(std::ceil(run.ratio));  // one logical pixel
      const QPoint in = side.edge + (band + 3) * side.inward, out = side.edge - side.inward;
      const std::optional<QRgb> inside = px(in.x(), in.y()), around = px(out.x(), out.y());
      ASSERT_TRUE(inside.has_value());
      bool drawn = false;
      for (int k = 0; k < band; ++k) {
        const QPoint at = side.edge + k * side.inward;
        const std::optional<QRgb> p = px(at.x(), at.y());
        drawn = drawn || (p && p != inside && p != around);
      }
      EXPECT_TRUE(drawn) << "no frame: inside " << std::hex << *inside << ", around "
                         << (around ? *around : 0);
    }
  }
}

// The window keeps the scale of the screen it opened on. Dragged to a screen of another
// ratio, Qt draws the controls and text for that screen itself; the plot keeps its bitmap
// and its mapping, and the next calculation draws the same picture.
TEST_F(WindowScaleTest, KeepsItsScaleOnAScreenOfAnotherRatio) {
  const QList<QScreen*> screens = QGuiApplication::screens();
  ASSERT_EQ(screens.size(), 2);
  if (screens[0]->devicePixelRatio() == screens[1]->devicePixelRatio())
    GTEST_SKIP() << "high-DPI scaling is off: every screen has ratio 1";
  TForm1& f = *form;
  QTest::mouseClick(CalcBtn(f), Qt::LeftButton);
  const QImage before = Image1(f)->Picture().copy();
  const QRect imageAt = Image1(f)->geometry();

  QScreen* other = screens[1];
  ASSERT_EQ(f.screen(), screens[0]);
  f.move(other->availableGeometry().topLeft() + QPoint(20, 20));
  ASSERT_TRUE(QTest::qWaitFor([&] { return f.screen() == other; }));
  EXPECT_DOUBLE_EQ(f.devicePixelRatioF(), other->devicePixelRatio());

  EXPECT_EQ(QSize(Image1(f)->Width(), Image1(f)->Height()), run.bitmap);
  EXPECT_EQ(Image1(f)->geometry(), imageAt);
  EXPECT_TRUE(Image1(f)->Picture() == before);
  QTest::mouseClick(CalcBtn(f), Qt::LeftButton);
  EXPECT_EQ(f.ScreenPoints(), run.dots);
  EXPECT_TRUE(Image1(f)->Picture() == before);
  EXPECT_TRUE(recorder.Log.empty());
}

}  // namespace
}  // namespace fit

// The row's screen and environment, then one QApplication for the tests, as in the other
// window tests (no platform theme, no style from the environment).
int main(int argc, char** argv) {
  const fit::ScaleRun& run = fit::ThisRun();
  const std::string platform =
      std::string("offscreen:configfile=") + FIT_TEST_SCREENS + "/" + run.screen;
  setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
  unsetenv("QT_QPA_PLATFORMTHEME");
  unsetenv("QT_STYLE_OVERRIDE");
  for (const char* v : {"QT_SCALE_FACTOR", "QT_FONT_DPI", "QT_ENABLE_HIGHDPI_SCALING",
                        "QT_SCREEN_SCALE_FACTORS", "QT_SCALE_FACTOR_ROUNDING_POLICY"})
    unsetenv(v);
  std::istringstream settings(run.environment);
  for (std::string item; settings >> item;) {
    const std::size_t eq = item.find('=');
    setenv(item.substr(0, eq).c_str(), item.substr(eq + 1).c_str(), 1);
  }
  testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
