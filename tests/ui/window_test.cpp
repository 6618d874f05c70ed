// The window's keys on the button, its start-up text under a decimal separator of two
// bytes, and where it opens.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "support/window_support.h"
#include "ui/window_placement.h"

namespace fit {
namespace {

using testing::Lines;
using testing::Recorder;
using testing::ShownForm;

// Each key on the focused control: how many clicks of the button it gives.
TEST(WindowKeys, EnterAndSpaceOnTheButtonEachClickOnce) {
  const struct {
    const char* name;
    int focus;  // 0 the read-me, 1 the data area, 2 the button
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int clicks;
  } rows[] = {
      {"Enter on the button", 2, Qt::Key_Return, Qt::NoModifier, 1},
      {"keypad Enter on the button", 2, Qt::Key_Enter, Qt::KeypadModifier, 1},
      {"Space on the button", 2, Qt::Key_Space, Qt::NoModifier, 1},
      {"Ctrl+Enter on the button", 2, Qt::Key_Return, Qt::ControlModifier, 0},
      {"Enter in the data area", 1, Qt::Key_Return, Qt::NoModifier, 0},
      {"Enter in the read-me", 0, Qt::Key_Return, Qt::NoModifier, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Recorder recorder;
    auto form = ShownForm(recorder.Messages());
    TForm1& f = *form;
    QWidget* target = row.focus == 0   ? static_cast<QWidget*>(Memo5(f))
                      : row.focus == 1 ? static_cast<QWidget*>(Memo1(f))
                                       : static_cast<QWidget*>(CalcBtn(f));
    target->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), target);
    const int blocks = Memo1(f)->document()->blockCount();
    QSignalSpy clicked(CalcBtn(f), &QPushButton::clicked);
    QTest::keyClick(target, row.key, row.modifiers);
    EXPECT_EQ(clicked.count(), row.clicks);
    EXPECT_EQ(EquationLbl(f)->text(),
              row.clicks == 1 ? "Best fit line Y=   2.2X -    0.3" : "Best fit line:  y = Mx + B");
    EXPECT_EQ(Memo1(f)->document()->blockCount(), blocks + (row.focus == 1 ? 1 : 0))
        << "Enter in the data area starts a line";
    EXPECT_FALSE(CalcBtn(f)->isDefault());
    EXPECT_TRUE(recorder.Log.empty());
  }
}

// U+066B is two bytes in UTF-8 and one character: the fields keep six characters.
TEST(WindowLocale, TwoByteDecimalSeparatorKeepsTheColumns) {
  const struct {
    const char* thousands;
    const char* lines;
  } rows[] = {
      // U+066C, the Arabic thousands separator: a blank joins the two numbers.
      {"\u066C",
       "   1\u066B0    2\u066B1\n   2\u066B0    3\u066B9\n   3\u066B0    6\u066B1\n"
       "   4\u066B0    7\u066B9\n   5\u066B0   11\u066B0"},
      {",",
       "   1\u066B0,   2\u066B1\n   2\u066B0,   3\u066B9\n   3\u066B0,   6\u066B1\n"
       "   4\u066B0,   7\u066B9\n   5\u066B0,  11\u066B0"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.thousands);
    Recorder recorder;
    auto form = ShownForm(recorder.Messages(), {"\u066B", row.thousands});
    TForm1& f = *form;
    EXPECT_EQ(Lines(f), QString::fromUtf8(row.lines));
    // Leaving the data area rewrites the same lines; the captions keep their widths too.
    Memo1(f)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(Memo1(f), Qt::Key_Tab);
    EXPECT_EQ(Lines(f), QString::fromUtf8(row.lines));
    QTest::mouseClick(CalcBtn(f), Qt::LeftButton);
    EXPECT_EQ(EquationLbl(f)->text(),
              QString::fromUtf8("Best fit line Y=   2\u066B2X -    0\u066B3"));
    EXPECT_EQ(RLbl(f)->text(), QString::fromUtf8("Correlation Coefficient (R)= 0\u066B9946"));
    EXPECT_TRUE(recorder.Log.empty());
  }
}

TEST(WindowPlacement, HeaderExamples) {
  EXPECT_EQ(PlacedFrameTopLeft({946, 604}, {0, 0, 1600, 1200}), QPoint(327, 298));
  EXPECT_EQ(PlacedFrameTopLeft({946, 604}, {0, 0, 640, 480}), QPoint(0, 0));
  EXPECT_EQ(PlacedFrameTopLeft({946, 604}, {0, 0, 800, 1200}), QPoint(0, 298));
  EXPECT_EQ(PlacedFrameTopLeft({946, 604}, {100, 30, 640, 480}), QPoint(100, 30));
}

// A frame exactly as large as the area fits it; one pixel more does not. The area need
// not start at the origin (a panel above or to the left, a second screen).
TEST(WindowPlacement, EdgesOfFitting) {
  const struct {
    QSize frame;
    QRect area;
    QPoint topLeft;
  } rows[] = {
      {{800, 600}, {0, 0, 800, 600}, {0, 0}},
      {{801, 601}, {0, 0, 800, 600}, {0, 0}},
      {{799, 599}, {0, 0, 800, 600}, {0, 0}},  // half a pixel of room rounds down
      {{798, 598}, {0, 0, 800, 600}, {1, 1}},
      {{946, 604}, {1600, 32, 1280, 992}, {1767, 226}},
      {{2000, 604}, {-1280, 32, 1280, 992}, {-1280, 226}},
  };
  for (const auto& r : rows) EXPECT_EQ(PlacedFrameTopLeft(r.frame, r.area), r.topLeft);
}

}  // namespace
}  // namespace fit
