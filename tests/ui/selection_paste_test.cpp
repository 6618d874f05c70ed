// Middle-click pastes the selection clipboard, which only a platform with one has: this
// case runs on the xcb platform under Xvfb (selection_paste_check.sh), not offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include "support/window_support.h"

namespace fit {
namespace {

using testing::Lines;
using testing::ShownForm;

TEST(DataAreaEdit, MiddleClickPastesTheSelection) {
  ASSERT_TRUE(QApplication::clipboard()->supportsSelection())
      << "the platform " << QApplication::platformName().toStdString()
      << " has no selection clipboard";
  auto form = ShownForm();
  Memo1(*form)->clear();
  Memo1(*form)->setFocus(Qt::MouseFocusReason);
  QApplication::clipboard()->setText("1 2\n3 4", QClipboard::Selection);
  ASSERT_TRUE(QTest::qWaitFor(
      [] { return QApplication::clipboard()->text(QClipboard::Selection) == "1 2\n3 4"; }, 5000));
  QTest::mouseClick(Memo1(*form)->viewport(), Qt::MiddleButton, {}, QPoint(5, 5));
  EXPECT_TRUE(QTest::qWaitFor([&] { return Lines(*form) == "1 2\n3 4"; }, 5000))
      << Lines(*form).toStdString();
}

}  // namespace
}  // namespace fit
