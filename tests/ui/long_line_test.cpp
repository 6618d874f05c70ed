// Lines longer than a segment in the data area, as a user meets them: whichever way such a
// line comes in, it reads back, copies and leaves the area exactly as typed; editing where
// a segment ends acts on the characters as if the line went on; undo and the exit's
// rewrites keep it whole.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTextBlock>
#include <functional>
#include <memory>
#include <vector>

#include "support/window_support.h"
#include "ui/controls.h"
#include "ui/file_load.h"
#include "ui/memo_lines.h"

namespace fit {
namespace {

using testing::Recorder;
using testing::ShownForm;

// A line of about three segments: digits and blanks, with a surrogate pair every 97
// characters, so that cuts fall next to pairs too.
QString LongLine(int length = 3 * kSegmentMax + 123) {
  QString line;
  while (line.size() < length) {
    if (line.size() % 97 == 96)
      line += QString::fromUtf8("\xF0\x9D\x84\x9E");
    else
      line += QChar(u"1234 56789"[line.size() % 10]);
  }
  return line;
}

// The document position of the character `offset` characters into the typed text. Where a
// segment ends the offset has two positions: the start of the continuation, or with
// `segmentEnd` the end of the segment before it.
int PositionOf(TMemo* memo, int offset, bool segmentEnd = false) {
  int soft = 0;
  for (QTextBlock b = memo->document()->begin(); b.isValid(); b = b.next()) {
    if (IsContinuation(b)) ++soft;
    const int end = b.position() + b.length() - 1 - soft;  // the block's end, typed
    if (offset < end || (offset == end && (segmentEnd || !IsContinuation(b.next()))))
      return offset + soft;
  }
  return offset + soft;
}

// The typed-text offset of the start of the area's `n`-th continuation block.
int ContinuationOffset(TMemo* memo, int n) {
  int soft = 0;
  for (QTextBlock b = memo->document()->begin(); b.isValid(); b = b.next()) {
    if (!IsContinuation(b)) continue;
    ++soft;
    if (soft == n) return b.position() - soft;
  }
  ADD_FAILURE() << "no continuation " << n;
  return 0;
}

void PlaceCursor(TMemo* memo, int offset, int selectTo = -1, bool segmentEnd = false) {
  QTextCursor cursor = memo->textCursor();
  cursor.setPosition(PositionOf(memo, offset, segmentEnd));
  if (selectTo >= 0) cursor.setPosition(PositionOf(memo, selectTo), QTextCursor::KeepAnchor);
  memo->setTextCursor(cursor);
}

// Everything that reads the area agrees with `want`, and the blocks are segments.
void ExpectText(TMemo* memo, const QString& want) {
  EXPECT_TRUE(memo->toPlainText() == want)
      << "toPlainText, " << memo->toPlainText().size() << " characters for " << want.size();
  QStringList lines = want.split(QLatin1Char('\n'));
  if (lines.back().isEmpty()) lines.removeLast();
  MemoLines& read = memo->Lines();
  ASSERT_EQ(read.Count(), lines.size());
  for (int j = 0; j < read.Count(); ++j) EXPECT_TRUE(read.Line(j) == lines[j]) << "line " << j;
  read.BeginBatch();
  EXPECT_EQ(read.Count(), lines.size());
  for (int j = 0; j < read.Count(); ++j)
    EXPECT_TRUE(read.LineView(j) == lines[j]) << "line " << j << " in a batch";
  read.EndBatch();
  for (QTextBlock b = memo->document()->begin(); b.isValid(); b = b.next()) {
    EXPECT_LE(b.length() - 1, kSegmentMax) << "block " << b.blockNumber();
    if (IsContinuation(b)) {
      EXPECT_FALSE(QChar(memo->document()->characterAt(b.position())).isLowSurrogate())
          << "a surrogate pair cut at block " << b.blockNumber();
    }
  }
}

// Ctrl+A, Ctrl+C: what another program reads from the clipboard.
QString CopyAll(TMemo* memo) {
  memo->setFocus(Qt::MouseFocusReason);
  QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(memo, Qt::Key_C, Qt::ControlModifier);
  return QGuiApplication::clipboard()->text();
}

// However a long line comes in, at a line's start or inside a segment, it reads back and
// copies exactly; a selected part of it copies as its characters.
TEST(LongLine, ComesInAndReadsBackExactly) {
  auto form = ShownForm();
  TMemo* memo = Memo1(*form);
  const QString line = LongLine();
  const QString around = QStringLiteral("1 2\n") + line + QStringLiteral("\n3 4");
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("points.txt"));
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("5 6\n7 8\n");
  }
  // The lines a load of the file gives, as it gives them to an empty area.
  memo->setPlainText(QString());
  ASSERT_EQ(
      LoadFilesIntoMemo(memo, {QFile::encodeName(path).toStdString()}, LoadPlace::Replace).Result,
      FileLoad::Outcome::Loaded);
  const QString loaded = memo->toPlainText();
  // Seven characters into the line's second segment (not inside a surrogate pair).
  memo->setPlainText(around);
  int inside = ContinuationOffset(memo, 1) - 4 + 7;
  if (line[inside].isLowSurrogate()) ++inside;
  struct Row {
    const char* name;
    std::function<void()> step;
    QString want;
  };
  const Row rows[] = {
      {"set", [&] { memo->setPlainText(around); }, around},
      {"set with \\r\\n",
       [&] { memo->setPlainText(QStringLiteral("1 2\r\n") + line + QStringLiteral("\r\n3 4")); },
       around},
      {"pasted between two lines",
       [&] {
         memo->setPlainText(QStringLiteral("1 2\n3 4"));
         PlaceCursor(memo, 4);
         QGuiApplication::clipboard()->setText(line + QStringLiteral("\n"));
         memo->setFocus(Qt::MouseFocusReason);
         QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
       },
       around},
      {"lines pasted inside a segment",
       [&] {
         memo->setPlainText(around);
         PlaceCursor(memo, 4 + inside);
         memo->InsertPlainText(QStringLiteral("x\r\ny\nz"));
       },
       QStringLiteral("1 2\n") + line.left(inside) + QStringLiteral("x\ny\nz") + line.mid(inside) +
           QStringLiteral("\n3 4")},
      {"a long line pasted over a selection from a line's start into a continuation",
       [&] {
         memo->setPlainText(around);
         PlaceCursor(memo, 4, 4 + inside + 5);
         memo->InsertPlainText(line);
       },
       QStringLiteral("1 2\n") + line + line.mid(inside + 5) + QStringLiteral("\n3 4")},
      {"a file loaded inside a segment, on lines of its own",
       [&] {
         memo->setPlainText(around);
         PlaceCursor(memo, 4 + inside);
         ASSERT_EQ(
             LoadFilesIntoMemo(memo, {QFile::encodeName(path).toStdString()}, LoadPlace::AtCursor)
                 .Result,
             FileLoad::Outcome::Loaded);
       },
       QStringLiteral("1 2\n") + line.left(inside) + QStringLiteral("\n") + loaded +
           line.mid(inside) + QStringLiteral("\n3 4")},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    r.step();
    ExpectText(memo, r.want);
    EXPECT_TRUE(CopyAll(memo) == r.want) << "Ctrl+A, Ctrl+C";
  }
  // A part from inside the first segment to inside the last one.
  memo->setPlainText(around);
  PlaceCursor(memo, 10, static_cast<int>(around.size()) - 10);
  QTest::keyClick(memo, Qt::Key_C, Qt::ControlModifier);
  EXPECT_TRUE(QGuiApplication::clipboard()->text() == around.mid(10, around.size() - 20));
}

