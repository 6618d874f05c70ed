// The real window, offscreen (hostile_test_main.cpp makes the application), with the
// notices and error reports recorded instead of shown: paste into the data area through its own
// editing, leave it with Tab, press the button with the mouse.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QStringList>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <memory>
#include <string>
#include <vector>

#include "report/notice.h"
#include "text/separators.h"
#include "ui/form.h"

namespace fit::testing {

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetSeparators({".", ","});
    previousNotice_ = SetNoticeSink([this](std::string_view t) { notices.emplace_back(t); });
    previousReport_ = SetErrorReportSink([this](std::string_view t) { reports.emplace_back(t); });
    form = std::make_unique<TForm1>();
    form->show();
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  }

  void TearDown() override {
    form.reset();
    SetNoticeSink(std::move(previousNotice_));
    SetErrorReportSink(std::move(previousReport_));
  }

  // Replaces the whole data area by `text`, as a paste over a selection of everything.
  void Paste(const QString& text) {
    form->Memo1()->setFocus(Qt::MouseFocusReason);
    form->Memo1()->selectAll();
    QGuiApplication::clipboard()->setText(text);
    form->Memo1()->paste();
  }

  // Tab moves the focus from the data area to the button: the data area's exit handling.
  void LeaveDataArea() {
    ASSERT_TRUE(form->Memo1()->hasFocus());
    QTest::keyClick(form->Memo1(), Qt::Key_Tab);
    ASSERT_TRUE(form->CalcBtn()->hasFocus());
  }

  void ClickCalculate() { QTest::mouseClick(form->CalcBtn(), Qt::LeftButton); }

  // The data area's lines as its document holds them (a final empty line is no line).
  QStringList Lines() const {
    QStringList lines;
    const QTextDocument* doc = form->Memo1()->document();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) lines << b.text();
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    return lines;
  }

  std::unique_ptr<TForm1> form;
  std::vector<std::string> notices;
  std::vector<std::string> reports;

 private:
  TextSink previousNotice_;
  TextSink previousReport_;
};

}  // namespace fit::testing
