// What the window tests share beyond fit_test_support (Qt, so only GUI tests link it).
//
//   TForm1 form(TestMessages());                          // its notices to the test's recorder
//   TForm1TestAccess::SetPoints(form, {{0, 3}, {1, 1}});  // points no data area gives
//   form.CalcBtnClick();                                  // fits exactly those two
//   form.Memo1()->setFocus();  LeaveDataArea(form);       // Tab: the focus on the button
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <utility>

#include "core/points.h"
#include "support/notice_recorder.h"
#include "ui/dialogs.h"
#include "ui/file_load.h"
#include "ui/form.h"

namespace fit {

// The window's state that only tests set directly.
struct TForm1TestAccess {
  static void SetPoints(TForm1& form, TRealPointArray points) { form.Points_ = std::move(points); }
  // Points and the plot's dots emptied, so that what follows shows what it built itself.
  static void ClearResults(TForm1& form) {
    form.Points_.clear();
    form.ScreenPoints_.clear();
  }
  // How OpenDataFile shows a long load (ui/file_load.h).
  static LoadSettings& FileLoadSettings(TForm1& form) { return form.FileLoadSettings_; }
};

namespace testing {

// What a test's window tells its user goes to the innermost route of its kind
// (support/notice_recorder.h): a recorder, the real dialogs (RealDialogs), or standard error.
//   TForm1 form(TestMessages());
inline UserMessages TestMessages() {
  return {[](std::string_view text) { MessageRoute::Send(MessageKind::Notice, text); },
          [](std::string_view text) { MessageRoute::Send(MessageKind::Report, text); }};
}

// Tab in the data area, which has the focus: the focus moves to the button and the data
// area's exit handling runs.
inline void LeaveDataArea(TForm1& form) {
  ASSERT_EQ(QApplication::focusWidget(), form.Memo1());
  QTest::keyClick(form.Memo1(), Qt::Key_Tab);
  // The window's focus widget: after a real dialog the offscreen platform does not give
  // the activation back to the window, so the application may have none.
  ASSERT_EQ(form.focusWidget(), form.CalcBtn());
}

}  // namespace testing
}  // namespace fit
