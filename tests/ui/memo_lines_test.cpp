// The text area's lines as the handlers see them: the header's examples, typed lines
// rather than wrapped ones, and batched replacement.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>

#include "support/window_support.h"
#include "ui/controls.h"
#include "ui/memo_lines.h"

namespace fit {
namespace {

TEST(MemoLines, CountAndRead) {
  struct Row {
    const char* text;
    int count;
  };
  const Row rows[] = {
      {"a\nb", 2}, {"a\nb\n", 2}, {"", 0}, {"a\n\nb", 3}, {"\n", 1}, {"a\r\nb\rc", 3},
  };
  QPlainTextEdit edit;
  MemoLines lines(&edit);
  for (const Row& r : rows) {
    edit.setPlainText(r.text);
    EXPECT_EQ(lines.Count(), r.count) << r.text;
    EXPECT_EQ(lines.Line(r.count), "") << "past the end reads empty";
    EXPECT_EQ(lines.Line(-1), "");
  }
  edit.setPlainText("a\n\nb");
  EXPECT_EQ(lines.Line(0), "a");
  EXPECT_EQ(lines.Line(1), "");
  EXPECT_EQ(lines.Line(2), "b");
}

TEST(MemoLines, TypedLinesNotWrappedOnes) {
  ImportChoices choices;
  TMemo memo(nullptr, testing::StandardErrorMessages(), choices);
  memo.resize(162, 415);
  memo.show();
  const QString longLine = QString("1 ").repeated(60);
  memo.setPlainText(longLine + "\n2 3");
  QApplication::processEvents();
  ASSERT_GT(memo.document()->firstBlock().layout()->lineCount(), 1) << "shown wrapped";
  EXPECT_EQ(memo.Lines().Count(), 2);
  EXPECT_EQ(memo.Lines().Line(0), longLine);
}

TEST(MemoLines, AddAfterClear) {
  QPlainTextEdit edit;
  MemoLines lines(&edit);
  edit.setPlainText("Memo1");
  lines.Clear();
  lines.Add("x");
  lines.Add("y");
  EXPECT_EQ(edit.toPlainText(), "x\ny");
  edit.setPlainText("a\n");
  lines.Add("b");  // the empty last line takes it, as a final empty line is no line
  EXPECT_EQ(edit.toPlainText(), "a\nb");
}

TEST(MemoLines, BatchAppliesOnFlush) {
  QPlainTextEdit edit;
  MemoLines lines(&edit);
  const QString odd = QString("k") + QChar(0xDC00) + QChar(0x00A0) + "\t";
  edit.setPlainText("a\n" + odd + "\nc\nd");
  lines.BeginBatch();
  lines.Replace(0, "A");
  lines.Replace(2, "C");
  EXPECT_EQ(lines.PendingCount(), 2);
  EXPECT_EQ(lines.Line(0), "a") << "the document is unchanged until the flush";
  lines.Flush();
  EXPECT_EQ(lines.Line(0), "A");
  EXPECT_EQ(lines.Line(1), odd) << "a line between two replaced ones keeps its text";
  lines.Replace(3, "D1");
  lines.Replace(3, "D2");
  lines.EndBatch();
  EXPECT_EQ(lines.Line(2), "C");
  EXPECT_EQ(lines.Line(3), "D2") << "the last replacement counts";
  EXPECT_EQ(lines.PendingCount(), 0);
  lines.Replace(0, "now");  // outside a batch: at once
  EXPECT_EQ(lines.Line(0), "now");
  lines.Replace(9, "ignored");
  EXPECT_EQ(lines.Count(), 4);
}

TEST(MemoLines, AbandonedBatchLeavesTheDocumentAsItWas) {
  QPlainTextEdit edit;
  MemoLines lines(&edit);
  edit.setPlainText("a\nb\nc");
  lines.BeginBatch();
  lines.Replace(0, "A");
  lines.Flush();
  lines.Replace(1, "B");
  EXPECT_EQ(lines.Line(1), "b");
  lines.AbandonBatch();
  EXPECT_EQ(lines.PendingCount(), 0);
  EXPECT_EQ(edit.toPlainText(), "A\nb\nc") << "what was flushed stays, nothing more";
  edit.setPlainText("x\ny");
  EXPECT_EQ(lines.Line(1), "y") << "out of the batch, lines are read from the document";
  lines.Replace(0, "X");
  EXPECT_EQ(edit.toPlainText(), "X\ny") << "a replacement out of the batch applies at once";
}

TEST(MemoLines, BatchOutOfLineOrder) {
  QPlainTextEdit edit;
  MemoLines lines(&edit);
  edit.setPlainText("a\nb\nc\nd\ne");
  lines.BeginBatch();
  lines.Replace(3, "D1");
  lines.Replace(0, "A");
  lines.Replace(3, "D2");  // after a replacement of an earlier line: still the last one wins
  lines.Replace(1, "longer line B");
  lines.EndBatch();
  EXPECT_EQ(edit.toPlainText(), "A\nlonger line B\nc\nD2\ne");
}

// Lines longer than a segment: counted, read, located and replaced as whole lines, in and
// out of a batch, whether a replacement makes a line long or short; flushes in between
// (the exit's notices) leave the later lines where they are.
TEST(MemoLines, LongLinesAreWholeLines) {
  ImportChoices choices;
  TMemo memo(nullptr, testing::StandardErrorMessages(), choices);
  MemoLines& lines = memo.Lines();
  const QString a(kSegmentMax * 2 + 5, QLatin1Char('a')), b(kSegmentMax * 3, QLatin1Char('b'));
  memo.setPlainText("1\n" + a + "\n2\n" + b + "\n");
  ASSERT_GT(memo.document()->blockCount(), 6) << "held as segments";
  EXPECT_EQ(lines.Count(), 4) << "a final empty line is no line";
  EXPECT_EQ(lines.Line(1), a);
  EXPECT_EQ(lines.Line(3), b);
  EXPECT_EQ(lines.Line(4), "");
  const QTextBlock lastSegmentOfA =
      memo.document()->findBlock(memo.document()->find("2").position()).previous();
  EXPECT_EQ(lines.LineAt(lastSegmentOfA.position()), 1);
  EXPECT_EQ(lines.LineAt(memo.document()->characterCount() - 1), 4);

  lines.BeginBatch();
  EXPECT_EQ(lines.Count(), 4);
  EXPECT_EQ(lines.LineView(1), a);
  lines.Replace(1, "x");  // long to short, then a later line in the same flush
  lines.Replace(3, "Err. " + b);
  lines.Flush();
  EXPECT_EQ(lines.LineView(1), QStringLiteral("x")) << "a flushed line read from the document";
  EXPECT_EQ(lines.LineView(3), "Err. " + b);
  lines.Replace(2, b);  // short to long
  lines.Flush();
  lines.Replace(3, "Err. Err. " + b);  // long to longer, after a flush that moved it
  lines.EndBatch();
  EXPECT_EQ(memo.toPlainText(), "1\nx\n" + b + "\nErr. Err. " + b + "\n");
  EXPECT_EQ(lines.Count(), 4);
  for (QTextBlock block = memo.document()->begin(); block.isValid(); block = block.next())
    EXPECT_LE(block.length() - 1, kSegmentMax);

  // Out of a batch, and from start-up's Clear and Add.
  lines.Replace(0, a);
  EXPECT_EQ(lines.Line(0), a);
  EXPECT_EQ(lines.Line(1), "x");
  lines.Clear();
  lines.Add(a);
  lines.Add("y");
  lines.Add(b);
  EXPECT_EQ(memo.toPlainText(), a + "\ny\n" + b);
  EXPECT_FALSE(memo.document()->isUndoAvailable());
}

}  // namespace
}  // namespace fit
