// The exit's work on the rule's result: its edits into the area's lines, the groups they
// go in by, and the exit's progress bar.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QString>
#include <string>
#include <vector>

#include "ui/area_rewrites.h"
#include "ui/memo_lines.h"

namespace fit {
namespace {

// One buffer for every line, as the exit reads them: a line shorter than the one before
// leaves nothing of it behind.
TEST(AreaRewrites, LinesGoToTheRuleAsUtf8) {
  const struct {
    const char* name;
    QString line;
    std::string utf8;
    // False when the UTF-8 cannot be turned back into the line: a lone surrogate such as U+D800
    // has no UTF-8 form and comes out as "?", while a proper pair becomes one four-byte character.
    bool faithful;
  } rows[] = {
      {"ascii", QStringLiteral("1 2.5"), "1 2.5", true},
      {"beyond ascii", QString::fromUtf8("\xC3\xA9 1"), "\xC3\xA9 1", true},
      {"shorter after longer", QStringLiteral("5"), "5", true},
      {"lone surrogate", QStringLiteral("1") + QChar(0xD800) + QStringLiteral(" 2"), "1? 2", false},
      {"surrogate pair", QString::fromUtf8("\xF0\x9D\x84\x9E 7"), "\xF0\x9D\x84\x9E 7", true},
      {"empty", QString(), "", true},
  };
  std::string buffer;
  for (const auto& row : rows) {
    const AreaLine line = AreaLineOf(row.line, buffer);
    EXPECT_EQ(line.Utf8, row.utf8) << row.name;
    EXPECT_EQ(line.Faithful, row.faithful) << row.name;
  }
}

TEST(AreaRewrites, EditsGoIntoTheirLines) {
  QPlainTextEdit edit;
  MemoLines lines(&edit);
  edit.setPlainText(QString::fromUtf8("1 2\nx 1\n3 4\n\xC3\xA9 5"));
  const std::vector<LineEdit> edits = {{0, LineEditKind::NormalForm, "   1.0,   2.0"},
                                       {1, LineEditKind::Mark, {}},
                                       {3, LineEditKind::Mark, {}}};
  // The edits go in between BeginBatch and EndBatch, and the text is read only once the batch is
  // closed.
  lines.BeginBatch();
  ApplyLineEdits(lines, edits);
  lines.EndBatch();
  EXPECT_EQ(edit.toPlainText(), QString::fromUtf8("   1.0,   2.0\nErr. x 1\n3 4\nErr. \xC3\xA9 5"));
}

TEST(AreaRewrites, GroupsEndAtTheirSizeOrTheirSpan) {
  const auto At = [](std::vector<std::size_t> lines) {
    std::vector<LineEdit> edits;
    for (const std::size_t line : lines) edits.push_back({line, LineEditKind::Mark, {}});
    return edits;
  };
  const struct {
    const char* name;
    std::vector<LineEdit> edits;
    // Both from and end are indexes into edits, not line numbers, and end is one past the group's
    // last edit: starting at 2 of four edits gives 4.
    std::size_t from, most, end;
  } rows[] = {
      {"all within", At({0, 1, 2, 3}), 0, 4096, 4},
      {"at most", At({0, 1, 2, 3}), 0, 3, 3},
      {"at least one", At({0, 1}), 0, 1, 1},
      {"from the middle", At({0, 1, 2, 3}), 2, 4096, 4},
      {"span just within", At({5, 5 + kLinesPerFlush - 1, 5 + kLinesPerFlush}), 0, 4096, 2},
      {"span from its own first", At({0, kLinesPerFlush, 2 * kLinesPerFlush - 1}), 1, 4096, 3},
      {"one far line", At({0, 1, 70000}), 0, 4096, 2},
  };
  for (const auto& row : rows)
    EXPECT_EQ(RewriteGroupEnd(row.edits, row.from, row.most), row.end) << row.name;
}

// A flush longer than kFlushMs halves the size and one shorter than a quarter of it doubles the
// size; both limits themselves leave it alone. The result stays within 64 and 4096.
TEST(AreaRewrites, GroupSizeFollowsTheFlushTime) {
  const struct {
    std::size_t size;
    qint64 ms;
    std::size_t next;
  } rows[] = {
      {4096, kFlushMs + 1, 2048},     {4096, kFlushMs, 4096},     {128, 1000, 64}, {64, 1000, 64},
      {2048, kFlushMs / 4 - 1, 4096}, {2048, kFlushMs / 4, 2048}, {4096, 0, 4096}, {64, 0, 128},
  };
  for (const auto& row : rows)
    EXPECT_EQ(NextGroupSize(row.size, row.ms), row.next)
        << row.size << " after " << row.ms << " ms";
}

// The total is twice the line count, reading filling the first half and rewriting the second in
// proportion: 1 of 4 rewrites over 100 lines gives 100 + 100 / 4 = 125. The ten-million row would
// overflow 32 bits if lines and rewrites were multiplied there. Waiting for the sort stays one
// short of the total.
TEST(AreaRewrites, ProgressReadsThenRewrites) {
  const struct {
    const char* name;
    ExitProgress at, want;
  } rows[] = {
      {"reading starts", ReadingProgress(0, 100), {0, 200}},
      {"reading half", ReadingProgress(50, 100), {50, 200}},
      {"reading done", ReadingProgress(100, 100), {100, 200}},
      {"first rewrites", RewriteProgress(100, 1, 4), {125, 200}},
      {"rewrites done", RewriteProgress(100, 4, 4), {200, 200}},
      {"ten million lines", RewriteProgress(10000000, 9999999, 10000000), {19999999, 20000000}},
      {"waiting for the sort", SortWaitProgress(100), {199, 200}},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(row.at.Done, row.want.Done) << row.name;
    EXPECT_EQ(row.at.Total, row.want.Total) << row.name;
  }
}

}  // namespace
}  // namespace fit
