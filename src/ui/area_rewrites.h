// What an exit of the data area hands the rule (area/data_area.h) and does with its result:
// each line goes in as UTF-8, the edits go into the area's lines, by groups, and the exit's
// progress bar counts the reading as its first half and the rewrites as its second.
//
// The rewrites go in by groups, each one flush of MemoLines (one document edit, one undo
// step with the others), the window painted between them, since a single edit of a million
// rewritten lines would hold it for seconds. A group holds at most kMostEditsPerFlush
// edits, fewer while a flush takes longer than kFlushMs (with a screen reader's bridge on,
// Qt tells it of every edit), and spans fewer than kLinesPerFlush lines: Qt lays out again
// every block between an edit's first and last line, so that a thousand rewrites spread
// over 10^7 lines would be one long layout as one edit.
//
//   edits on lines 0, 1, 70000:  RewriteGroupEnd(edits, 0, 4096) -> 2 (line 70000 is too far)
//   NextGroupSize(4096, 41) -> 2048     NextGroupSize(64, 100) -> 64 (the fewest)
//   NextGroupSize(2048, 9)  -> 4096     NextGroupSize(2048, 20) -> 2048
//   ReadingProgress(50, 100)        -> {50, 200}   (the reading is the first half)
//   RewriteProgress(100, 3, 4)      -> {175, 200}  (3 of 4 edits applied)
//   SortWaitProgress(100)           -> {199, 200}
#pragma once

#include <QStringView>
#include <QtGlobal>
#include <cstddef>
#include <span>
#include <string>

#include "area/data_area.h"
#include "ui/memo_lines.h"

namespace fit {

// One line of the area for the rule, its UTF-8 in `buffer` (reused from line to line; the
// view is valid until its next use). Faithful unless the line holds a lone surrogate, which
// UTF-8 cannot hold (Qt writes it as "?").
//   "1 2"          -> "1 2", faithful        "\u00e9 1" -> "\xC3\xA9 1", faithful
//   "1\xD800 2"    -> "1? 2", not faithful
AreaLine AreaLineOf(QStringView line, std::string& buffer);

inline constexpr std::size_t kMostEditsPerFlush = 4096;
inline constexpr std::size_t kFewestEditsPerFlush = 64;
inline constexpr qint64 kFlushMs = 40;
inline constexpr std::size_t kLinesPerFlush = std::size_t{1} << 16;

// Each edit into `lines`, in order: a normal form replaces its line, a mark puts "Err. "
// before it. Outside a batch each is its own document edit.
//   {1, Mark} on "x 1" -> "Err. x 1"     {0, NormalForm, "   1.0,   2.0"} on "1 2" -> the text
void ApplyLineEdits(MemoLines& lines, std::span<const LineEdit> edits);

// The end of the group that starts at edits[from] (from < edits.size()): at most `most`
// edits (at least one), all on lines fewer than kLinesPerFlush after its first.
std::size_t RewriteGroupEnd(std::span<const LineEdit> edits, std::size_t from, std::size_t most);

// The size of the next group after one of `size` edits whose flush took `flushMs`: halved
// above kFlushMs (not below kFewestEditsPerFlush), doubled under a quarter of it (not above
// kMostEditsPerFlush), else kept.
std::size_t NextGroupSize(std::size_t size, qint64 flushMs);

// A position of the exit's progress bar (LongWork::Step's two arguments).
struct ExitProgress {
  qint64 Done = 0, Total = 0;
  friend bool operator==(const ExitProgress&, const ExitProgress&) = default;
};
// `done` of `total` lines read.
ExitProgress ReadingProgress(std::size_t done, std::size_t total);
// `applied` of `editCount` edits (editCount > 0) gone into an area of `lineCount` lines.
ExitProgress RewriteProgress(qint64 lineCount, std::size_t applied, std::size_t editCount);
// Every edit applied, the sort of the points not yet done.
ExitProgress SortWaitProgress(qint64 lineCount);

}  // namespace fit
