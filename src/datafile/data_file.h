// Reading a data file as R, pandas, spreadsheets and lab programs write them: CSV, TSV,
// semicolon files with the decimal comma, blank-aligned columns, quoted fields, comments,
// a header line and a row-name column, with the same result in every locale. A plain
// function over bytes (no Qt, no locale); the batch mode and every file the window opens
// use it. Typed text keeps the data area's own rules (text/data_line.h).
//
// Encoding: UTF-8, with or without a byte order mark, or UTF-16 (either byte order) with
// its byte order mark, which is read as the same text in UTF-8.
//
// Lines: LF, CRLF and CR each end a line, mixed in one file. "#" outside quotes starts a
// comment to the end of the line (a field that is exactly "#N/A" is a field). A line with
// no field (blank or a comment only) is skipped; every line counts for the line numbers.
//
// Fields: split at one delimiter, ',' ';' TAB or '|', found from the first lines of the
// input (DetectDataFileLayout), or by DataFileOptions::Delimiter; when none of them cuts the
// first lines into the same number of fields, at runs of blanks and tabs (kBlankRuns).
// With a delimiter, an empty field is a missing value, blanks (and tabs, when TAB is not
// the delimiter) around a value are ignored and blanks inside a field belong to it. A field
// may be quoted as RFC 4180 has it: "..." with "" for a quote; the delimiter, "#" and line
// breaks inside the quotes are text (a line break in a quoted field does not end the line).
//
// The decimal mark: with ';' or TAB as the delimiter a comma in a number is the decimal
// mark (as R's read.csv2 reads), unless the first lines hold numbers with a point and none
// with a comma; with ',', '|' or blank runs it is the point. DataFileOptions::Decimal says
// it outright. Each field is read by the program's exact reader (ParseRealWithPoint,
// text/parse_real.h); no thousands separator is removed.
//
// The header: the first line with fields is a header when none of its chosen fields (the
// X and Y columns) reads as a number, looks like one ("1e5000") or is a missing-value word;
// its fields, unquoted, are the column names. With columns named in the options, it is the
// header when none of its fields is a number. A header whose first name is empty (pandas'
// index, R's write.csv) or that is one field shorter than most lines after it (R's
// write.table row names) has a row-name column: field 1, which the default columns skip
// (they are then fields 2 and 3). Column numbers count every field, the row-name column
// included; the shorter header is given an empty first name, so Header[i] always names
// field i+1.
//
// Every other line with fields either gives one point (counted in LinesUsed) or is
// rejected (LinesRejected) with one of the reasons, by the chosen fields alone:
//   "column Ozone is NA"       (empty: "column Ozone is empty"; the missing-value words are
//                               NA N/A #N/A NaN nan null NULL; the column's name, or its
//                               number when there is no header)
//   "too few fields (1, column 2 needed)"
//   "too many fields (4, 3 expected)"   (more than the header has, or without a header the
//                               first lines; extra empty fields, a trailing delimiter, pass)
//   "'1,5' is not a number"   (the field escaped by TerminalText, cut at 40 bytes)
//   "'1E300' reads as the not-a-number mark"   (NotANumberMark, text/line_reader.h)
//   "line longer than 1048576 bytes"   (the line streams past, never held whole)
//   "weight '0' is not positive"       (with a WeightColumn, likewise a negative one)
//   "error '-1' is not positive"       (with WeightsAreErrors)
//   "error '1e-3000' gives no finite weight"   (1/s² past the extended range)
// A first line that is data but does not read is rejected the same way, never taken as a
// header. Only the first kMostReportedRejections rejections are kept with their 1-based
// line numbers (of the line where a field's quoted line breaks start); all are counted.
//
// A NUL byte (in UTF-16 a zero code unit) anywhere refuses the whole input at once: Fatal
// = "not a text file", and nothing else is kept, whatever else was wrong. A column that is
// not there gives Fatal once the first lines have been read, naming the columns there are;
// the rest is then only searched for a NUL byte:
//   "no column named 'z' (the columns: speed, dist)"    "no column named 'z' (no header)"
//   "no column 3 (the lines have 2 fields: speed, dist)"    "no column 3 (2 fields)"
//
//   "x,y\n0.5,0.071\n1,0.128\n"          -> Header {"x","y"}, points (0.5,0.071) (1,0.128)
//   "1\t2\n# note\n\n3\t4 # inline\n"    -> points (1,2) (3,4); LinesUsed 2
//   "1;2,5\n3;4\n"                       -> points (1,2.5) (3,4): ';', the decimal comma
//   "\"\",\"speed\",\"dist\"\n\"1\",4,2\n" -> Header {"","speed","dist"}, point (4,2)
//   "t,x,y\n0,1,2\n" with X "x", Y "y"   -> point (1,2)
//   "x,y\n2,\n3,NA\n4,5\n"               -> point (4,5); rejected lines 2 ("column y is
//                                           empty") and 3 ("column y is NA")
//   "1 2\nfoo bar\n3\n"                  -> point (1,2); rejected lines 2 ("'foo' is not
//                                           a number") and 3 ("too few fields ...")
//   "1 2\n\0"                            -> Fatal "not a text file"
//   "1 2 4\n3 4 0\n" with WeightColumn "3" -> point (1,2) weight 4; line 2 rejected
//                                           ("weight '0' is not positive")
//   "1 2 0.5\n" with WeightColumn "3" and WeightsAreErrors -> point (1,2) weight 4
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
// The delimiter value for fields at runs of blanks and tabs.
inline constexpr char kBlankRuns = ' ';
// The layout is found from the first this many bytes of the text (or all of a shorter
// input); when they hold fewer than two whole lines with fields, from up to 32 times more.
inline constexpr std::size_t kLayoutSampleBytes = std::size_t{1} << 16;