// Keys where a segment ends act on the characters on either side as if the line went on:
// the text is what the same keys give in a line without segments, and Ctrl+Z gives the
// area back as it was.
TEST(LongLine, KeysAtTheEndOfASegment) {
  auto form = ShownForm();
  TMemo* memo = Memo1(*form);
  const QString line = LongLine();
  const QString text = QStringLiteral("1 2\n") + line + QStringLiteral("\n3 4");
  memo->setPlainText(text);
  // The typed-text offset where the line's second segment starts, and where the line ends.
  const int cut = ContinuationOffset(memo, 1), end = 4 + static_cast<int>(line.size());
  const int second = ContinuationOffset(memo, 2);
  const auto keys = [&](std::initializer_list<Qt::Key> keyList) {
    return [list = std::vector<Qt::Key>(keyList), memo] {
      for (Qt::Key k : list) QTest::keyClick(memo, k);
    };
  };
  // An action of the context menu, by Qt's name for it.
  const auto menu = [memo](const char* name) {
    return [memo, name] {
      std::unique_ptr<QMenu> m(memo->createStandardContextMenu());
      QAction* action = m->findChild<QAction*>(QString::fromLatin1(name));
      ASSERT_NE(action, nullptr) << name;
      action->trigger();
      QApplication::processEvents();
    };
  };
  const auto edited = [&](int at, int removed, const QString& inserted) {
    return QString(text).replace(at, removed, inserted);
  };
  // Where a segment ends: at the start of the continuation, or at the end of the segment
  // before it.
  enum Side { kStart, kEnd };
  struct Row {
    const char* name;
    int at;
    Side side;
    int selectTo;  // -1: no selection
    std::function<void()> step;
    QString want;
  };
  const Row rows[] = {
      {"typing at the start of a continuation", cut, kStart, -1,
       [&] { QTest::keyClicks(memo, QStringLiteral("ab")); }, edited(cut, 0, "ab")},
      {"typing at the end of a segment", cut, kEnd, -1,
       [&] { QTest::keyClicks(memo, QStringLiteral("ab")); }, edited(cut, 0, "ab")},
      {"Backspace at the start of a continuation", cut, kStart, -1, keys({Qt::Key_Backspace}),
       edited(cut - 1, 1, "")},
      {"Backspace twice", cut, kStart, -1, keys({Qt::Key_Backspace, Qt::Key_Backspace}),
       edited(cut - 2, 2, "")},
      {"Delete at the end of a segment", cut, kEnd, -1, keys({Qt::Key_Delete}), edited(cut, 1, "")},
      {"Delete at the start of a continuation", cut, kStart, -1, keys({Qt::Key_Delete}),
       edited(cut, 1, "")},
      {"Enter at the start of a continuation", cut, kStart, -1, keys({Qt::Key_Return}),
       edited(cut, 0, "\n")},
      {"Enter at the end of a segment", cut, kEnd, -1, keys({Qt::Key_Return}),
       edited(cut, 0, "\n")},
      {"Enter inside a continuation", cut + 3, kStart, -1, keys({Qt::Key_Return}),
       edited(cut + 3, 0, "\n")},
      {"Backspace at the start of the next line joins it", end + 1, kStart, -1,
       keys({Qt::Key_Backspace}), edited(end, 1, "")},
      {"Delete at the end of the line joins the next one", end, kStart, -1, keys({Qt::Key_Delete}),
       edited(end, 1, "")},
      {"a selection from a line's start into a continuation deleted", 4, kStart, cut + 5,
       keys({Qt::Key_Delete}), edited(4, cut + 1, "")},
      {"a selection from a continuation's start into the next line deleted", cut, kStart, end + 2,
       keys({Qt::Key_Backspace}), edited(cut, end + 2 - cut, "")},
      {"Cut from a line's start into a continuation", 4, kStart, cut + 5, menu("edit-cut"),
       edited(4, cut + 1, "")},
      {"Delete from a continuation's start into the next line", cut, kStart, end + 2,
       menu("edit-delete"), edited(cut, end + 2 - cut, "")},
      {"a selection over a whole segment typed over", cut, kStart, second,
       [&] { QTest::keyClicks(memo, QStringLiteral("9")); }, edited(cut, second - cut, "9")},
      {"a selection from the first line into a continuation typed over", 1, kStart, cut + 1,
       [&] { QTest::keyClicks(memo, QStringLiteral("9")); }, edited(1, cut, "9")},
  };
  memo->setFocus(Qt::MouseFocusReason);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    memo->setPlainText(text);
    ASSERT_EQ(ContinuationOffset(memo, 1), cut);
    PlaceCursor(memo, r.at, r.selectTo, r.side == kEnd);
    r.step();
    ExpectText(memo, r.want);
    for (int undo = 0; undo < 2 && memo->document()->isUndoAvailable(); ++undo)
      QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(memo->document()->isUndoAvailable()) << "more undo steps than the edits";
    SCOPED_TRACE("undone");
    ExpectText(memo, text);
  }
}

