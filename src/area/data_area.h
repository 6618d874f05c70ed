// Leaving the data area: its lines read, in order, into the point list, each accepted line
// rewritten in normal form where that is safe, each line with a bad X marked, and the
// notices of the bad numbers passed on one by one. The window's exit calls this; so do the
// tests and the fuzz target, without widgets. No Qt: the caller hands in each line as UTF-8.
//
// Each line is read by ReadDataLine (data_line.h) with options.Separators, and:
//
//   Point      the point is accepted. The line is rewritten as the point's normal form
//              (normal_form.h) when that text reads back, by ReadDataLine, to exactly the
//              same two values (the same bits: -0 stays -0); otherwise it keeps the text it
//              was typed in. Either way the next exit reads the same point from it. A line
//              that already is its normal form is left alone (no edit).
//   BadX       the line is marked: "Err. " goes before its text, as typed. The marked line
//              is again a bad X, so every later exit marks it once more.
//   BadY, OneNumber, Blank   left as they are; no point.
//
// With the separators "." and ",":
//
//   "1.0 2.1"       -> point (1.0, 2.1), rewritten "   1.0,   2.1"
//   "   1.0,   2.1" -> the same point, no edit
//   "1.24 2.26"     -> point (1.24, 2.26), kept as typed ("   1.2,   2.3" reads 1.2, 2.3)
//   "-0.0 5"        -> point (-0, 5), kept (-0 is written "   0.0", which reads +0)
//   "1 2 3"         -> point (1, 2), rewritten "   1.0,   2.0" (the third number is dropped)
//   "1e-4940 1"     -> point (1e-4940, 1), kept ("0.0" reads 0)
//   "1.5 1,234.5"   -> point (1.5, 1234.5), rewritten "   1.5, 1234.5"
//   "x 1"           -> no point; marked "Err. x 1"; a notice for "x"
//   "1 y"           -> no point; left as typed; a notice for "y"
//   "7", ""         -> no point; left as typed
//
// The points come out sorted as SortPointsByX sorts them (point_order.h); the edits in
// ascending line order.
//
// Notices: each bad number's notice (line_reader.h's text) goes, as soon as its line has
// been read and before that line's own edit is made, to options.OnNotice together with the
// edits of all earlier lines, so a window can bring the area up to that line behind the
// dialog. Its answer:
//   Continue   go on
//   SkipRest   no further OnNotice call in this read; the lines are still read, marked and
//              left out as above, and the notices still counted
//   Abort      stop at once: no further line is read, and the noticed line gets no edit;
//              the result holds the lines before it (points sorted) and Aborted is set
// Without OnNotice the notices are collected in the result instead. Nothing is shown here:
// showing a notice is OnNotice's business.
//
// Progress: options.OnProgress(done, total) is called every options.ProgressEvery lines
// (done lines read of total), and once at the end with done == total (not after an abort),
// when given.
//
// Lines are fetched one at a time through `line(j)`, j = 0 .. count-1, each fetched once,
// in order; its view need only stay valid until the next fetch. A million lines cost no
// copy of the area's text.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/points.h"
#include "text/separators.h"

namespace fit {

// One line as the caller hands it in. Faithful is false when Utf8 is not an exact image of
// the line (a lone surrogate of UTF-16 became another character): such a line is never taken for
// its own rewrite, since equal UTF-8 would not mean equal text.
struct AreaLine {
  std::string_view Utf8;
  bool Faithful = true;
};

enum class LineEditKind {
  NormalForm,  // the line becomes Text
  Mark,        // the line becomes "Err. " followed by its own text (Text is empty)
};

struct LineEdit {
  std::size_t Line;  // 0-based
  LineEditKind Kind;
  std::string Text;
};

struct AreaNotice {
  std::size_t Line;  // 0-based: the line whose number was bad
  std::string Text;
};

enum class NoticeAnswer { Continue, SkipRest, Abort };

struct DataAreaOptions {
  // `earlierEdits`: every edit of the lines before notice.Line, in order (a prefix of the
  // result's Edits, valid for the call only).
  std::function<NoticeAnswer(const AreaNotice& notice, std::span<const LineEdit> earlierEdits)>
      OnNotice;
  std::function<void(std::size_t done, std::size_t total)> OnProgress;
  std::size_t ProgressEvery = 4096;
  // Off: no edit is worked out (Edits stays empty), for a reader that wants the points only.
  bool Edits = true;
  // Off: Points stay in line order, for a reader that joins several reads and then sorts
  // once; the order is not stable, so sorting each read's points first would change it.
  bool SortPoints = true;
  // What the lines are read and their normal forms written with.
  SeparatorPair Separators;
};

struct DataAreaResult {
  TRealPointArray Points;           // the accepted points, sorted by X (see SortPoints)
  std::vector<LineEdit> Edits;      // ascending Line, at most one per line
  std::vector<AreaNotice> Notices;  // only without OnNotice: every notice, in line order
  std::size_t NoticeCount = 0;      // the notices the lines gave, passed on or not
  std::size_t LinesRead = 0;        // count, unless aborted
  std::size_t LinesRejected = 0;    // lines read that hold something but give no point
  bool Aborted = false;             // OnNotice answered Abort
};

using AreaLineSource = std::function<AreaLine(std::size_t j)>;

DataAreaResult ReadDataArea(std::size_t count, const AreaLineSource& line,
                            const DataAreaOptions& options = {});

// The same over lines held by the caller (each line faithful).
DataAreaResult ReadDataArea(std::span<const std::string_view> lines,
                            const DataAreaOptions& options = {});

// Whether the accepted point (x, y) may be written as its normal form `normal`: the text
// reads back by ReadDataLine, with `separators`, as exactly (x, y), bit for bit.
// Nothing is shown.
//   (1, 2.1), "   1.0,   2.1"     -> true
//   (1.24, 2.26), "   1.2,   2.3"  -> false
//   (-0, 5), "   0.0,   5.0"      -> false   (reads +0)
//   (a value written "1E300", 5)   -> false   (reads as the not-a-number mark)
bool NormalFormReadsBack(long double x, long double y, std::string_view normal,
                         const SeparatorPair& separators = {});

}  // namespace fit
