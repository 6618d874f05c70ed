// Reading a data file as labs and spreadsheets write them: CSV, TSV, blank-separated
// columns, comments and a header line, with the same result in every locale. A plain
// function over bytes (no Qt, no locale); the batch mode and every file the window opens
// use it. Typed and pasted text keeps the data area's own rules (text/data_line.h).
//
// A line ends at LF; a CR before it is dropped. A UTF-8 byte order mark at the very start
// is skipped. "#" starts a comment to the end of the line. Fields are separated by any
// run of blanks, tabs, commas and semicolons, or with DecimalComma by blanks, tabs and
// semicolons only, the comma then being the decimal separator. Each field is read by the
// program's exact reader (ParseRealWithPoint, text/parse_real.h) with "." (or ","); no
// thousands separator is removed. A line with no field (blank or comment only) is skipped
// and not counted. The first line with fields is a header when not all of its fields read
// as numbers: it gives no point and its fields are kept as the column names.
//
// Every other line with fields either gives one point (counted in LinesUsed) or is
// rejected (LinesRejected) with one of the reasons:
//   "too few fields (1, column 2 needed)"
//   "'1,5' is not a number"            (the field escaped by TerminalText, cut at 40 bytes)
//   "'1E300' reads as the not-a-number mark"   (NotANumberMark, text/line_reader.h)
//   "line longer than 1048576 bytes"   (the line streams past, never held whole)
// Only the first kMostReportedRejections rejections are kept with their 1-based line
// numbers; all are counted.
//
// A NUL byte anywhere refuses the whole input at once: Fatal = "not a text file", and
// nothing else is kept (no point, no count), whatever else was wrong. A column named that
// the header lacks, or named with no header, gives Fatal = "no column named 'z'" once the
// first line with fields has been read; the rest is then only searched for a NUL byte.
//
//   "x,y\n0.5,0.071\n1,0.128\n"          -> Header {"x","y"}, points (0.5,0.071) (1,0.128)
//   "1\t2\n# note\n\n3 4 # inline\n"     -> points (1,2) (3,4); LinesUsed 2
//   "1;2,5\n" with DecimalComma          -> point (1,2.5)
//   "t,x,y\n0,1,2\n" with X "x", Y "y"   -> point (1,2)
//   "1 2\nfoo bar\n3\n"                  -> point (1,2); rejected lines 2 ("'foo' is not
//                                           a number") and 3 ("too few fields ...")
//   "1 2\n\0"                            -> Fatal "not a text file"
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/points.h"

namespace fit {

inline constexpr std::size_t kMostReportedRejections = 10;
inline constexpr const char* kNotATextFile = "not a text file";
inline constexpr std::size_t kLongestDataLine = std::size_t{1} << 20;  // bytes, without LF

struct DataFileOptions {
  bool DecimalComma = false;
  // The columns of X and Y: a 1-based number ("3") or a header name ("time").
  std::string XColumn = "1";
  std::string YColumn = "2";
};

struct RejectedLine {
  std::uint64_t Line = 0;  // 1-based, counting every line of the input
  std::string Reason;      // one of the reasons above, safe to print on a terminal
};

struct DataFileResult {
  TRealPointArray Points;                // in file order
  std::vector<std::string> Header;       // the header's fields as written; empty: no header
  std::uint64_t Lines = 0;               // lines seen (the last one without LF included)
  std::uint64_t LinesUsed = 0;           // lines that gave a point: Points.size()
  std::uint64_t LinesRejected = 0;       // lines with fields that gave none
  std::vector<RejectedLine> Rejections;  // the first kMostReportedRejections of them
  std::string Fatal;                     // empty, "not a text file" or "no column named '...'"
};

// Where the columns are, once the first line with fields has been read: what a reader of
// a later part of the same file needs to know of its start.
struct DataFileLayout {
  bool Known = false;  // false: the first line with fields is still to come
  bool DecimalComma = false;
  std::size_t XField = 0, YField = 1;  // 0-based
};

// Where a reader's points go instead of into DataFileResult::Points: one call per point, in
// file order, as each line is read. The batch mode's sums and the parallel reader's array
// are sinks; the sink outlives the reader's use of it.
class PointSink {
 public:
  virtual void Add(const TRealPoint& point) = 0;

 protected:
  ~PointSink() = default;
};

// The reader as a stream: bytes in any chunks, lines cut anywhere.
class DataFileReader {
 public:
  // A reader of the whole input from its first byte (the byte order mark and the header
  // are looked for).
  explicit DataFileReader(DataFileOptions options);
  // A reader of a later part of the input that starts at a line start, after `layout` was
  // found: no byte order mark, no header; line numbers count from 1 in the part
  // (AppendDataFileResult moves them).
  DataFileReader(DataFileOptions options, const DataFileLayout& layout);

  // After another fatal error the bytes are only looked at for a NUL byte.
  void Feed(std::string_view bytes);
  void Finish();  // the end of the input: a last line without LF
  // The points go to `sink` instead of into Result().Points (still counted in LinesUsed);
  // null: kept in Result().Points again.
  void SendPointsTo(PointSink* sink) { sink_ = sink; }
  bool Failed() const { return !result_.Fatal.empty(); }
  // True when no byte still to come can change the result: the input is not text.
  bool Refused() const { return result_.Fatal == kNotATextFile; }
  const DataFileLayout& Layout() const { return layout_; }
  const DataFileResult& Result() const { return result_; }
  DataFileResult TakeResult() { return std::move(result_); }

 private:
  void FeedLines(std::string_view bytes);
  void Line(std::string_view line);
  bool FindLayout(std::string_view line);
  template <class Reason>
  void Reject(Reason&& reason);

  DataFileOptions options_;
  DataFileLayout layout_;
  DataFileResult result_;
  std::string pending_;   // a line cut by the end of a chunk
  bool atStart_ = true;   // the byte order mark may still come
  bool tooLong_ = false;  // the current line passed kLongestDataLine: skip to LF
  PointSink* sink_ = nullptr;
};

// The whole input at once.
DataFileResult ReadDataFile(std::string_view bytes, const DataFileOptions& options);

// Joins the result of the next part of the same input (read with the first part's layout)
// onto `into`: points appended in order, counts added, the next part's line numbers moved
// by into.Lines, the rejections kept up to kMostReportedRejections; a Fatal replaces
// everything else, the first one kept unless a later part is not text, as in one reader.
void AppendDataFileResult(DataFileResult& into, DataFileResult&& next);

}  // namespace fit
