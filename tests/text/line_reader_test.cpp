#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "support/text_test_support.h"
#include "text/line_reader.h"

namespace fit {
namespace {

using testing::Hex;
using LineReaderTest = testing::TextTest;

constexpr long double kUntouched = -777.0L;

std::string Notice(const std::string& token, int position, const std::string& line) {
  return "The string " + token + " in position " + std::to_string(position) + " of line " + line +
         " is not a valid number, line will be ignored";
}

struct Read {
  int from;
  int result;
  long double value;  // kUntouched when the call leaves it alone
};

// One line read call by call; a -1 result expects NotANumberMark and the notice.
struct Row {
  std::string line;
  std::vector<Read> reads;
  std::string notice;  // of the last read, when it is -1
};

void RunRows(const std::vector<Row>& rows, const SeparatorPair& separators = {}) {
  for (const Row& row : rows) {
    std::vector<std::string> notices;
    for (const Read& read : row.reads) {
      long double value = kUntouched;
      const NumberRead result = GetNextNumber(row.line, read.from, value, separators);
      EXPECT_EQ(result.Position, read.result) << '"' << row.line << "\" from " << read.from;
      EXPECT_EQ(result.Notice.empty(), read.result != -1) << '"' << row.line << '"';
      if (!result.Notice.empty()) notices.push_back(result.Notice);
      const long double expected = read.result == -1 ? NotANumberMark : read.value;
      EXPECT_EQ(Hex(value), Hex(expected)) << '"' << row.line << "\" from " << read.from;
    }
    if (row.notice.empty())
      EXPECT_TRUE(notices.empty()) << '"' << row.line << '"';
    else
      EXPECT_EQ(notices, std::vector<std::string>{row.notice}) << '"' << row.line << '"';
  }
}

TEST_F(LineReaderTest, NotANumberMarkBits) {
  EXPECT_EQ(Hex(NotANumberMark), "43E3:BF21E44003ACDD2C");
  EXPECT_LT(NotANumberMark, 1E300L);
}

// Lines where no separator is removed and each read starts at a non-blank: positions as
// the plain count in the edited text gives them.
TEST_F(LineReaderTest, Lines) {
  RunRows({
      {"3 4 5", {{1, 3, 3.0L}, {3, 5, 4.0L}, {5, 7, 5.0L}, {7, 0, kUntouched}}, ""},
      {"", {{1, 0, kUntouched}}, ""},
      {"    ", {{1, 0, kUntouched}}, ""},
      {" \t\x01\x1F ", {{1, 0, kUntouched}}, ""},  // blanks and control characters only
      {"5", {{1, 3, 5.0L}, {3, 0, kUntouched}, {99, 0, kUntouched}}, ""},
      {"-2.5 7e1\t", {{1, 6, -2.5L}, {6, 10, 70.0L}}, ""},  // the trailing tab is trimmed
      {"abc 5", {{1, -1, 0}}, Notice("abc", 5, "abc 5")},
      {"1\t2", {{1, -1, 0}}, Notice("1\t2", 5, "1\t2")},  // the tab is no separator
      {"7 x", {{1, 3, 7.0L}, {3, -1, 0}}, Notice("x", 5, "7 x")},
      {"1E300", {{1, -1, 0}}, Notice("1E300", 7, "1E300")},
      {"1e300 1", {{1, -1, 0}}, Notice("1e300", 7, "1e300 1")},
      {"10E299", {{1, -1, 0}}, Notice("10E299", 8, "10E299")},
      {"0.1E301", {{1, -1, 0}}, Notice("0.1E301", 9, "0.1E301")},
      {"1E+300", {{1, -1, 0}}, Notice("1E+300", 8, "1E+300")},
      {"1.00000000000000000000E300", {{1, 28, 1.00000000000000000000E300L}}, ""},
  });
}

// The position returned is the one just after the blank that ends the token, in the line as
// passed in, counting the bytes the trim skipped and every separator removed.
TEST_F(LineReaderTest, NextPositionCountsSkippedBlanksAndRemovedSeparators) {
  RunRows({
      // Two separators inside the first number: (1234567, 8), not (1234567, 7).
      {"1,234,567 8", {{1, 11, 1234567.0L}, {11, 13, 8.0L}}, ""},
      // The separator before the blanks is counted too; the second read is unchanged.
      {"1.0,   2.1", {{1, 6, 1.0L}, {6, 12, 2.1L}}, ""},
      {"1,0,2,0 3", {{1, 9, 1020.0L}, {9, 11, 3.0L}}, ""},
      // Leading blanks and control characters the trim skipped: the normal form as
      // written, untrimmed.
      {"   1.0,   2.1", {{1, 9, 1.0L}, {9, 15, 2.1L}}, ""},
      {"   12 34", {{1, 7, 12.0L}, {7, 10, 34.0L}}, ""},
      {"  5", {{1, 5, 5.0L}}, ""},
      {"\t 12", {{1, 6, 12.0L}}, ""},
      {"1 ,5", {{1, 3, 1.0L}, {3, 6, 5.0L}}, ""},
      // A bad token is reported with the position after its blank in the line.
      {"  abc 5", {{1, -1, 0}}, Notice("abc", 7, "  abc 5")},
      {"1,2,x 5", {{1, -1, 0}}, Notice("12x", 7, "1,2,x 5")},
      // The lone separator: removed, the empty token is reported.
      {",", {{1, -1, 0}}, Notice("", 3, ",")},
      {"5 ,", {{1, 3, 5.0L}, {3, -1, 0}}, Notice("", 5, "5 ,")},
  });
}

// A thousands separator that is the blank, or the decimal separator, removes nothing:
// otherwise "12 34" gives the token 123 and every decimal comma is stripped.
TEST_F(LineReaderTest, BlankOrDecimalThousandsSeparatorRemovesNothing) {
  RunRows(
      {{"12 34", {{1, 4, 12.0L}, {4, 7, 34.0L}}, ""}, {"1.5 2", {{1, 5, 1.5L}, {5, 7, 2.0L}}, ""}},
      {".", " "});
  RunRows({{"1,5 2,25", {{1, 5, 1.5L}, {5, 10, 2.25L}}, ""},
           {"1,234", {{1, 7, 1.234L}}, ""},
           {"1.5", {{1, -1, 0}}, Notice("1.5", 5, "1.5")}},
          {",", ","});
  // The comma locale with its own thousands separator still removes it.
  RunRows({{"1.234,5 6", {{1, 9, 1234.5L}, {9, 11, 6.0L}}, ""}}, {",", "."});
}

TEST_F(LineReaderTest, MultiByteThousandsSeparator) {
  const SeparatorPair narrowSpace{",", "\xE2\x80\xAF"};  // U+202F, three bytes
  RunRows({{"1\xE2\x80\xAF"
            "234,5 7",
            {{1, 11, 1234.5L}, {11, 13, 7.0L}},
            ""},
           // A lone first byte is no separator and stays in the token.
           {"1\xE2"
            "2",
            {{1, -1, 0}},
            Notice("1\xE2"
                   "2",
                   5,
                   "1\xE2"
                   "2")}},
          narrowSpace);
}

TEST_F(LineReaderTest, PositionsCountFromOne) {
  long double value = kUntouched;
  EXPECT_THROW_MSG(GetNextNumber("1", 0, value), std::invalid_argument,
                   "GetNextNumber: positions count from 1");
  EXPECT_EQ(value, kUntouched);
}

}  // namespace
}  // namespace fit