enum class DecimalMark { Detect, Point, Comma };

struct DataFileOptions {
  // ',' ';' '\t' '|', or kBlankRuns; 0: found from the first lines.
  char Delimiter = 0;
  DecimalMark Decimal = DecimalMark::Detect;
  // The columns of X and Y: a 1-based number counting every field ("3") or a header name
  // ("Time (s)"); empty: the first two columns after a row-name column.
  std::string XColumn;
  std::string YColumn;
  // The column of the weights, as the others (a name makes the first line a header as
  // theirs do); empty: every point weighs 1.
  std::string WeightColumn;
  bool WeightsAreErrors = false;  // the column holds Y's standard error s: w = 1/s²
};

enum class TextEncoding { Utf8, Utf16LittleEndian, Utf16BigEndian };

// How the input is laid out: found from its first lines, what a reader of a later part of
// the same input, and a dialog that lets the user choose the columns, need to know.
struct DataFileLayout {
  bool Known = false;  // false: the first lines are still to come
  TextEncoding Encoding = TextEncoding::Utf8;
  char Delimiter = kBlankRuns;  // ',' ';' '\t' '|' or kBlankRuns
  bool DecimalComma = false;
  bool HasHeader = false;
  // The names of the fields, unquoted (Header[i] names field i+1); empty without a header.
  std::vector<std::string> Header;
  bool RowNames = false;   // field 1 holds row names
  std::size_t Fields = 0;  // fields a line has: the header's, else most of the first lines'
  std::size_t XField = 0, YField = 1;  // 0-based
  bool Weighted = false;               // WField is read
  std::size_t WField = 0;
  // Non-empty: the columns asked for are not there; the text of the reader's Fatal.
  std::string ColumnError;
};

// The layout of an input from its first bytes (kLayoutSampleBytes of them, or the whole
// input when shorter; a last line without line end counts only then), with the delimiter,
// the decimal mark and the columns of `options` where they say them.
//   DetectDataFileLayout("x;y\n1;2,5\n", {})  -> Delimiter ';', DecimalComma, Header {x, y}
//   DetectDataFileLayout("1 2\n3 4\n", {})    -> Delimiter kBlankRuns, no header, Fields 2
DataFileLayout DetectDataFileLayout(std::string_view start, const DataFileOptions& options);

// The first `lines` lines with fields after the header, cut into fields by `layout` as the
// reader cuts them (unquoted, blanks around them dropped), for a preview.
//   PreviewDataFile("x,y\n1,\"2\"\n3,4\n", layout, 1) -> {{"1", "2"}}
std::vector<std::vector<std::string>> PreviewDataFile(std::string_view start,
                                                      const DataFileLayout& layout,
                                                      std::size_t lines);

struct RejectedLine {
  std::uint64_t Line = 0;  // 1-based, counting every line of the input
  std::string Reason;      // one of the reasons above, safe to print on a terminal
};

struct DataFileResult {
  TRealPointArray Points;                // in file order
  std::vector<long double> Weights;      // with a WeightColumn: each point's, else empty
  std::vector<std::string> Header;       // the header's names (layout's Header); empty: none
  std::uint64_t Lines = 0;               // lines seen (the last one without line end included)
  std::uint64_t LinesUsed = 0;           // lines that gave a point: Points.size()
  std::uint64_t LinesRejected = 0;       // lines with fields that gave none
  std::vector<RejectedLine> Rejections;  // the first kMostReportedRejections of them
  std::string Fatal;                     // empty, "not a text file" or a column's error
};