// Typing that grows a segment past its size cuts it again, in the step of the key; a long
// paste is one undo step, and redo brings it back whole.
TEST(LongLine, TypingAndUndoKeepSegments) {
  auto form = ShownForm();
  TMemo* memo = Memo1(*form);
  const QString full(kSegmentMax, QLatin1Char('7'));
  memo->setPlainText(full);
  memo->setFocus(Qt::MouseFocusReason);
  PlaceCursor(memo, 100);
  QTest::keyClicks(memo, QStringLiteral("8 8"));
  ExpectText(memo, QString(full).insert(100, QStringLiteral("8 8")));
  EXPECT_GT(memo->document()->blockCount(), 1) << "cut into segments";
  QTest::keyClicks(memo, QStringLiteral("99"));
  ExpectText(memo, QString(full).insert(100, QStringLiteral("8 899")));

  const QString line = LongLine(5 * kSegmentMax);
  memo->setPlainText(QStringLiteral("1 2\n3 4"));
  PlaceCursor(memo, 3);
  QGuiApplication::clipboard()->setText(line);
  QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
  const QString pasted = QStringLiteral("1 2") + line + QStringLiteral("\n3 4");
  ExpectText(memo, pasted);
  QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
  ExpectText(memo, QStringLiteral("1 2\n3 4"));
  EXPECT_FALSE(memo->document()->isUndoAvailable());
  QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  ExpectText(memo, pasted);
  QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
  ExpectText(memo, QStringLiteral("1 2\n3 4"));
}

