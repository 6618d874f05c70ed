// The real window, offscreen, as a fixture, with the notices and error reports recorded
// instead of shown, by the fixture's own recorders, which it hands to each window it makes:
// paste into the data area through its own editing, leave it with Tab, press the button
// with the mouse.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QStringList>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "support/notice_recorder.h"
#include "support/window_support.h"
#include "text/separators.h"
#include "ui/form.h"

namespace fit::testing {

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override { ShowForm(); }

  // A new window with `pair` in place of the one before, shown and active.
  void ShowForm(const SeparatorPair& pair = {}) {
    form.reset();
    separators = pair;
    form = std::make_unique<TForm1>(UserMessages{noticeRecorder.Sink(), reportRecorder.Sink()},
                                    WindowSettings{.Separators = separators});
    form->show();
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  }

  void TearDown() override { form.reset(); }

  // Replaces the whole data area by `text`, as a paste over a selection of everything.
  void Paste(const QString& text) {
    Memo1(*form)->setFocus(Qt::MouseFocusReason);
    Memo1(*form)->selectAll();
    QGuiApplication::clipboard()->setText(text);
    Memo1(*form)->paste();
  }

  // Tab moves the focus from the data area to the button: the data area's exit handling.
  void LeaveDataArea() { testing::LeaveDataArea(*form); }

  void ClickCalculate() { QTest::mouseClick(CalcBtn(*form), Qt::LeftButton); }

  // The data area's lines (a final empty line is no line), the segments of a long line
  // joined.
  QStringList Lines() const { return LineList(*form); }

  // What the fixture's windows tell, recorded for the whole case, from before SetUp to after
  // TearDown.
  NoticeRecorder noticeRecorder;
  ReportRecorder reportRecorder;
  std::vector<std::string>& notices = noticeRecorder.Texts;
  std::vector<std::string>& reports = reportRecorder.Texts;
  SeparatorPair separators;  // the window's
  std::unique_ptr<TForm1> form;
};

}  // namespace fit::testing