// Where a reader's points go instead of into DataFileResult::Points: one call per point, in
// file order, as each line is read. The batch mode's sums and the parallel reader's array
// are sinks; the sink outlives the reader's use of it.
class PointSink {
 public:
  virtual void Add(const TRealPoint& point) = 0;
  // With a WeightColumn, in place of Add: the point and its weight (positive, finite).
  virtual void AddWeighted(const TRealPoint& point, long double weight) = 0;
  // Forgets every point added: a reading that starts again from the first byte.
  virtual void Clear() = 0;

 protected:
  ~PointSink() = default;
};

// The reader as a stream: bytes in any chunks, lines cut anywhere.
class DataFileReader {
 public:
  // A reader of the whole input from its first byte: the encoding, the delimiter, the
  // decimal mark and the header are found from the first kLayoutSampleBytes, which are
  // held until then.
  explicit DataFileReader(DataFileOptions options);
  // A reader with a layout found before (DetectDataFileLayout, or Layout() of a reader of
  // the same input). fromStart: of the whole input, whose byte order mark and header line
  // are skipped; else of a later part that starts at a line start outside quotes: line
  // numbers count from 1 in the part (AppendDataFileResult moves them).
  DataFileReader(DataFileOptions options, const DataFileLayout& layout, bool fromStart = false);

  // After another fatal error the bytes are only looked at for a NUL byte.
  void Feed(std::string_view bytes);
  void Finish();  // the end of the input: a last line without line end
  // The points go to `sink` instead of into Result().Points (still counted in LinesUsed),
  // and their weights with them instead of into Result().Weights; null: kept in Result()
  // again.
  void SendPointsTo(PointSink* sink) { sink_ = sink; }
  bool Failed() const { return !result_.Fatal.empty(); }
  // True when no byte still to come can change the result: the input is not text.
  bool Refused() const { return result_.Fatal == kNotATextFile; }
  // True when the bytes fed so far end inside a line: for bytes that end with LF, inside
  // the quotes of a field, so that the next part does not start at a line start.
  bool MidLine() const { return !pending_.empty() || tooLong_; }
  // True while the header line of a layout that has one is still to come: a reader of a
  // later part may start only after it.
  bool HeaderPending() const { return headerToSkip_; }
  const DataFileLayout& Layout() const { return layout_; }
  const DataFileResult& Result() const { return result_; }
  DataFileResult TakeResult() { return std::move(result_); }

 private:
  void FeedText(std::string_view text);
  void DetectFromSample(bool whole);
  void FeedRecords(std::string_view text);
  const char* PastLineEnd(const char* at, const char* end);
  void TakePending();
  bool Line(const char* p, const char* end, bool last, const char*& at);
  // Rejects the line for its chosen field `index`, which gave no value, with the reason.
  [[gnu::cold]] void RejectField(std::uint64_t line, std::string_view field, std::size_t index);
  // The weight in `field` checked and the point taken with it, or the line rejected.
  void TakeWeighted(std::uint64_t line, const TRealPoint& point, std::string_view field);
  template <class Reason>
  void Reject(std::uint64_t line, Reason&& reason);
  void Refuse();

  DataFileOptions options_;
  DataFileLayout layout_;
  DataFileResult result_;
  std::string head_;     // the first bytes, until the byte order mark is known
  bool atStart_ = true;  // the byte order mark may still come
  std::string sample_;   // the text held until the layout is known
  std::size_t nextTry_ = kLayoutSampleBytes;
  std::string utf16Odd_;        // a UTF-16 code unit or surrogate pair cut by a chunk's end
  std::string decoded_;         // a UTF-16 chunk as UTF-8
  std::string pending_;         // a line cut by the end of a chunk
  std::uint32_t cutState_ = 0;  // the line cutter's state at the end of pending_
  bool tooLong_ = false;        // the current line passed kLongestDataLine: skip to its end
  std::uint64_t tooLongBreaks_ = 0;
  bool afterCr_ = false;       // the last byte was a CR that ended a line: an LF now is its
  bool headerToSkip_ = false;  // the header line is still to come
  std::string scratch_, xText_, yText_, wText_;
  PointSink* sink_ = nullptr;
};

// The whole input at once.
DataFileResult ReadDataFile(std::string_view bytes, const DataFileOptions& options);

// Joins the result of the next part of the same input (read with the first part's layout)
// onto `into`: points (and weights) appended in order, counts added, the next part's line numbers
// moved by into.Lines, the rejections kept up to kMostReportedRejections; a Fatal replaces
// everything else, the first one kept unless a later part is not text, as in one reader.
void AppendDataFileResult(DataFileResult& into, DataFileResult&& next);

}  // namespace fit