// The exit reads a long line whole and rewrites it as a whole line: a bad one marked, a good
// one in normal form; Ctrl+Z gives back the area as the user left it.
TEST(LongLine, ExitRewritesLongLinesWhole) {
  Recorder recorder;
  auto form = ShownForm(recorder.Messages());
  TMemo* memo = Memo1(*form);
  // The normal form of the point (1, 2), as the exit writes it.
  memo->setPlainText(QStringLiteral("1 2"));
  memo->setFocus(Qt::MouseFocusReason);
  testing::LeaveDataArea(*form);
  const QString normal = memo->toPlainText();
  const QString bad = QStringLiteral("x ") + LongLine();
  const QString good = QString(3 * kSegmentMax, QLatin1Char('0')) + QStringLiteral("1 2");
  struct Row {
    const char* name;
    QString text, want;
    std::size_t notices;
  };
  const Row rows[] = {
      {"a long bad line between good ones",
       normal + QStringLiteral("\n") + bad + QStringLiteral("\n") + normal,
       normal + QStringLiteral("\nErr. ") + bad + QStringLiteral("\n") + normal, 1},
      {"a long good line", good + QStringLiteral("\n") + normal,
       normal + QStringLiteral("\n") + normal, 0},
      {"two long bad lines", bad + QStringLiteral("\n") + bad,
       QStringLiteral("Err. ") + bad + QStringLiteral("\nErr. ") + bad, 2},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    memo->setPlainText(r.text);
    memo->setFocus(Qt::MouseFocusReason);
    recorder.Log.clear();  // only this row's exit
    testing::LeaveDataArea(*form);
    EXPECT_EQ(recorder.Log.size(), r.notices);
    ExpectText(memo, r.want);
    EXPECT_TRUE(CopyAll(memo) == r.want);
    QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
    ExpectText(memo, r.text);
  }
}

}  // namespace
}  // namespace fit
