// Long work in the data area: a large paste shows its progress and can be cancelled, and
// leaves the area as it was when it is.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleHints>
#include <QTimer>
#include <functional>

#include "support/window_support.h"
#include "ui/controls.h"
#include "ui/long_work.h"

namespace fit {
namespace {

using testing::ShownForm;

// What a run of the paste saw, sampled every few milliseconds from a timer while it ran.
struct PasteWatch {
  bool Dialog = false;  // the progress dialog was visible
  bool Busy = false;    // the busy cursor was on at every sample
  int Samples = 0;
  qint64 FirstDialogMs = -1;
};

// Pastes `text` from the clipboard with Ctrl+V; `onDialog` runs on each sample at which
// the progress dialog is visible and returns true once it is done with it.
PasteWatch Paste(TForm1& form, const QString& text,
                 const std::function<bool(QProgressDialog&)>& onDialog) {
  QGuiApplication::clipboard()->setText(text);
  PasteWatch watch;
  watch.Busy = true;
  QElapsedTimer clock;
  bool handled = false;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    ++watch.Samples;
    const QCursor* cursor = QApplication::overrideCursor();
    if (!cursor || cursor->shape() != Qt::WaitCursor) watch.Busy = false;
    auto* dialog = form.findChild<QProgressDialog*>(QString::fromLatin1(kLongWorkProgressName));
    if (!dialog || !dialog->isVisible()) return;
    if (!watch.Dialog) watch.FirstDialogMs = clock.elapsed();
    watch.Dialog = true;
    if (!handled) handled = onDialog(*dialog);
  });
  timer.start(10);
  clock.start();
  QTest::keyClick(Memo1(form), Qt::Key_V, Qt::ControlModifier);
  timer.stop();
  return watch;
}

QString ManyLines(int count) {
  QString text;
  text.reserve(count * 12);
  for (int i = 0; i < count; ++i) text += QString::number(i) + QStringLiteral(" 2.5\r\n");
  return text;
}

// A paste long enough for the dialog: Cancel, clicked in the real dialog, leaves the area's
// text, selection and undo history as they were; let run, the text is all there, exact, and
// one undo takes it all away.
TEST(LongWork, LargePasteShowsProgressAndCancelLeavesTheAreaAsItWas) {
  auto form = ShownForm();
  TMemo& memo = *Memo1(*form);
  memo.setPlainText("1 2\n3 4\n5 6");
  memo.setFocus(Qt::MouseFocusReason);
  QTextCursor selection = memo.textCursor();
  selection.setPosition(4);
  selection.setPosition(7, QTextCursor::KeepAnchor);  // "3 4" is replaced by the paste
  memo.setTextCursor(selection);
  const QString text = ManyLines(1000000);

  const PasteWatch cancelled = Paste(*form, text, [](QProgressDialog& dialog) {
    auto* cancel = dialog.findChild<QPushButton*>();
    EXPECT_NE(cancel, nullptr);
    if (cancel) QTest::mouseClick(cancel, Qt::LeftButton);
    return true;
  });
  EXPECT_TRUE(cancelled.Dialog);
  EXPECT_TRUE(cancelled.Busy);
  EXPECT_GE(cancelled.FirstDialogMs, kProgressDelayMs - 20);
  // However slow the machine, the window's timers run between the pieces.
  EXPECT_GE(cancelled.Samples, 1) << "the window's timers ran during the paste";
  EXPECT_EQ(memo.toPlainText(), "1 2\n3 4\n5 6");
  EXPECT_EQ(memo.textCursor().selectionStart(), 4);
  EXPECT_EQ(memo.textCursor().selectionEnd(), 7);
  EXPECT_FALSE(memo.document()->isUndoAvailable());
  EXPECT_FALSE(memo.document()->isRedoAvailable());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(form->findChild<QProgressDialog*>(), nullptr);

  const PasteWatch finished = Paste(*form, text, [](QProgressDialog&) { return false; });
  EXPECT_TRUE(finished.Dialog);
  QString expected = text;
  expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  EXPECT_TRUE(memo.toPlainText() == "1 2\n" + expected + "\n5 6");
  EXPECT_EQ(memo.textCursor().position(), 4 + expected.size());
  memo.undo();
  EXPECT_EQ(memo.toPlainText(), "1 2\n3 4\n5 6");
  EXPECT_FALSE(memo.document()->isUndoAvailable());
}

