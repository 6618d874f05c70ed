// What the window tests share (Qt, so only GUI tests link it): the window's controls found
// by their object names, points typed into the data area, the data area's lines, recorders
// of what the window tells, a closer for the real modal dialogs, a shown, active window, its
// menus, a drop on the data area, and files for it to read.
//
//   Recorder recorder;
//   auto form = ShownForm(recorder.Messages());         // its notices and reports to the recorder
//   EnterPoints(*form, {{0, 3}, {1, 1}});               // typed in, Tab: Points is the two
//   QTest::mouseClick(CalcBtn(*form), Qt::LeftButton);  // fits exactly those two
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/points.h"
#include "support/notice_recorder.h"
#include "support/window_controls.h"
#include "text/round_trip_text.h"
#include "text/separators.h"
#include "ui/controls.h"
#include "ui/dialogs.h"
#include "ui/form.h"

namespace fit::testing {

// The data area's typed lines joined by '\n' (a final empty one too), each exactly as
// stored (no conversion of U+00A0); a segment's end is no break.
inline QString Lines(TForm1& form) {
  QString out;
  const QTextDocument* doc = Memo1(form)->document();
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
    if (b != doc->begin() && !IsContinuation(b)) out += QLatin1Char('\n');
    out += b.text();
  }
  return out;
}

// Each notice and report of a window made without a recorder goes to standard error.
//   TMemo memo(nullptr, StandardErrorMessages(), choices);
inline UserMessages StandardErrorMessages() {
  return {StandardErrorSink(), StandardErrorSink()};
}

// The recorders' Messages() (support/notice_recorder.h), here where UserMessages is known.
template <MessageKind Kind>
UserMessages MessageRecorder<Kind>::Messages() {
  if constexpr (Kind == MessageKind::Notice)
    return {Sink(), StandardErrorSink()};
  else
    return {StandardErrorSink(), Sink()};
}

inline UserMessages NoticeAndReportLog::Messages() {
  return {NoticeSink(), ReportSink()};
}

// Tab in the data area, which has the focus: the focus moves to the button and the data
// area's exit handling runs.
inline void LeaveDataArea(TForm1& form) {
  ASSERT_EQ(QApplication::focusWidget(), Memo1(form));
  QTest::keyClick(Memo1(form), Qt::Key_Tab);
  // The window's focus widget: after a real dialog the offscreen platform does not give
  // the activation back to the window, so the application may have none.
  ASSERT_EQ(form.focusWidget(), CalcBtn(form));
}

// The data area's lines as a list (a final empty line is no line).
inline QStringList LineList(TForm1& form) {
  QStringList lines = Lines(form).split(QLatin1Char('\n'));
  if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
  return lines;
}

// Every notice and report of the window it is handed to, in order, "N:" or "R:" in front
// (support/notice_recorder.h).
//   Recorder recorder;
//   auto form = ShownForm(recorder.Messages());
using Recorder = NoticeAndReportLog;

// The real dialogs, captioned `title`, for what the window it is handed to tells its user.
// With `notices`, every notice is also recorded there, whole, on its way to its dialog.
//   RealDialogs dialogs(QStringLiteral("Linefit"));
//   auto form = ShownForm(dialogs.Messages());
class RealDialogs {
 public:
  explicit RealDialogs(const QString& title, std::vector<std::string>* notices = nullptr)
      : dialogs_(DialogMessages(title)), notices_(notices) {}
  RealDialogs(const RealDialogs&) = delete;
  RealDialogs& operator=(const RealDialogs&) = delete;

  UserMessages Messages() {
    return {[this](std::string_view text) {
              if (notices_) notices_->emplace_back(text);
              dialogs_.Notice(text);
            },
            [this](std::string_view text) { dialogs_.Report(text); }};
  }

