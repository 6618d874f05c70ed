// The worked examples written in the headers of src/text, run as they stand there.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

#include "base/text_bytes.h"
#include "support/text_test_support.h"
#include "text/data_line.h"
#include "text/exact_decimal.h"
#include "text/format_text.h"
#include "text/line_reader.h"
#include "text/normal_form.h"
#include "text/parse_real.h"
#include "text/power_of_ten.h"
#include "text/round_to_even.h"
#include "text/round_trip_text.h"
#include "text/separators.h"

namespace fit {
namespace {

using namespace std::string_view_literals;
using testing::Hex;
using HeaderExamples = testing::TextTest;

constexpr long double kInf = std::numeric_limits<long double>::infinity();

TEST_F(HeaderExamples, ExactDecimal) {
  long double v = 1.0L;
  ExactDecimal(false, 5, 0, v);
  // Bits are compared instead of values, because -0.0 == 0.0 would hide a lost sign in the next
  // case.
  EXPECT_EQ(ExtendedBits::Of(v), ExtendedBits::Of(5.0L));
  ExactDecimal(true, 0, -3, v);
  EXPECT_EQ(ExtendedBits::Of(v), ExtendedBits::Of(-0.0L));
  ExactDecimal(false, 1, -1, v);
  // 0.1 is 1.6 times 2^-4, so the exponent field is 0x3FFF - 4 = 0x3FFB. The significand is an
  // endless run of hex C, and rounding to 64 bits turns the last one into D.
  EXPECT_EQ(ExtendedBits::Of(v), (ExtendedBits{false, 0x3FFB, 0xCCCCCCCCCCCCCCCDULL}));
  ExactDecimal(false, 123456, -3, v);
  EXPECT_EQ(ExtendedBits::Of(v), ExtendedBits::Of(123.456L));
  // Returns the number of bytes read, or -1 for a null stop pointer. The value starts at -1, so a
  // refusal expected as (-1, -1.0) also proves that the output was left untouched.
  const auto read = [](std::string_view text) {
    long double value = -1;
    const char* stop = ReadShortDecimal(text.data(), text.data() + text.size(), '.', value);
    return std::pair{stop == nullptr ? -1 : static_cast<int>(stop - text.data()), value};
  };
  EXPECT_EQ(read("-123.456"), std::pair(8, -123.456L));
  EXPECT_EQ(read("12.5 x"), std::pair(4, 12.5L));
  // A sign and a point without digits read as negative zero; the hex form is compared because the
  // sign would not show in an equality.
  EXPECT_EQ(Hex(read("-.").second), Hex(-0.0L));
  // A space may end a number, but other leftovers refuse it whole, as does a leading blank. Twenty
  // digits are too many here, while the nineteen tested below are accepted.
  for (std::string_view no :
       {""sv, "+"sv, "x"sv, "1e5"sv, "1,5"sv, " 5"sv, "12345678901234567890"sv})
    EXPECT_EQ(read(no), std::pair(-1, -1.0L)) << no;
  EXPECT_EQ(read("1234567890123456789"), std::pair(19, 1234567890123456789.0L));
  // The extra argument names a character that may follow the number and is skipped with it: "1.0,"
  // stops at 4 and "1.0,," at 5. When a digit or letter comes after the comma, or no number before
  // it, the text is refused.
  const auto readTrailing = [](std::string_view text) {
    long double value = -1;
    const char* stop = ReadShortDecimal(text.data(), text.data() + text.size(), '.', value, ",");
    return std::pair{stop == nullptr ? -1 : static_cast<int>(stop - text.data()), value};
  };
  EXPECT_EQ(readTrailing("1.0,   2.1"), std::pair(4, 1.0L));
  EXPECT_EQ(readTrailing("1.0,,"), std::pair(5, 1.0L));
  for (std::string_view no : {"1,5"sv, "1,x"sv, ",1"sv})
    EXPECT_EQ(readTrailing(no), std::pair(-1, -1.0L)) << no;

  // DecimalFirst is the first byte of the decimal separator, so U+066B (bytes D9 AB) gives D9.
  // Plain turns false for that multi-byte separator, for a blank as decimal, and for a digit or
  // minus sign as thousands separator.
  const auto bytes = [](const SeparatorPair& pair) {
    return std::pair{pair.Bytes().DecimalFirst, pair.Bytes().Plain};
  };
  EXPECT_EQ(bytes({".", ","}), std::pair('.', true));
  EXPECT_EQ(bytes({",", "."}), std::pair(',', true));
  EXPECT_EQ(bytes({"e", ","}), std::pair('e', true));
  EXPECT_EQ(bytes({"-", ","}), std::pair('-', true));
  EXPECT_EQ(bytes({"\u066B", "."}), std::pair('\xD9', false));
  EXPECT_EQ(bytes({" ", ","}), std::pair(' ', false));
  EXPECT_EQ(bytes({".", "1"}).second, false);
  EXPECT_EQ(bytes({".", "-"}).second, false);
  // Gives the thousands separator that reading drops. It is empty when it equals the decimal
  // separator, which must survive, and when it is a blank, which separates numbers. The narrow
  // no-break space U+202F is kept.
  const auto removed = [](const SeparatorPair& pair) {
    return std::string(pair.Bytes().RemovedThousands());
  };
  EXPECT_EQ(removed({".", ","}), ",");
  EXPECT_EQ(removed({",", "."}), ".");
  EXPECT_EQ(removed({",", ","}), "");
  EXPECT_EQ(removed({".", " "}), "");
  EXPECT_EQ(removed({".", "\u202F"}), "\u202F");
}

TEST_F(HeaderExamples, RoundToEven) {
  // The arguments are remainder, half and quotient: below half stays and above half goes up. At
  // exactly half the quotient decides, so 6 stays and 7 goes up to 8.
  EXPECT_FALSE(RoundsUpToEven(3U, 4U, 6));
  EXPECT_FALSE(RoundsUpToEven(4U, 4U, 6));
  EXPECT_TRUE(RoundsUpToEven(4U, 4U, 7));
  EXPECT_TRUE(RoundsUpToEven(5U, 4U, 6));
  // Binary 1011 shifted by 2 is 11/4 = 2.75 and gives 3; 1010 is 2.5, a tie that stays at the even
  // 2.
  EXPECT_EQ(ShiftRoundedToEven(0b1011, 2), 3U);
  EXPECT_EQ(ShiftRoundedToEven(0b1010, 2), 2U);
  EXPECT_EQ(ShiftRoundedToEven(0b1110, 2), 4U);  // 3.5: the tie goes up to the even 4
  // Adding one to 64 set bits overflows. The significand must become 2^63 and the power rise by
  // one, since 2^64 times 2^5 equals 2^63 times 2^6.
  std::uint64_t q = ~0ULL;
  int power2 = 5;
  RoundSignificandUpIf(true, q, power2);
  EXPECT_EQ(q, ExtendedBits::kIntegerBit);
  EXPECT_EQ(power2, 6);
  RoundSignificandUpIf(false, q, power2);
  EXPECT_EQ(q, ExtendedBits::kIntegerBit);
}

TEST_F(HeaderExamples, TextBytes) {
  EXPECT_TRUE(IsDecimalDigit('7'));
  // The slash and the colon are the ASCII neighbours of 0 and 9, so they catch a range that is off
  // by one.
  for (const char c : {'a', '\xD9', '/', ':', '\0'}) EXPECT_FALSE(IsDecimalDigit(c)) << int{c};
  EXPECT_TRUE(StartsUtf8Character('a'));
  EXPECT_TRUE(StartsUtf8Character('\xE2'));
  EXPECT_FALSE(StartsUtf8Character('\x80'));
  EXPECT_EQ(Utf8CharacterCount("1,5"), 3U);
  // The literal is split because a hex escape takes every hex digit that follows: in one piece,
  // the 5 would join \xAB.
  EXPECT_EQ(Utf8CharacterCount("1\xD9\xAB"
                               "5"),
            3U);
  EXPECT_EQ(Utf8CharacterCount("\xE2\x80\xA6", 0), 1U);
  EXPECT_EQ(Utf8CharacterCount("abc", 0), 1U);  // counted up to limit + 1
  EXPECT_TRUE(
      SeparatorAt("1\xE2\x80\xAF"
                  "5",
                  1, "\xE2\x80\xAF"));
  // The text ends inside the separator, so the comparison must fail without reading past the end;
  // the next case differs only in the last byte.
  EXPECT_FALSE(SeparatorAt("1\xE2\x80", 1, "\xE2\x80\xAF"));
  EXPECT_FALSE(SeparatorAt("1\xE2\x80\xAE", 1, "\xE2\x80\xAF"));
  EXPECT_TRUE(SeparatorAt("1,", 1, ","));
  EXPECT_FALSE(SeparatorAt("1,", 2, ","));  // at the end
}

TEST_F(HeaderExamples, Separators) {
  EXPECT_EQ(SeparatorPair(",", ".").Decimal(), ",");
  EXPECT_NO_THROW(SeparatorPair("\u066B", ","));
  EXPECT_THROW_MSG(SeparatorPair("", ","), std::invalid_argument,
                   "a number separator must be exactly one UTF-8 character");
  EXPECT_TRUE(IsOneUtf8Character(","));
  EXPECT_TRUE(IsOneUtf8Character("\xE2\x80\xAF"));
  EXPECT_FALSE(IsOneUtf8Character(""));
  EXPECT_FALSE(IsOneUtf8Character("ab"));
  // C0 AE is an overlong encoding of the point, which UTF-8 forbids, so having the shape of a
  // two-byte character is not enough.
  EXPECT_FALSE(IsOneUtf8Character("\xC0\xAE"));
  // LoadSeparators under LC_ALL=C is in separators_test.cpp, with the environment restored.
}

// The examples of text/power_of_ten.h are in power_of_ten_test.cpp; those of
// text/parse_real.h, text/decimal_record.h, text/format_text.h and text/line_reader.h are
// rows of the tables in parse_real_test.cpp, decimal_record_test.cpp, format_text_test.cpp
// and line_reader_test.cpp.

TEST_F(HeaderExamples, ParseRealWithPoint) {
  long double value = 0;
  ASSERT_TRUE(ParseRealWithPoint("2.5", '.', value));
  EXPECT_EQ(value, 2.5L);
  ASSERT_TRUE(ParseRealWithPoint("2,5", ',', value));
  EXPECT_EQ(value, 2.5L);
  // The comma is no decimal separator here, and the whole text is refused instead of being read as
  // 2.
  EXPECT_FALSE(ParseRealWithPoint("2,5", '.', value));
}

TEST_F(HeaderExamples, DataLine) {
  long double x = -1, y = -1;
  // Writes into the x and y outside, so each check can see which of them the line changed. It also
  // expects an empty notice, so it suits only lines that are not reported as bad.
  const auto kindOf = [&](std::string_view line) {
    const DataLineRead read = ReadDataLine(line, x, y);
    EXPECT_TRUE(read.Notice.empty()) << line;
    return read.Kind;
  };
  EXPECT_EQ(kindOf("1.23 4.56"), DataLineKind::Point);
  EXPECT_EQ(x, 1.23L);
  EXPECT_EQ(y, 4.56L);
  // Anything after the second number is ignored.
  EXPECT_EQ(kindOf("1 2 3"), DataLineKind::Point);
  EXPECT_EQ(x, 1.0L);
  EXPECT_EQ(y, 2.0L);
  // Reset to a value the next lines do not contain, so an untouched output can be told from a
  // written one.
  x = y = -1;
  EXPECT_EQ(kindOf("  \t"), DataLineKind::Blank);
  EXPECT_EQ(x, -1.0L);
  EXPECT_EQ(kindOf("7"), DataLineKind::OneNumber);
  EXPECT_EQ(x, 7.0L);
  // The comma is removed as a thousands separator, so this is the single number 12 and y still
  // holds -1.
  EXPECT_EQ(kindOf("1,2"), DataLineKind::OneNumber);
  EXPECT_EQ(x, 12.0L);
  EXPECT_EQ(y, -1.0L);
  const DataLineRead badX = ReadDataLine("x 1", x, y);
  const DataLineRead badY = ReadDataLine("1 y", x, y);
  EXPECT_EQ(badX.Kind, DataLineKind::BadX);
  EXPECT_EQ(badY.Kind, DataLineKind::BadY);
  // The second call stored its good x before failing on y, so callers must look at the kind before
  // using either output.
  EXPECT_EQ(x, 1.0L);
  EXPECT_EQ(badX.Notice,
            "The string x in position 3 of line x 1 is not a valid number, line will be ignored");
  EXPECT_EQ(badY.Notice,
            "The string y in position 5 of line 1 y is not a valid number, line will be ignored");
  // Controls and blanks go from both ends only; the blank between the numbers stays.
  EXPECT_EQ(TrimControls(" \t1 2\r\n"), "1 2");
}

TEST_F(HeaderExamples, NormalForm) {
  EXPECT_EQ(NormalForm(1, 2.1L), "   1.0,   2.1");
  // 1000.0 fills its six characters, so one blank is added after the comma; 2.1 already has three
  // from its padding. A comma directly between digits would count as part of a number, as "1,2"
  // reading as 12 shows above.
  EXPECT_EQ(NormalForm(1, 1000), "   1.0, 1000.0");
  EXPECT_EQ(NormalForm(1, -100), "   1.0, -100.0");
  const SeparatorPair comma{",", "."}, commas{",", ","};
  // With a decimal comma, the comma between the numbers is replaced by a blank, leaving commas
  // only inside the numbers.
  EXPECT_EQ(NormalForm(1, 2.1L, comma), "   1,0    2,1");
  EXPECT_EQ(NormalForm(1, 1000, comma), "   1,0 1000,0");
  EXPECT_EQ(NormalForm(1, 2.1L, commas), "   1,0    2,1");
  std::string out = "longer text than the form";
  // The old content is longer than the result, so any remainder of it would show.
  AssignNormalForm(out, 1, 2.1L, commas);
  EXPECT_EQ(out, "   1,0    2,1");
}

TEST_F(HeaderExamples, RoundTripText) {
  EXPECT_EQ(RoundTripText(2.5L), "2.5");
  EXPECT_EQ(RoundTripText(-0.0L), "-0");
  EXPECT_EQ(RoundTripText(0.0L), "0");
  EXPECT_EQ(RoundTripText(0.1L), "0.1");
  // The shorter 1E-30 does not read back to the same value, as the lines below show, so the text
  // gets one more digit.
  EXPECT_EQ(RoundTripText(1E-30L), "1.0E-30");
  long double read = 0.0L;
  ASSERT_TRUE(ParseReal("1E-30", read));
  EXPECT_EQ(Hex(read), Hex(std::nextafter(1E-30L, 0.0L))) << "one unit in the last place away";
  EXPECT_EQ(RoundTripText(2.0L / 3), "0.6666666666666666667");
  // A text is still returned for this value, with 21 digits, but it does not read back to the same
  // bits. Only RoundTrips tells the caller so.
  const long double unreachable = testing::FromBits(false, 0x4011, 0xFD00D78E6D61A8EB);
  EXPECT_EQ(RoundTripText(unreachable), "518150.736136141530864");
  EXPECT_FALSE(RoundTrips(unreachable));
  EXPECT_TRUE(RoundTrips(2.0L / 3));
  EXPECT_EQ(RoundTripText(std::numeric_limits<long double>::infinity()), "INF");
  EXPECT_EQ(RoundTripText(-std::numeric_limits<long double>::infinity()), "-INF");
  // A NaN has no equal, itself included, so its text can be checked but not compared by value
  // after reading.
  EXPECT_EQ(RoundTripText(std::numeric_limits<long double>::quiet_NaN()), "NAN");
}

}  // namespace
}  // namespace fit
