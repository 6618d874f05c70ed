// What the window tests share: recorders for the two sinks, a closer for the real modal
// dialogs, and a shown, active window.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

#include "report/notice.h"
#include "text/separators.h"
#include "ui/dialogs.h"
#include "ui/form.h"

namespace fit::testing {

// The data area's lines joined by '\n', each exactly as stored (no conversion of U+00A0).
inline QString Lines(TForm1& form) {
  QStringList out;
  for (QTextBlock b = form.Memo1->document()->begin(); b.isValid(); b = b.next()) out << b.text();
  return out.join(QLatin1Char('\n'));
}

// Records every notice and report in order; "N:" or "R:" in front tells which. Restores
// the previous sinks.
class Recorder {
 public:
  Recorder() {
    previousNotice_ =
        SetNoticeSink([this](std::string_view t) { Log.push_back("N:" + std::string(t)); });
    previousReport_ =
        SetErrorReportSink([this](std::string_view t) { Log.push_back("R:" + std::string(t)); });
  }
  ~Recorder() {
    SetNoticeSink(std::move(previousNotice_));
    SetErrorReportSink(std::move(previousReport_));
  }
  std::vector<std::string> Log;

 private:
  TextSink previousNotice_, previousReport_;
};

// The real dialogs installed for the length of a test, restoring the previous sinks.
class RealDialogs {
 public:
  explicit RealDialogs(const QString& title) {
    previousNotice_ = SetNoticeSink({});
    previousReport_ = SetErrorReportSink({});
    InstallDialogs(title);
  }
  ~RealDialogs() {
    SetNoticeSink(std::move(previousNotice_));
    SetErrorReportSink(std::move(previousReport_));
  }

 private:
  TextSink previousNotice_, previousReport_;
};

// What a closed dialog showed.
struct SeenDialog {
  QString Name, Title, Text;
  QMessageBox::Icon Icon = QMessageBox::NoIcon;
  QStringList Buttons;
  bool OkIsDefault = false, OkIsEscape = false, Modal = false, PlainText = false;
  QPoint Centre, ScreenCentre;
};

// Closes each modal message box as soon as it is shown (by Esc, Enter, a click on OK or on
// "Skip the rest", in turn), recording what it showed. After `deadline` ms every further dialog is
// closed at once and Expired is set, so a test that opens more dialogs than it expects cannot hang.
class DialogCloser : public QObject {
 public:
  enum class How { Escape, Enter, Click, SkipRest };
  explicit DialogCloser(std::vector<How> plan = {How::Escape}, int deadline = 10000)
      : plan_(std::move(plan)), deadline_(deadline) {
    clock_.start();
    connect(&timer_, &QTimer::timeout, this, [this] { Poll(); });
    timer_.start(5);
  }
  std::vector<SeenDialog> Seen;
  bool Expired = false;

 private:
  void Poll() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    SeenDialog d;
    d.Name = box->objectName();
    d.Title = box->windowTitle();
    d.Text = box->text();
    d.Icon = box->icon();
    for (QAbstractButton* b : box->buttons()) d.Buttons << b->text();
    QAbstractButton* ok = box->buttons().value(0);
    d.OkIsDefault = ok && box->defaultButton() == ok;
    d.OkIsEscape = ok && box->escapeButton() == ok;
    d.Modal = box->isModal();
    d.PlainText = box->textFormat() == Qt::PlainText;
    d.Centre = box->frameGeometry().center();
    d.ScreenCentre = box->screen()->availableGeometry().center();
    Seen.push_back(d);
    const How how = clock_.elapsed() > deadline_ ? (Expired = true, How::Escape)
                                                 : plan_[(Seen.size() - 1) % plan_.size()];
    switch (how) {
      case How::Escape:
        QTest::keyClick(box, Qt::Key_Escape);
        break;
      case How::Enter:
        QTest::keyClick(box, Qt::Key_Return);
        break;
      case How::Click:
        if (ok) QTest::mouseClick(ok, Qt::LeftButton);
        break;
      case How::SkipRest:
        for (QAbstractButton* b : box->buttons())
          if (b->text() == QStringLiteral("Skip the rest")) QTest::mouseClick(b, Qt::LeftButton);
        break;
    }
  }

  std::vector<How> plan_;
  int deadline_;
  QElapsedTimer clock_;
  QTimer timer_;
};

// The separators set for a test and put back afterwards.
class SeparatorsScope {
 public:
  explicit SeparatorsScope(SeparatorPair s) : previous_(Separators()) {
    SetSeparators(std::move(s));
  }
  ~SeparatorsScope() { SetSeparators(previous_); }

 private:
  SeparatorPair previous_;
};

// A window shown and active, so that focus changes are real.
inline std::unique_ptr<TForm1> ShownForm() {
  auto form = std::make_unique<TForm1>();
  form->show();
  form->activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
  return form;
}

// Puts `text` into the data area, gives it the focus and presses Tab there: the focus
// moves to the button and the data area's exit handling runs.
inline void ExitDataArea(TForm1& form, const QString& text) {
  form.Memo1->setPlainText(text);
  form.Memo1->setFocus(Qt::MouseFocusReason);
  ASSERT_EQ(QApplication::focusWidget(), form.Memo1);
  QTest::keyClick(form.Memo1, Qt::Key_Tab);
  // The window's focus widget: after a real dialog the offscreen platform does not give
  // the activation back to the window, so the application may have none.
  ASSERT_EQ(form.focusWidget(), form.CalcBtn);
}

inline QString MemoText(TForm1& form) {
  return form.Memo1->toPlainText();
}

}  // namespace fit::testing