 private:
  UserMessages dialogs_;
  std::vector<std::string>* notices_;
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

// A window shown and active, so that focus changes are real, telling its user through
// `messages` (standard error, without them).
inline std::unique_ptr<TForm1> ShownForm(UserMessages messages, WindowSettings settings = {}) {
  auto form = std::make_unique<TForm1>(std::move(messages), std::move(settings));
  form->show();
  form->activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
  return form;
}
inline std::unique_ptr<TForm1> ShownForm(UserMessages messages, const SeparatorPair& separators) {
  return ShownForm(std::move(messages), WindowSettings{.Separators = separators});
}
inline std::unique_ptr<TForm1> ShownForm(WindowSettings settings = {}) {
  return ShownForm(StandardErrorMessages(), std::move(settings));
}
inline std::unique_ptr<TForm1> ShownForm(const SeparatorPair& separators) {
  return ShownForm(StandardErrorMessages(), separators);
}

// Puts `text` into the data area, gives it the focus and presses Tab there: the focus
// moves to the button and the data area's exit handling runs.
inline void ExitDataArea(TForm1& form, const QString& text) {
  Memo1(form)->setPlainText(text);
  Memo1(form)->setFocus(Qt::MouseFocusReason);
  LeaveDataArea(form);
}

// Types `points` into the data area, one line each (X and Y in their round-trip text, which
// reads back bit for bit), and leaves it as a user does: Points becomes them, sorted by X.
// The window is made active first, since a real dialog may have left it inactive.
inline void EnterPoints(TForm1& form, const TRealPointArray& points) {
  QStringList lines;
  for (const TRealPoint& p : points)
    lines << QString::fromStdString(RoundTripText(p.X) + " " + RoundTripText(p.Y));
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  ExitDataArea(form, lines.join(QLatin1Char('\n')));
  EXPECT_EQ(form.Points().size(), points.size()) << "every typed line gives its point";
}

inline QString MemoText(TForm1& form) {
  return Memo1(form)->toPlainText();
}

// Calls `step` every few milliseconds while a nested event loop (a menu, a dialog) runs,
// until it returns true.
class Poller : public QObject {
 public:
  explicit Poller(std::function<bool()> step) : step_(std::move(step)) {
    connect(&timer_, &QTimer::timeout, this, [this] {
      if (step_()) timer_.stop();
    });
    timer_.start(5);
  }

 private:
  std::function<bool()> step_;
  QTimer timer_;
};

// Runs `open` and, while the menu it opens is up, lets `onMenu` see it and close it (by a
// chosen item, or Esc); waits until it has closed, a failure when no menu opened.
//   OnMenuOpenedBy([&] { QTest::keyClick(w, Qt::Key_F10, Qt::ShiftModifier); },
//                  [](QMenu& menu) { QTest::keyClick(&menu, Qt::Key_Escape); });
inline void OnMenuOpenedBy(const std::function<void()>& open,
                           const std::function<void(QMenu&)>& onMenu) {
  bool seen = false;
  Poller poller([&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu || !menu->isVisible()) return false;
    seen = true;
    onMenu(*menu);
    return true;
  });
  open();
  EXPECT_TRUE(QTest::qWaitFor([&] { return seen && !QApplication::activePopupWidget(); }, 2000))
      << "no menu opened and closed";
}

// Opens the context menu of the control at `at` (window coordinates) with a right click
// through the window, as the platform delivers one, lets `look` see the open menu, then
// clicks the enabled item `text` (none such, or an empty text: Esc closes the menu).
// Returns the items' texts, "-" for a separator. The chosen item's action runs as the menu
// closes, before this returns.
inline QStringList ChooseFromMenuAt(TForm1& form, QPoint at, const QString& text,
                                    const std::function<void(QMenu&)>& look = {}) {
  QStringList items;
  OnMenuOpenedBy([&] { QTest::mouseClick(form.windowHandle(), Qt::RightButton, {}, at); },
                 [&](QMenu& menu) {
                   for (QAction* a : menu.actions())
                     items << (a->isSeparator() ? QStringLiteral("-") : a->text());
                   if (look) look(menu);
                   for (QAction* a : menu.actions())
                     if (!text.isEmpty() && a->text() == text && a->isEnabled()) {
                       QTest::mouseClick(&menu, Qt::LeftButton, {},
                                         menu.actionGeometry(a).center());
                       return;
                     }
                   QTest::keyClick(&menu, Qt::Key_Escape);
                 });
  return items;
}

// Drops `data` on the data area's viewport at `at`, as a drag from another program does
// (enter, move, drop); whether the area took the drag. What the drop starts after it is
// over waits for the event loop.
inline bool DropOn(TMemo* memo, QMimeData* data, QPoint at) {
  QWidget* target = memo->viewport();
  QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, {});
  QApplication::sendEvent(target, &enter);
  QDragMoveEvent move(at, Qt::CopyAction, data, Qt::LeftButton, {});
  QApplication::sendEvent(target, &move);
  QDropEvent drop(at, Qt::CopyAction, data, Qt::LeftButton, {});
  QApplication::sendEvent(target, &drop);
  return enter.isAccepted();
}

// Writes `bytes` to the file `name` in `dir`; its path.
//   WriteIn(dir, "points.txt", "1 2\n3 4\n") -> dir.path() + "/points.txt"
inline std::string WriteIn(const QTemporaryDir& dir, const char* name, const std::string& bytes) {
  QFile f(dir.filePath(QString::fromLatin1(name)));
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes.data(), static_cast<qint64>(bytes.size()));
  return QFile::encodeName(f.fileName()).toStdString();
}

}  // namespace fit::testing
