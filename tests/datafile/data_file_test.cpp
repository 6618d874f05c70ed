/*
 * Checks the data file reader from bytes to points, weights, header, counts and reasons for
 * rejection. A table of inputs gives the expected outcomes as text; each input is read whole, then
 * again in two chunks at every cut and byte by byte, which must give the same text. Further tests
 * split a text at line ends and join the parts' results, probe the limit on line length, and check
 * layout detection, the preview and weights. The last test fits a line to the points of a
 * reference data set and compares the statistics with certified values. A reader is used in one
 * order throughout: Feed any number of times, Finish once, then the result or layout.
 */
#include "datafile/data_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/extended.h"
#include "core/fit_statistics.h"
#include "text/line_reader.h"
#include "text/round_trip_text.h"

namespace fit {
namespace {

// The whole result as one text, every value by its bits, for exact comparisons and
// readable failures.
std::string Describe(const DataFileResult& r) {
  // Weights are not part of this text, so two results that differ in their weights alone look
  // equal here; the Weights test compares them itself.
  std::ostringstream s;
  // Used and rejected lines need not add up to all lines: "1\t2\n# note\n\n3 4 # inline\n   \n"
  // has 5 lines, 2 used and 0 rejected, because comments and blank lines count as lines and
  // nothing else.
  s << "lines " << r.Lines << " used " << r.LinesUsed << " rejected " << r.LinesRejected;
  if (!r.Fatal.empty()) s << " fatal [" << r.Fatal << "]";
  s << "\nheader";
  // The brackets keep an empty name visible: the unnamed column of row names in R's files shows as
  // "[]".
  for (const std::string& name : r.Header) s << " [" << name << "]";
  for (const TRealPoint& p : r.Points) {
    // An 80-bit value takes at most 27 characters in this form (sign, "0x", 16 digits with a
    // point, an exponent such as p-16445), so two of them with the punctuation stay under 60.
    char text[96];
    // Hexadecimal output loses no bits, so values that differ in the last place give different
    // texts. The leading digit carries four bits of the significand: 1 prints as 0x8p-3 (8/8) and
    // 2.5 as 0xap-2 (10/4).
    std::snprintf(text, sizeof text, "\n(%La, %La)", p.X, p.Y);
    s << text;
  }
  // Rejections come after the points, whatever their order in the input; the line number in front
  // of each reason tells where it belongs.
  for (const RejectedLine& line : r.Rejections) s << "\n" << line.Line << ": " << line.Reason;
  return s.str();
}

// Picks the columns by header name or by number, counted from 1: Columns("3", "1") on "5 6 7"
// gives the point (7, 5).
DataFileOptions Columns(const char* x, const char* y, bool decimalComma = false) {
  DataFileOptions options;
  options.XColumn = x;
  options.YColumn = y;
  // Without the flag the mark keeps its default, which is not the same as DecimalMark::Point: by
  // default "1,5" after a semicolon header reads as 1.5, while with Point it is rejected.
  if (decimalComma) options.Decimal = DecimalMark::Comma;
  return options;
}

// Fixes the decimal mark and leaves the columns and the delimiter at their defaults.
DataFileOptions Decimal(DecimalMark mark) {
  DataFileOptions options;
  options.Decimal = mark;
  return options;
}

// Fixes the delimiter, so that other candidates become ordinary text: with ',' the line "1,5;2 3"
// has the fields "1" and "5;2 3", and the second is not a number.
DataFileOptions Delimiter(char delimiter) {
  DataFileOptions options;
  options.Delimiter = delimiter;
  return options;
}

struct Example {
  const char* name;
  // Held with its length, since some inputs contain NUL bytes. Such rows pass the count
  // explicitly, as a plain literal would end at the first NUL; the count must follow any change to
  // the text. Some literals are split because "\0" followed by the digit 1 would be read as the
  // single escape "\01", and a hexadecimal escape would swallow a hexadecimal digit after it.
  std::string bytes;
  DataFileOptions options;
  std::string want;  // Describe() of the result
};

// Built on the first call and shared by the two tests that walk the table, so both see the same
// inputs.
const std::vector<Example>& Examples() {
  static const std::vector<Example> examples = {
      {"csv with a header",
       "x,y\n0.5,0.071\n1,0.128\n",
       {},
       "lines 3 used 2 rejected 0\nheader [x] [y]\n(0x8p-4, 0x9.16872b020c49ba6p-7)\n"
       "(0x8p-3, 0x8.3126e978d4fdf3bp-6)"},
      {"tabs, comments, blank lines",
       "1\t2\n# note\n\n3 4 # inline\n   \n",
       {},
       "lines 5 used 2 rejected 0\nheader\n(0x8p-3, 0x8p-2)\n(0xcp-2, 0x8p-1)"},
      {"decimal comma", "1;2,5\n3;4,25\n", Columns("1", "2", true),
       "lines 2 used 2 rejected 0\nheader\n(0x8p-3, 0xap-2)\n(0xcp-2, 0x8.8p-1)"},
      {"blanks inside a field belong to it",
       "1,5 2\n",
       {},
       "lines 1 used 0 rejected 1\nheader\n1: '5 2' is not a number"},
      {"columns by name", "t,x,y\n0,1,2\n", Columns("x", "y"),
       "lines 2 used 1 rejected 0\nheader [t] [x] [y]\n(0x8p-3, 0x8p-2)"},
      {"columns by number, swapped", "5 6 7\n", Columns("3", "1"),
       "lines 1 used 1 rejected 0\nheader\n(0xep-1, 0xap-1)"},
      {"one column twice", "5 6\n", Columns("2", "2"),
       "lines 1 used 1 rejected 0\nheader\n(0xcp-1, 0xcp-1)"},
      {"rejections",
       "1 2\nfoo bar\n3\n1 1E300\n4 5 6\n4 5\n",
       {},
       "lines 6 used 2 rejected 4\nheader\n(0x8p-3, 0x8p-2)\n(0x8p-1, 0xap-1)\n"
       "2: 'foo' is not a number\n3: too few fields (1, column 2 needed)\n"
       "4: '1E300' reads as the not-a-number mark\n5: too many fields (3, 2 expected)"},
      {"a column past the fields", "1 2\n3 4\n", Columns("1", "3"),
       "lines 0 used 0 rejected 0 fatal [no column 3 (2 fields)]\nheader"},
      {"a column past the header's", "x,y\n3,4\n", Columns("3", "1"),
       "lines 0 used 0 rejected 0 fatal [no column 3 (the lines have 2 fields: x, y)]\n"
       "header [x] [y]"},
      {"a byte order mark, CRLF, no last LF",
       "\xEF\xBB\xBFx;y\r\n1;2\r\n3;4",
       {},
       "lines 3 used 2 rejected 0\nheader [x] [y]\n(0x8p-3, 0x8p-2)\n(0xcp-2, 0x8p-1)"},
      {"a mark later is a byte of the line",
       "1 2\n\xEF\xBB\xBF"
       "3 4\n",
       {},
       "lines 2 used 1 rejected 1\nheader\n(0x8p-3, 0x8p-2)\n"
       "2: '\xEF\xBB\xBF"
       "3' is not a number"},
      {"a long field is cut in the reason",
       "1 2\n" + std::string(50, '9') + "x 1\n",
       {},
       "lines 2 used 1 rejected 1\nheader\n(0x8p-3, 0x8p-2)\n2: '" + std::string(40, '9') +
           "...' is not a number"},
      {"NUL after points",
       std::string("1 2\n3 4\n\0", 9),
       {},
       "lines 0 used 0 rejected 0 fatal [not a text file]\nheader"},
      {"NUL after an unknown column", std::string("x,y\n1,2\n\0", 9), Columns("z", "y"),
       "lines 0 used 0 rejected 0 fatal [not a text file]\nheader"},
      {"unknown column", "x,y\n1,2\n", Columns("x", "volts"),
       "lines 0 used 0 rejected 0 fatal [no column named 'volts' (the columns: x, y)]\n"
       "header [x] [y]"},
      {"a name without a header", "1,2\n", Columns("x", "2"),
       "lines 0 used 0 rejected 0 fatal [no column named 'x' (no header)]\nheader"},
      {"empty", "", {}, "lines 0 used 0 rejected 0\nheader"},
      // Quotes: "" for a quote; a delimiter, "#" and a line break inside them are text.
      {"quoted names and numbers",
       "\"x, \"\"1\"\"\",\"y # 2\"\n\"4.0\",\"2.0\"\n\"a \"\"b\"\"\",1\n",
       {},
       "lines 3 used 1 rejected 1\nheader [x, \"1\"] [y # 2]\n(0x8p-1, 0x8p-2)\n"
       "3: 'a \"b\"' is not a number"},
      {"a line break in quotes, the line numbers after it",
       "name,x,y\n\"two\r\nlines\",1,2\nbad,3,z\n\"a\",5,6\n", Columns("x", "y"),
       "lines 5 used 2 rejected 1\nheader [name] [x] [y]\n(0x8p-3, 0x8p-2)\n(0xap-1, 0xcp-1)\n"
       "4: 'z' is not a number"},
      {"an open quote runs to the end",
       "x,y\n1,2\n\"3,4\n5,6\n",
       {},
       "lines 4 used 1 rejected 1\nheader [x] [y]\n(0x8p-3, 0x8p-2)\n"
       "3: too few fields (1, column 2 needed)"},
      {"text after a closing quote",
       "x,y\n\"1\"5 , 2\n",
       {},
       "lines 2 used 1 rejected 0\nheader [x] [y]\n(0xfp+0, 0x8p-2)"},
      // Missing values: only the chosen fields decide.
      {"missing values",
       "x,y,z\n2,,1\n3,NA,\n4,5,NA\n5,N/A\n6,#N/A\n7,NaN\n8,nan\n9,null\n10,NULL\n11 , 12 \n",
       {},
       "lines 11 used 2 rejected 8\nheader [x] [y] [z]\n(0x8p-1, 0xap-1)\n(0xbp+0, 0xcp+0)\n"
       "2: column y is empty\n3: column y is NA\n5: column y is N/A\n6: column y is #N/A\n"
       "7: column y is NaN\n8: column y is nan\n9: column y is null\n10: column y is NULL"},
      {"fields past the header's: empty ones pass, a missing value tells first",
       "x,y\n1,2,\n3,4,,\n5,6,7\n2,,7\n",
       {},
       "lines 5 used 2 rejected 2\nheader [x] [y]\n(0x8p-3, 0x8p-2)\n(0xcp-2, 0x8p-1)\n"
       "4: too many fields (3, 2 expected)\n5: column y is empty"},
      // The first line: a header only when no chosen field is a number or a missing value.
      {"a first line that is data and does not read",
       "NA,5\n1,2\n3,4\n",
       {},
       "lines 3 used 2 rejected 1\nheader\n(0x8p-3, 0x8p-2)\n(0xcp-2, 0x8p-1)\n"
       "1: column 1 is NA"},
      {"a first line that overflows",
       "1e5000 1\n1 2\n",
       {},
       "lines 2 used 1 rejected 1\nheader\n(0x8p-3, 0x8p-2)\n1: '1e5000' is not a number"},
      {"names with blanks", "Time (s)\tSignal (V)\n1\t2\n", Columns("Time (s)", "Signal (V)"),
       "lines 2 used 1 rejected 0\nheader [Time (s)] [Signal (V)]\n(0x8p-3, 0x8p-2)"},
      // Row names: an empty first name, or a header one field shorter than the lines.
      {"R's write.csv",
       "\"\",\"speed\",\"dist\"\n\"1\",4,2\n\"2\",4,10\n",
       {},
       "lines 3 used 2 rejected 0\nheader [] [speed] [dist]\n(0x8p-1, 0x8p-2)\n(0x8p-1, 0xap+0)"},
      {"R's write.table",
       "\"speed\" \"dist\"\n\"1\" 4 2\n\"Mazda RX4\" 4 10\n",
       {},
       "lines 3 used 2 rejected 0\nheader [] [speed] [dist]\n(0x8p-1, 0x8p-2)\n(0x8p-1, 0xap+0)"},
      {"row names by number", ",a,b\nr1,1,2\n", Columns("3", "2"),
       "lines 2 used 1 rejected 0\nheader [] [a] [b]\n(0x8p-2, 0x8p-3)"},
      // Delimiters and the decimal mark.
      {"semicolon: the decimal comma",
       "a;b\n1,5;2,5\n",
       {},
       "lines 2 used 1 rejected 0\nheader [a] [b]\n(0xcp-3, 0xap-2)"},
      {"semicolon with points only",
       "a;b\n1.5;2.5\n",
       {},
       "lines 2 used 1 rejected 0\nheader [a] [b]\n(0xcp-3, 0xap-2)"},
      {"tab: the decimal comma",
       "a\tb\n1,5\t2\n",
       {},
       "lines 2 used 1 rejected 0\nheader [a] [b]\n(0xcp-3, 0x8p-2)"},
      {"a bar",
       "a|b\n1.5|2\n3|4\n",
       {},
       "lines 3 used 2 rejected 0\nheader [a] [b]\n(0xcp-3, 0x8p-2)\n(0xcp-2, 0x8p-1)"},
      {"a comma is never the decimal mark beside the comma delimiter",
       "a,b\n\"1,5\",2\n",
       {},
       "lines 2 used 0 rejected 1\nheader [a] [b]\n2: '1,5' is not a number"},
      {"the decimal point said outright", "a;b\n1,5;2\n", Decimal(DecimalMark::Point),
       "lines 2 used 0 rejected 1\nheader [a] [b]\n2: '1,5' is not a number"},
      {"the delimiter said outright", "1,5;2 3\n", Delimiter(','),
       "lines 1 used 0 rejected 1\nheader\n1: '5;2 3' is not a number"},
      {"blank runs",
       "  1.0   2.0\n3\t\t 4\n",
       {},
       "lines 2 used 2 rejected 0\nheader\n(0x8p-3, 0x8p-2)\n(0xcp-2, 0x8p-1)"},
      // Line ends and encodings.
      {"CR, CRLF and LF mixed",
       "1 2\r3 4\r\n5 6\n7 8\r",
       {},
       "lines 4 used 4 rejected 0\nheader\n(0x8p-3, 0x8p-2)\n(0xcp-2, 0x8p-1)\n(0xap-1, 0xcp-1)\n"
       "(0xep-1, 0x8p+0)"},
      {"UTF-16 little-endian",
       std::string("\xFF\xFEx\0\t\0y\0\r\0\n\0"
                   "1\0\t\0"
                   "2\0",
                   18),
       {},
       "lines 2 used 1 rejected 0\nheader [x] [y]\n(0x8p-3, 0x8p-2)"},
      {"UTF-16 big-endian, a name beyond Latin-1",
       std::string("\xFE\xFF\x03\xA9\0,\0y\0\n\0"
                   "1\0,\0"
                   "2",
                   16),
       {},
       "lines 2 used 1 rejected 0\nheader [\xCE\xA9] [y]\n(0x8p-3, 0x8p-2)"},
      {"UTF-16 with a zero unit",
       std::string("\xFF\xFE"
                   "1\0 \0"
                   "2\0\0\0",
                   10),
       {},
       "lines 0 used 0 rejected 0 fatal [not a text file]\nheader"},
  };
  return examples;
}

TEST(DataFile, Examples) {
  // A mismatch does not end the loop, so one run names every row that differs.
  for (const Example& e : Examples())
    EXPECT_EQ(Describe(ReadDataFile(e.bytes, e.options)), e.want) << e.name;
}

// Cut anywhere, in chunks of any size, the stream reads as the whole.
TEST(DataFile, ChunksReadAsTheWhole) {
  for (const Example& e : Examples()) {
    SCOPED_TRACE(e.name);
    // The reference is the whole-input reading, not the row's expected text: this test checks
    // agreement between ways of feeding, and the Examples test checks the outcome itself.
    const std::string whole = Describe(ReadDataFile(e.bytes, e.options));
    // Both ends are included, so the first or the second chunk can be empty. An empty input still
    // gets one round, with two empty chunks.
    for (std::size_t cut = 0; cut <= e.bytes.size(); ++cut) {
      // A reader carries its state from one Feed to the next, so each cut needs a fresh one.
      DataFileReader reader(e.options);
      reader.Feed(std::string_view(e.bytes).substr(0, cut));
      reader.Feed(std::string_view(e.bytes).substr(cut));
      // Until Finish the reader cannot know that a last line without a line end, such as "3;4", is
      // complete.
      reader.Finish();
      // Stops the test at the first bad cut; a single error could otherwise repeat for nearly
      // every position.
      ASSERT_EQ(Describe(reader.Result()), whole) << "cut at " << cut;
    }
    // One byte at a time separates everything that spans bytes at once: the byte order mark, CR
    // from LF, a doubled quote, the halves of a UTF-16 unit.
    DataFileReader bytewise(e.options);
    // The view points at the loop variable, so it holds only during the call: a reader that kept
    // the view instead of the byte would find other data there later.
    for (const char c : e.bytes) bytewise.Feed(std::string_view(&c, 1));
    bytewise.Finish();
    EXPECT_EQ(Describe(bytewise.Result()), whole);
  }
}

// Parts split at line ends, read with the first part's layout and joined, read as the
// whole: points in order, counts, line numbers, the cap on the rejections kept.
TEST(DataFile, PartsJoinAsTheWhole) {
  // The mark, a comment and the header all stand at the very start, so they fall into the first
  // part for every split below.
  std::string text = "\xEF\xBB\xBF# a run\ntime;temp;volts\n";
  for (int i = 0; i < 60; ++i) {
    // For i = 1 this is "1;20,1;3,1", which gives the point (1, 3.1); the temp column is filled
    // but not chosen.
    text += std::to_string(i) + ";20," + std::to_string(i % 7) + ";" + std::to_string(i * 3 % 11) +
            "," + std::to_string(i) + "\n";
    // True for 15 values of i (1, 5, ..., 57), which gives 15 rejected lines spread over the
    // parts.
    if (i % 4 == 1) text += "n/a;1;1\n";
    // True for 5 values of i; each adds two lines that are neither used nor rejected but still
    // move the line numbers after them.
    if (i % 13 == 0) text += "# pause\n\n";
  }
  const DataFileOptions options = Columns("time", "volts", true);
  const DataFileResult whole = ReadDataFile(text, options);
  ASSERT_EQ(whole.LinesUsed, 60u);
  // Makes sure that the text exceeds the cap; with fewer rejections the comparison below would say
  // nothing about how a join keeps to it.
  ASSERT_GT(whole.LinesRejected, kMostReportedRejections);
  for (const std::size_t parts : {2, 3, 7}) {
    std::vector<std::size_t> starts = {0};
    for (std::size_t k = 1; k < parts; ++k) {
      // The first LF at or after the k-th share of the bytes; the next part starts just behind it,
      // so no line is divided. This holds because the text has no quotes: inside quotes an LF
      // would not end a line.
      const std::size_t at = text.find('\n', text.size() * k / parts);
      // Skips a cut that finds no LF or does not move forward, so the starts stay strictly
      // increasing.
      if (at != std::string::npos && at + 1 > starts.back()) starts.push_back(at + 1);
    }
    // The end of the text closes the list, so that part k is the range from starts[k] to starts[k
    // + 1], the last part included.
    starts.push_back(text.size());
    DataFileReader first(options);
    first.Feed(std::string_view(text).substr(0, starts[1]));
    first.Finish();
    // Takes the result out of the reader, whose layout is still needed for all later parts.
    DataFileResult joined = first.TakeResult();
    for (std::size_t k = 1; k + 1 < starts.size(); ++k) {
      // A later part has no header of its own. Without the first part's layout the names "time"
      // and "volts" could not be resolved there, and its first line would be judged as the start
      // of a file.
      DataFileReader next(options, first.Layout());
      next.Feed(std::string_view(text).substr(starts[k], starts[k + 1] - starts[k]));
      next.Finish();
      // The reader of a part is not told how many lines precede it, so the join has to bring its
      // line numbers into line with the whole. Parts must therefore be appended in file order.
      AppendDataFileResult(joined, next.TakeResult());
    }
    EXPECT_EQ(Describe(joined), Describe(whole)) << parts << " parts";
  }
  // A fatal part refuses the whole.
  DataFileResult joined = ReadDataFile("1 2\n", {});
  // The fifth byte is a NUL, which makes this part fatal.
  AppendDataFileResult(joined, ReadDataFile(std::string("3 4\n\0", 5), {}));
  // A good part after the fatal one must not bring points back: the joined result keeps the reason
  // and loses the points of both good parts.
  AppendDataFileResult(joined, ReadDataFile("5 6\n", {}));
  EXPECT_EQ(joined.Fatal, "not a text file");
  EXPECT_TRUE(joined.Points.empty());
}

// A line of 1 MiB is read; one byte more is rejected as it streams past, wherever the
// chunks end, and the lines after it are read.
TEST(DataFile, LongLines) {
  // Exactly kLongestDataLine bytes: two digits with blanks between them, hence the fields 1 and 2.
  std::string longest = "1" + std::string(kLongestDataLine - 2, ' ') + "2";
  // The two small sizes spread the long line over many calls; the last one, 7 bytes above the
  // limit, puts the long line and its LF into the first chunk.
  for (const std::size_t chunk : {std::size_t{4096}, std::size_t{65536}, kLongestDataLine + 7}) {
    for (const bool tooLong : {false, true}) {
      const std::string text = "0 0\n" + longest + (tooLong ? " " : "") + "\n5 6\n" + longest;
      DataFileReader reader({});
      for (std::size_t at = 0; at < text.size(); at += chunk)
        reader.Feed(std::string_view(text).substr(at, chunk));
      reader.Finish();
      const DataFileResult& r = reader.Result();
      EXPECT_EQ(r.Lines, 4u);
      if (tooLong) {
        EXPECT_EQ(r.LinesUsed, 3u);
        ASSERT_EQ(r.Rejections.size(), 1u);
        EXPECT_EQ(r.Rejections[0].Line, 2u);
        EXPECT_EQ(r.Rejections[0].Reason, "line longer than 1048576 bytes");
      } else {
        EXPECT_EQ(r.LinesUsed, 4u);
      }
    }
  }
  // A last line without LF that is too long, fed in pieces, is rejected once.
  DataFileReader reader({});
  reader.Feed("1 2\n");
  // Two pieces reach the limit exactly, which is still allowed, and the third goes past it. Finish
  // then meets a line already known to be too long and must not count it a second time.
  for (int i = 0; i < 3; ++i) reader.Feed(std::string(kLongestDataLine / 2, '7'));
  reader.Finish();
  EXPECT_EQ(Describe(reader.Result()),
            "lines 2 used 1 rejected 1\nheader\n(0x8p-3, 0x8p-2)\n"
            "2: line longer than 1048576 bytes");
}

// Every field is read by the program's own reader: the values are ParseReal's.
TEST(DataFile, FieldsReadAsTheProgramReadsThem) {
  // The second line checks two readings: a decimal that falls between representable values, and
  // "-.", which reads as negative zero.
  const DataFileResult r = ReadDataFile("1E300 0.1E301\n5877666957641366.145 -.\n", {});
  ASSERT_EQ(r.Points.size(), 1u) << Describe(r);
  // Near 5.9e15 an 80-bit value has steps of 2^-11, about 0.000488. The fraction .145 is 296.96
  // steps, so the nearest value has 297 of them, which is .14501953125.
  EXPECT_EQ(r.Points[0].X, 5877666957641366.14501953125L) << "not the nearest value";
  // Negative zero compares equal to 0, so the sign has to be checked separately.
  EXPECT_TRUE(std::signbit(r.Points[0].Y) && r.Points[0].Y == 0);
  ASSERT_EQ(r.Rejections.size(), 1u);
  EXPECT_EQ(r.Rejections[0].Reason, "'1E300' reads as the not-a-number mark");
}

// What an import dialog shows before the file is read: the layout the reader finds, from
// the first bytes alone, and the first lines cut as the reader cuts them.
TEST(DataFile, LayoutAndPreviewForADialog) {
  const struct {
    const char* name;
    std::string start;
    char delimiter;
    bool decimalComma, rowNames;
    // Empty when the input has no header; the expected HasHeader is derived from this.
    std::vector<std::string> header;
    // Positions count from 0 here, unlike the column numbers in the options. With row names the
    // default columns move on by one: in the write.csv row, x and y are fields 1 and 2, since
    // field 0 holds the names.
    std::size_t fields, x, y;
  } rows[] = {
      {"semicolon, decimal comma", "x;y\n1;2,5\n", ';', true, false, {"x", "y"}, 2, 0, 1},
      {"blank runs, no header", "1 2\n3 4\n", kBlankRuns, false, false, {}, 2, 0, 1},
      {"R's write.csv",
       "\"\",\"a\",\"b\",\"c\"\n\"1\",1,2,3\n",
       ',',
       false,
       true,
       {"", "a", "b", "c"},
       4,
       1,
       2},
      {"UTF-16 tab",
       std::string("\xFF\xFEx\0\t\0y\0\n\0"
                   "1\0\t\0"
                   "2\0",
                   16),
       '\t',
       true,
       false,
       {"x", "y"},
       2,
       0,
       1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const DataFileLayout layout = DetectDataFileLayout(row.start, {});
    EXPECT_TRUE(layout.Known);
    EXPECT_EQ(layout.Delimiter, row.delimiter);
    // Tells whether a comma is accepted as the decimal mark, not whether one occurs: the UTF-16
    // tab row has no comma and still expects true.
    EXPECT_EQ(layout.DecimalComma, row.decimalComma);
    EXPECT_EQ(layout.RowNames, row.rowNames);
    EXPECT_EQ(layout.HasHeader, !row.header.empty());
    EXPECT_EQ(layout.Header, row.header);
    EXPECT_EQ(layout.Fields, row.fields);
    EXPECT_EQ(layout.XField, row.x);
    EXPECT_EQ(layout.YField, row.y);
    EXPECT_EQ(layout.ColumnError, "");
    // The reader of the whole input finds the same.
    DataFileReader reader({});
    // The same bytes go through the full reader, so a dialog's layout cannot drift from the one
    // used for reading.
    reader.Feed(row.start);
    reader.Finish();
    EXPECT_EQ(reader.Layout().Delimiter, layout.Delimiter);
    EXPECT_EQ(reader.Layout().Header, layout.Header);
  }

  const std::string text = "time,\"note, text\",y\n1,\"a \"\"b\"\"\",2\n 3 ,,4\n5,c,6\n";
  const DataFileLayout layout = DetectDataFileLayout(text, {});
  // The limit counts data lines and the header is left out, so "5,c,6" is not returned. The fields
  // arrive as the reader sees them: quotes resolved, blanks around 3 removed, the empty field
  // kept.
  EXPECT_EQ(PreviewDataFile(text, layout, 2),
            (std::vector<std::vector<std::string>>{{"1", "a \"b\"", "2"}, {"3", "", "4"}}));
  DataFileOptions named;
  named.XColumn = "y";
  named.YColumn = "notes";
  // The x column "y" exists, so the error names the other one. The list seems to have four names
  // but has three: "note, text" is a single column.
  EXPECT_EQ(DetectDataFileLayout(text, named).ColumnError,
            "no column named 'notes' (the columns: time, note, text, y)");

  // A start of kLayoutSampleBytes or more is a start: its cut last line is left out.
  std::string start = "x\ty\n";
  while (start.size() < kLayoutSampleBytes) start += "1,5\t2\n";
  // Four fields and no LF, unlike the two fields of the lines before. Fields stays 2 only if this
  // unfinished line has no say in the layout.
  start += "3\t4\t5\t6";
  const DataFileLayout cut = DetectDataFileLayout(start, {});
  EXPECT_EQ(cut.Delimiter, '\t');
  EXPECT_TRUE(cut.DecimalComma);
  EXPECT_EQ(cut.Fields, 2u);
}

// The NIST StRD Norris data set: the certified values, to at least 13 significant digits.
// A third column of weights, or of Y's standard errors, each point's beside it; a line
// whose weight is missing, no number, zero or negative, or whose error gives no finite
// weight, gives no point and names why.
TEST(DataFile, Weights) {
  DataFileOptions weights = Columns("x", "y");
  weights.WeightColumn = "w";
  const DataFileResult w =
      ReadDataFile("x y w\n1 2 4\n2 3 0.25\n3 4 0\n4 5 -1\n5 6\n6 7 heavy\n7 8 1e-4940\n", weights);
  EXPECT_EQ(w.LinesUsed, 3u) << Describe(w);
  EXPECT_EQ(w.Weights, (std::vector<long double>{4, 0.25L, 1e-4940L}));
  ASSERT_EQ(w.Points.size(), 3u);
  EXPECT_EQ(w.Points[1].X, 2);
  const std::vector<std::string> reasons = {
      "weight '0' is not positive", "weight '-1' is not positive",
      "too few fields (2, column 3 needed)", "'heavy' is not a number"};
  ASSERT_EQ(w.Rejections.size(), reasons.size()) << Describe(w);
  for (std::size_t i = 0; i < reasons.size(); ++i) {
    // The header and two good lines come first, so the i-th rejection is on line i + 4.
    EXPECT_EQ(w.Rejections[i].Line, i + 4);
    EXPECT_EQ(w.Rejections[i].Reason, reasons[i]);
  }

  DataFileOptions errors = Columns("1", "2");
  errors.WeightColumn = "3";
  // The third column now holds standard errors, and a weight is 1 / error²: 0.5 gives 4, and 4
  // gives 0.0625.
  errors.WeightsAreErrors = true;
  const DataFileResult e = ReadDataFile("1 2 0.5\n2 3 4\n3 4 0\n4 5 1e-4000\n5 6 0.1\n", errors);
  // The comparison is exact and the square of 0.1L is rounded, so the last value is written as the
  // same operations, not as 100.
  EXPECT_EQ(e.Weights, (std::vector<long double>{4, 0.0625L, 1 / (0.1L * 0.1L)}));
  ASSERT_EQ(e.Rejections.size(), 2u) << Describe(e);
  EXPECT_EQ(e.Rejections[0].Reason, "error '0' is not positive");
  // The error 1e-4000 is itself a valid positive number, but its square underflows to zero and the
  // weight would be infinite.
  EXPECT_EQ(e.Rejections[1].Reason, "error '1e-4000' gives no finite weight");

  // Without a weight column nothing is read past the points' columns.
  const DataFileResult plain = ReadDataFile("1 2\n3 4 x\n", Columns("1", "2"));
  EXPECT_EQ(plain.LinesUsed, 2u);
  EXPECT_TRUE(plain.Weights.empty());
  DataFileOptions unknown = Columns("1", "2");
  unknown.WeightColumn = "sigma";
  // An unknown weight column refuses the whole input, just as an unknown x or y column does.
  EXPECT_EQ(ReadDataFile("1 2 3\n", unknown).Fatal, "no column named 'sigma' (no header)");
}

TEST(DataFile, NorrisCertifiedValues) {
  // Binary mode hands the bytes over as they are, line ends included.
  std::ifstream in(FIT_TEST_DATA "/norris.dat", std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  const DataFileResult data = ReadDataFile(bytes.str(), Columns("x", "y"));
  // Also catches a data file that did not open: the text is then empty and no line is used.
  ASSERT_EQ(data.LinesUsed, 36u) << Describe(data);
  // The file has y before x, so choosing by name matters: taking the columns by position would
  // swap the axes and fit a different line.
  EXPECT_EQ(data.Header, (std::vector<std::string>{"y", "x"}));
  const FitStatistics s = ComputeFitStatistics(data.Points);
  ASSERT_TRUE(s.Fitted);
  struct Row {
    const char* name;
    long double got, certified;
  };
  // The differences are relative, so one limit serves values as far apart as 1.002 and 0.00043;
  // the absolute value covers the negative intercept. Each difference is formed in long double and
  // narrowed to double after the division, so the narrowing hides no error.
  for (const Row& row :
       {Row{"B1 (M)", s.M, 1.00211681802045L}, Row{"B0 (B)", s.B, -0.262323073774029L},
        Row{"R squared", s.RSquared, 0.999993745883712L},
        Row{"residual SD", s.S, 0.884796396144373L}, Row{"SD of B1", s.SeM, 0.429796848199937E-03L},
        Row{"SD of B0", s.SeB, 0.232818234301152L}}) {
    // The certified values are given to 15 digits; 13 must agree.
    EXPECT_LT(std::fabs(static_cast<double>((row.got - row.certified) / row.certified)), 5e-14)
        << row.name << ": " << RoundTripText(row.got);
  }
}

}  // namespace
}  // namespace fit