// With an undo history, Cancel goes back by Qt's undo, which keeps that history (without
// one, the area is set back as it was, which is faster): the typed character is still
// the step to undo.
TEST(LongWork, CancelKeepsTheUndoHistoryBeforeThePaste) {
  auto form = ShownForm();
  TMemo& memo = *Memo1(*form);
  memo.setPlainText("1 2\n3 4");
  memo.setFocus(Qt::MouseFocusReason);
  QTextCursor end = memo.textCursor();
  end.movePosition(QTextCursor::End);
  memo.setTextCursor(end);
  QTest::keyClick(&memo, Qt::Key_5);
  ASSERT_TRUE(memo.document()->isUndoAvailable());

  const PasteWatch cancelled = Paste(*form, ManyLines(1000000), [](QProgressDialog& dialog) {
    dialog.cancel();
    return true;
  });
  EXPECT_TRUE(cancelled.Dialog);
  EXPECT_EQ(memo.toPlainText(), "1 2\n3 45");
  EXPECT_EQ(memo.textCursor().position(), 8);
  EXPECT_FALSE(memo.document()->isRedoAvailable());
  memo.undo();
  EXPECT_EQ(memo.toPlainText(), "1 2\n3 4");
}

// Cancel of a long paste sets the view back where it was, though the cursor (where the
// paste went) lies out of it: by setting the area back and by Qt's undo alike.
TEST(LongWork, CancelOfAPasteKeepsTheView) {
  auto form = ShownForm();
  TMemo& memo = *Memo1(*form);
  for (const bool history : {false, true}) {
    SCOPED_TRACE(history ? "with an undo history" : "without one");
    QString lines;
    for (int i = 0; i < 300; ++i) lines += QString::number(i) + QStringLiteral(" 1\n");
    memo.setPlainText(lines);
    memo.setFocus(Qt::MouseFocusReason);
    if (history) QTest::keyClick(&memo, Qt::Key_7);  // at the start of line 1
    ASSERT_EQ(memo.document()->isUndoAvailable(), history);
    memo.verticalScrollBar()->setValue(200);
    QApplication::processEvents();
    const int top = memo.ViewTop();
    ASSERT_GT(top, 100);
    const QString before = memo.toPlainText();
    const PasteWatch cancelled = Paste(*form, ManyLines(1000000), [](QProgressDialog& dialog) {
      dialog.cancel();
      return true;
    });
    ASSERT_TRUE(cancelled.Dialog);
    QApplication::processEvents();
    EXPECT_EQ(memo.toPlainText(), before);
    EXPECT_EQ(memo.ViewTop(), top);
    EXPECT_EQ(memo.cursorForPosition(QPoint(5, 5)).blockNumber(), top) << "the line at the top";
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  }
}

