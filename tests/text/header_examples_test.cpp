// The worked examples written in the headers of src/text, run as they stand there.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

#include "text/data_line.h"
#include "text/decimal_record.h"
#include "text/exact_decimal.h"
#include "text/format_text.h"
#include "text/line_reader.h"
#include "text/normal_form.h"
#include "text/parse_real.h"
#include "text/power_of_ten.h"
#include "text/round_trip_text.h"
#include "text/separators.h"
#include "text_test_support.h"

namespace fit {
namespace {

using namespace std::string_view_literals;
using testing::Hex;
using HeaderExamples = testing::TextTest;

constexpr long double kInf = std::numeric_limits<long double>::infinity();
constexpr long double kNaN = std::numeric_limits<long double>::quiet_NaN();

TEST_F(HeaderExamples, ExactDecimal) {
  long double v = 1.0L;
  ExactDecimal(false, 5, 0, v);
  EXPECT_EQ(ExtendedBits::Of(v), ExtendedBits::Of(5.0L));
  ExactDecimal(true, 0, -3, v);
  EXPECT_EQ(ExtendedBits::Of(v), ExtendedBits::Of(-0.0L));
  ExactDecimal(false, 1, -1, v);
  EXPECT_EQ(ExtendedBits::Of(v), (ExtendedBits{false, 0x3FFB, 0xCCCCCCCCCCCCCCCDULL}));
  ExactDecimal(false, 123456, -3, v);
  EXPECT_EQ(ExtendedBits::Of(v), ExtendedBits::Of(123.456L));
  const auto read = [](std::string_view text) {
    long double value = -1;
    const char* stop = ReadShortDecimal(text.data(), text.data() + text.size(), '.', value);
    return std::pair{stop == nullptr ? -1 : static_cast<int>(stop - text.data()), value};
  };
  EXPECT_EQ(read("-123.456"), std::pair(8, -123.456L));
  EXPECT_EQ(read("12.5 x"), std::pair(4, 12.5L));
  EXPECT_EQ(Hex(read("-.").second), Hex(-0.0L));
  for (std::string_view no :
       {""sv, "+"sv, "x"sv, "1e5"sv, "1,5"sv, " 5"sv, "12345678901234567890"sv})
    EXPECT_EQ(read(no), std::pair(-1, -1.0L)) << no;
  EXPECT_EQ(read("1234567890123456789"), std::pair(19, 1234567890123456789.0L));
  const auto readTrailing = [](std::string_view text) {
    long double value = -1;
    const char* stop = ReadShortDecimal(text.data(), text.data() + text.size(), '.', value, ",");
    return std::pair{stop == nullptr ? -1 : static_cast<int>(stop - text.data()), value};
  };
  EXPECT_EQ(readTrailing("1.0,   2.1"), std::pair(4, 1.0L));
  EXPECT_EQ(readTrailing("1.0,,"), std::pair(5, 1.0L));
  for (std::string_view no : {"1,5"sv, "1,x"sv, ",1"sv})
    EXPECT_EQ(readTrailing(no), std::pair(-1, -1.0L)) << no;

  const auto bytes = [](SeparatorPair pair) {
    SetSeparators(std::move(pair));
    return std::pair{SeparatorBytes().DecimalFirst, SeparatorBytes().Plain};
  };
  EXPECT_EQ(bytes({".", ","}), std::pair('.', true));
  EXPECT_EQ(bytes({",", "."}), std::pair(',', true));
  EXPECT_EQ(bytes({"e", ","}), std::pair('e', true));
  EXPECT_EQ(bytes({"-", ","}), std::pair('-', true));
  EXPECT_EQ(bytes({"\u066B", "."}), std::pair('\xD9', false));
  EXPECT_EQ(bytes({" ", ","}), std::pair(' ', false));
  EXPECT_EQ(bytes({".", "1"}).second, false);
  EXPECT_EQ(bytes({".", "-"}).second, false);
  const auto removed = [](SeparatorPair pair) {
    SetSeparators(std::move(pair));
    return std::string(SeparatorBytes().RemovedThousands());
  };
  EXPECT_EQ(removed({".", ","}), ",");
  EXPECT_EQ(removed({",", "."}), ".");
  EXPECT_EQ(removed({",", ","}), "");
  EXPECT_EQ(removed({".", " "}), "");
  EXPECT_EQ(removed({".", "\u202F"}), "\u202F");
}

TEST_F(HeaderExamples, Separators) {
  SetSeparators({",", "."});
  EXPECT_EQ(Separators().Decimal, ",");
  EXPECT_NO_THROW(SetSeparators({"\u066B", ","}));
  EXPECT_THROW(SetSeparators({"", ","}), std::invalid_argument);
  EXPECT_TRUE(IsOneUtf8Character(","));
  EXPECT_TRUE(IsOneUtf8Character("\xE2\x80\xAF"));
  EXPECT_FALSE(IsOneUtf8Character(""));
  EXPECT_FALSE(IsOneUtf8Character("ab"));
  EXPECT_FALSE(IsOneUtf8Character("\xC0\xAE"));
  // LoadSeparators under LC_ALL=C is in separators_test.cpp, with the environment restored.
}

TEST_F(HeaderExamples, PowerOfTen) {
  EXPECT_EQ(ScaleByPowerOfTen(1.5L, 2), 150.0L);
  EXPECT_EQ(ScaleByPowerOfTen(123456.0L, -3), 123.456L);
  EXPECT_EQ(Hex(ScaleByPowerOfTen(1.0L, 300)), "43E3:BF21E44003ACDD2C");
  EXPECT_EQ(ScaleByPowerOfTen(1.0L, 5120), kInf);
  EXPECT_EQ(Hex(ScaleByPowerOfTen(1.0L, -5120)), Hex(0.0L));
  EXPECT_EQ(Hex(ScaleByPowerOfTen(-0.0L, 0)), Hex(-0.0L));
}

TEST_F(HeaderExamples, ParseReal) {
  const struct {
    std::string_view text;
    long double value;
  } valid[] = {
      {" 5 ", 5.0L},
      {"5.", 5.0L},
      {".5", 0.5L},
      {"1e5", 100000.0L},
      {"1E", 1.0L},
      {"1E+", 1.0L},
      {".", 0.0L},
      {"+.", 0.0L},
      {"-.", -0.0L},
      {"-0", -0.0L},
      {"1E-4999", 0.0L},
      {"1E0500", ScaleByPowerOfTen(1.0L, 500)},
      {"7\0x"sv, 7.0L},
      {"1E300", NotANumberMark},
      {"10E299", NotANumberMark},
      {"0.1E301", NotANumberMark},
      {"5877666957641366.145", 5877666957641366.14501953125L},
  };
  for (const auto& row : valid) {
    long double value = 0;
    EXPECT_TRUE(ParseReal(row.text, value)) << row.text;
    EXPECT_EQ(Hex(value), Hex(row.value)) << row.text;
  }
  long double value = 0;
  EXPECT_TRUE(ParseReal("1.00000000000000000000E300", value));
  EXPECT_NE(Hex(value), Hex(NotANumberMark));
  for (const char* text : {"", "   ", "+", "-", "E5", "\t5", "1 2", "- 5", "1E 5", "+-5", "1.5.2",
                           "1E3.5", "1,5", "1E5000", "1E4999", "1.2E4932"})
    EXPECT_FALSE(ParseReal(text, value)) << text;
  EXPECT_EQ(ParseRealOrDefault("x", 3.0L), 3.0L);
}

TEST_F(HeaderExamples, ParseRealWithPoint) {
  long double value = 0;
  SetSeparators({"\xD9\xAB", ","});  // whatever is in force
  ASSERT_TRUE(ParseRealWithPoint("2.5", '.', value));
  EXPECT_EQ(value, 2.5L);
  ASSERT_TRUE(ParseRealWithPoint("2,5", ',', value));
  EXPECT_EQ(value, 2.5L);
  EXPECT_FALSE(ParseRealWithPoint("2,5", '.', value));
}

TEST_F(HeaderExamples, DecimalRecord) {
  const struct {
    long double value;
    int decimals;
    int exponent;
    bool negative;
    const char* digits;
  } rows[] = {
      {0.25L, 1, 0, false, "3"},
      {0.35L, 1, 0, false, "4"},
      {-0.05L, 1, 0, true, "1"},
      {-0.04L, 1, -1, false, ""},
      {123.456L, 18, 3, false, "123456"},
      {1E20L, 1, 21, false, "1"},
      {0.0L, 1, 0, false, ""},
      {std::numeric_limits<long double>::denorm_min(), 1, 0, false, ""},
      {-kInf, 3, DecimalRecord::kInfinity, true, ""},
      {kNaN, 3, DecimalRecord::kNaN, false, ""},
  };
  for (const auto& row : rows) {
    const DecimalRecord r = RealToDecimal(row.value, row.decimals);
    EXPECT_EQ(r.DecimalExponent, row.exponent) << Hex(row.value);
    EXPECT_EQ(r.IsNegative, row.negative) << Hex(row.value);
    EXPECT_EQ(r.DigitString(), row.digits) << Hex(row.value);
  }
}

TEST_F(HeaderExamples, FormatText) {
  EXPECT_EQ(FormatText("%6.1f", {0.25L}), "   0.3");
  EXPECT_EQ(FormatText("%6.1f", {0.35L}), "   0.4");
  EXPECT_EQ(FormatText("%6.1f", {9.95L}), "  10.0");
  EXPECT_EQ(FormatText("%6.1f", {-0.04L}), "   0.0");
  EXPECT_EQ(FormatText("%6.1f", {-0.05L}), "  -0.1");
  EXPECT_EQ(FormatText("%6.2f", {0.125L}), "  0.13");
  EXPECT_EQ(FormatText("%6.4f", {0.99995L}), "1.0000");
  EXPECT_EQ(FormatText("%6.4f", {-0.99461L}), "-0.9946");
  EXPECT_EQ(FormatText("%6.1f", {123456789012345678.0L}), "123456789012345678.0");
  EXPECT_EQ(FormatText("%6.1f", {1E20L}), "  1E20");
  EXPECT_EQ(FormatText("%6.4f", {1E20L}), "1E0020");
  EXPECT_EQ(FormatText("%6.1f", {1.5E20L}), "1.5E20");
  EXPECT_EQ(FormatText("%6.1f", {999999999999999999.5L}), "  1E18");
  EXPECT_EQ(FormatText("%6.1f", {-kInf}), "  -INF");
  EXPECT_EQ(FormatText("%6.1f", {kNaN}), "   NAN");
  EXPECT_EQ(FormatText("%f", {1.0L}), "1.00");
  EXPECT_EQ(FormatText("%6.1f,%6.1f", {1.0L, 2.1L}), "   1.0,   2.1");
  EXPECT_EQ(FormatText("%s|%3s|%4d|%d", {"", "ab", -12, 7}), "| ab| -12|7");
  EXPECT_THROW(FormatText("%d", {1.0L}), std::invalid_argument);
  SetSeparators({",", "."});
  EXPECT_EQ(FormatText("%6.1f,%6.1f", {1.0L, 2.1L}), "   1,0,   2,1");
  SetSeparators({"\u066B", ","});
  EXPECT_EQ(FormatText("%6.1f", {2.5L}), "   2\u066B5");
}

TEST_F(HeaderExamples, LineReader) {
  const auto read = [](std::string_view line, int from, long double expected) {
    long double value = -1;
    const int result = GetNextNumber(line, from, value);
    EXPECT_EQ(value, expected) << line << " from " << from;
    return result;
  };
  EXPECT_EQ(read("3 4 5", 1, 3.0L), 3);
  EXPECT_EQ(read("3 4 5", 3, 4.0L), 5);
  EXPECT_EQ(read("1.0,   2.1", 1, 1.0L), 6);
  EXPECT_EQ(read("1.0,   2.1", 6, 2.1L), 12);
  EXPECT_EQ(read("1,234,567 8", 1, 1234567.0L), 11);
  EXPECT_EQ(read("1,234,567 8", 11, 8.0L), 13);
  EXPECT_EQ(read("  5", 1, 5.0L), 5);
  EXPECT_EQ(read("", 1, -1.0L), 0);
  EXPECT_EQ(read("   ", 1, -1.0L), 0);
  EXPECT_EQ(read("abc 5", 1, NotANumberMark), -1);
  EXPECT_EQ(read("1\t2", 1, NotANumberMark), -1);
  EXPECT_EQ(read(",", 1, NotANumberMark), -1);
  EXPECT_EQ(read("1E300", 1, NotANumberMark), -1);
  EXPECT_EQ(notices_,
            (std::vector<std::string>{
                "The string abc in position 5 of line abc 5 is not a valid number, line will "
                "be ignored",
                "The string 1\t2 in position 5 of line 1\t2 is not a valid number, line will be "
                "ignored",
                "The string  in position 3 of line , is not a valid number, line will be ignored",
                "The string 1E300 in position 7 of line 1E300 is not a valid number, line will "
                "be ignored"}));
  SetSeparators({".", " "});
  EXPECT_EQ(read("12 34", 1, 12.0L), 4);
  EXPECT_EQ(read("12 34", 4, 34.0L), 7);
}

TEST_F(HeaderExamples, DataLine) {
  long double x = -1, y = -1;
  EXPECT_EQ(ReadDataLine("1.23 4.56", x, y), DataLineKind::Point);
  EXPECT_EQ(x, 1.23L);
  EXPECT_EQ(y, 4.56L);
  EXPECT_EQ(ReadDataLine("1 2 3", x, y), DataLineKind::Point);
  EXPECT_EQ(x, 1.0L);
  EXPECT_EQ(y, 2.0L);
  x = y = -1;
  EXPECT_EQ(ReadDataLine("  \t", x, y), DataLineKind::Blank);
  EXPECT_EQ(x, -1.0L);
  EXPECT_EQ(ReadDataLine("7", x, y), DataLineKind::OneNumber);
  EXPECT_EQ(x, 7.0L);
  EXPECT_EQ(ReadDataLine("1,2", x, y), DataLineKind::OneNumber);
  EXPECT_EQ(x, 12.0L);
  EXPECT_EQ(y, -1.0L);
  EXPECT_TRUE(notices_.empty());
  EXPECT_EQ(ReadDataLine("x 1", x, y), DataLineKind::BadX);
  EXPECT_EQ(ReadDataLine("1 y", x, y), DataLineKind::BadY);
  EXPECT_EQ(x, 1.0L);
  EXPECT_EQ(notices_,
            (std::vector<std::string>{
                "The string x in position 3 of line x 1 is not a valid number, line will be "
                "ignored",
                "The string y in position 5 of line 1 y is not a valid number, line will be "
                "ignored"}));
  EXPECT_EQ(TrimControls(" \t1 2\r\n"), "1 2");
}

TEST_F(HeaderExamples, NormalForm) {
  EXPECT_EQ(NormalForm(1, 2.1L), "   1.0,   2.1");
  EXPECT_EQ(NormalForm(1, 1000), "   1.0, 1000.0");
  EXPECT_EQ(NormalForm(1, -100), "   1.0, -100.0");
  SetSeparators({",", "."});
  EXPECT_EQ(NormalForm(1, 2.1L), "   1,0    2,1");
  EXPECT_EQ(NormalForm(1, 1000), "   1,0 1000,0");
  SetSeparators({",", ","});
  EXPECT_EQ(NormalForm(1, 2.1L), "   1,0    2,1");
  std::string out = "longer text than the form";
  AssignNormalForm(out, 1, 2.1L);
  EXPECT_EQ(out, "   1,0    2,1");
}

TEST_F(HeaderExamples, RewritesInNormalForm) {
  long double x = 0;
  ASSERT_TRUE(ParseReal("1.00000000000000000000E300", x));
  EXPECT_TRUE(RewritesInNormalForm(1, 2.1L));
  EXPECT_FALSE(RewritesInNormalForm(x, 5));
  EXPECT_FALSE(RewritesInNormalForm(5, x));
  EXPECT_TRUE(RewritesInNormalForm(1E299L, 5));
  EXPECT_TRUE(RewritesInNormalForm(2E300L, 5));
  EXPECT_TRUE(RewritesInNormalForm(-x, 5));
  EXPECT_EQ(FormatText("%6.1f", {x}), " 1E300");
}

// Around the mark, a point is rewritten exactly when its normal form reads back as a point:
// the reader itself is the judge, in both places and under both kinds of separators.
TEST_F(HeaderExamples, NormalFormRewrittenExactlyWhenItReadsBack) {
  for (const SeparatorPair& separators : {SeparatorPair{".", ","}, SeparatorPair{",", "."}}) {
    SetSeparators(separators);
    int kept = 0, rewritten = 0;
    long double v = NotANumberMark;
    for (int k = 0; k < 40; ++k) v = std::nextafter(v, 0.0L);
    for (int k = -40; k <= 40; ++k, v = std::nextafter(v, kInf)) {
      if (k == 0) continue;  // the mark itself is never read as a number
      for (const bool inX : {true, false}) {
        const std::string line = inX ? NormalForm(v, 5) : NormalForm(5, v);
        long double x = 0, y = 0;
        notices_.clear();
        const bool readsBack = ReadDataLine(line, x, y) == DataLineKind::Point;
        EXPECT_EQ(RewritesInNormalForm(inX ? v : 5, inX ? 5 : v), readsBack)
            << Hex(v) << " as " << line;
        ++(readsBack ? rewritten : kept);
      }
    }
    EXPECT_GT(kept, 0);
    EXPECT_GT(rewritten, 0);
  }
}

TEST_F(HeaderExamples, RoundTripText) {
  EXPECT_EQ(RoundTripText(2.5L), "2.5");
  EXPECT_EQ(RoundTripText(-0.0L), "-0");
  EXPECT_EQ(RoundTripText(0.0L), "0");
  EXPECT_EQ(RoundTripText(0.1L), "0.1");
  EXPECT_EQ(RoundTripText(1E-30L), "1.0E-30");
  long double read = 0.0L;
  ASSERT_TRUE(ParseReal("1E-30", read));
  EXPECT_EQ(Hex(read), Hex(std::nextafter(1E-30L, 0.0L))) << "one unit in the last place away";
  EXPECT_EQ(RoundTripText(2.0L / 3), "0.6666666666666666667");
  const long double unreachable = testing::FromBits(false, 0x4011, 0xFD00D78E6D61A8EB);
  EXPECT_EQ(RoundTripText(unreachable), "518150.736136141530864");
  EXPECT_FALSE(RoundTrips(unreachable));
  EXPECT_TRUE(RoundTrips(2.0L / 3));
  EXPECT_EQ(RoundTripText(std::numeric_limits<long double>::infinity()), "INF");
  EXPECT_EQ(RoundTripText(-std::numeric_limits<long double>::infinity()), "-INF");
  EXPECT_EQ(RoundTripText(std::numeric_limits<long double>::quiet_NaN()), "NAN");
}

}  // namespace
}  // namespace fit