// A long exit shows its progress in a dialog that has no Cancel and that Esc does not
// close; the exit completes, and the window keeps handling its timers meanwhile.
TEST(LongWork, LongExitShowsProgressWithoutCancel) {
  testing::Recorder recorder;
  auto form = ShownForm(recorder.Messages());
  TMemo& memo = *Memo1(*form);
  // Every line is rewritten in normal form, so the exit runs well past the dialog's delay
  // on any machine: every line a block edit, not only a read.
  const int count = 300000;
  QString text;
  text.reserve(count * 12);
  for (int i = 0; i < count; ++i) text += QString::number(i) + QStringLiteral(" 2.5\n");
  memo.setPlainText(text);
  memo.setFocus(Qt::MouseFocusReason);
  bool dialog = false, cancel = true;
  int samples = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    ++samples;
    auto* d = form->findChild<QProgressDialog*>(QString::fromLatin1(kLongWorkProgressName));
    if (!d || !d->isVisible() || dialog) return;
    dialog = true;
    EXPECT_EQ(d->labelText(), QString::fromUtf8(kExitProgressText));
    cancel = d->findChild<QPushButton*>() != nullptr;
    QTest::keyClick(d, Qt::Key_Escape);
  });
  timer.start(10);
  QTest::keyClick(&memo, Qt::Key_Tab);
  timer.stop();
  EXPECT_TRUE(dialog);
  EXPECT_FALSE(cancel);
  EXPECT_GT(samples, 5);
  EXPECT_EQ(form->Points().size(), static_cast<std::size_t>(count));
  EXPECT_TRUE(recorder.Log.empty());
  EXPECT_EQ(form->findChild<QProgressDialog*>(), nullptr);
}

// Text cut into pieces keeps every "\r\n" one line break, every character whole and a long
// line in one piece.
TEST(LongWork, PiecesSplitNoLineBreakOrCharacter) {
  auto form = ShownForm();
  TMemo& memo = *Memo1(*form);
  memo.setPlainText(QString());
  // One line of 300000 characters, then short lines ending in "\r\n" and holding surrogate
  // pairs, so that pieces end at many different offsets.
  QString text(300000, QLatin1Char('7'));
  for (int i = 0; i < 200000; ++i)
    text += i % 3 == 0 ? QStringLiteral("\r\n") : QString::fromUtf8("\xF0\x9D\x84\x9E");
  ASSERT_TRUE(memo.InsertPlainText(text));
  QString expected = text;
  expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  EXPECT_TRUE(memo.toPlainText() == expected);
  EXPECT_EQ(memo.Lines().Count(), 1 + (200000 + 2) / 3);
  EXPECT_TRUE(memo.Lines().Line(0) == text.left(300000));
}

// A line too long for one layout, held as segments: typing into it keeps the text exact,
// the cursor goes on blinking there (only a segment is shaped at a blink), and the exit
// reads the line as typed.
TEST(LongWork, LongLineTakesTypingAndKeepsTheCursorBlinking) {
  testing::Recorder recorder;
  auto form = ShownForm(recorder.Messages());
  TMemo& memo = *Memo1(*form);
  QStyleHints* hints = QGuiApplication::styleHints();
  const int flash = hints->cursorFlashTime();
  ASSERT_GT(flash, 0);
  const QString line = QStringLiteral("x ") + QString(3 << 20, QLatin1Char('7'));
  memo.setPlainText(line + QStringLiteral("\n1 2"));
  memo.setFocus(Qt::MouseFocusReason);
  // The end of the long line: the end of the block before the last.
  const QTextBlock end = memo.document()->lastBlock().previous();
  QTextCursor cursor = memo.textCursor();
  cursor.setPosition(end.position() + end.length() - 1);
  memo.setTextCursor(cursor);
  QTest::keyClicks(&memo, QStringLiteral("8,9"));
  EXPECT_TRUE(memo.toPlainText() == line + QStringLiteral("8,9\n1 2"));
  EXPECT_EQ(hints->cursorFlashTime(), flash);
  EXPECT_LE(memo.textCursor().block().length() - 1, kSegmentMax);
  EXPECT_TRUE(recorder.Log.empty()) << "typing tells nothing";
  QTest::keyClick(&memo, Qt::Key_Tab);  // the exit reads the long line as typed: one notice
  EXPECT_EQ(hints->cursorFlashTime(), flash);
  EXPECT_EQ(recorder.Log.size(), 1u);
  const QString after = memo.toPlainText();
  EXPECT_TRUE(after.startsWith(QStringLiteral("Err. ") + line + QStringLiteral("8,9\n")))
      << after.left(40).toStdString();
}

}  // namespace
}  // namespace fit
