/*
 * Checks the exact text FormatText writes for numbers, integers and strings, from the rounding of
 * extended values to widths, separators and misfit patterns. Most cases sit in tables: a loop
 * hands each row's value to FormatText as the only argument and compares the whole text, blanks
 * included. Calls that pass a SeparatorPair check how its decimal separator replaces the point and
 * how its width is counted. AppendFormatText and AppendFixed are called directly for what
 * FormatText cannot show: text already in the output string, and the range of width and decimals.
 * Within these tests only constants are shared, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

#include "support/text_test_support.h"
#include "text/format_text.h"

namespace fit {
namespace {

using testing::FromBits;
using FormatTextTest = testing::TextTest;

constexpr long double kInf = std::numeric_limits<long double>::infinity();
// The table uses it with both signs: a NaN prints as NAN either way, while a negative infinity
// keeps its sign.
constexpr long double kNaN = std::numeric_limits<long double>::quiet_NaN();
// The smallest positive value, which must print as a plain zero although it is not equal to zero.
constexpr long double kDenormMin = std::numeric_limits<long double>::denorm_min();

struct Row {
  long double value;
  const char* pattern;
  // The full expected text; leading blanks are significant, because they are what proves the
  // width.
  const char* text;
};

// The worked results; the values are the extended values nearest the decimals shown.
// Comments give the correctly rounded text where it differs.
TEST_F(FormatTextTest, WorkedResults) {
  // Rounding happens after the value is scaled in extended precision, then half goes away from
  // zero. So 0.35, stored slightly low, becomes exactly 3.5 when multiplied by 10 and prints 0.4.
  // In scientific form the count of decimals no longer limits the mantissa: it sets the least
  // number of exponent digits, so 1E20 gives 1E20 with %6.1f and 1E0020 with %6.4f.
  const Row rows[] = {
      {0.25L, "%6.1f", "   0.3"},   // 0.2
      {-0.25L, "%6.1f", "  -0.3"},  // -0.2
      {2.25L, "%6.1f", "   2.3"},   // 2.2
      {3.75L, "%6.1f", "   3.8"},
      {0.35L, "%6.1f", "   0.4"},   // 0.3: stored 0.34999999999999999999458
      {0.45L, "%6.1f", "   0.5"},   // 0.4
      {1.45L, "%6.1f", "   1.5"},   // stored 1.45000000000000000004337
      {0.95L, "%6.1f", "   1.0"},   // 0.9
      {9.95L, "%6.1f", "  10.0"},   // 9.9: the carry adds a digit
      {-0.04L, "%6.1f", "   0.0"},  // -0.0: rounds to zero, so no sign
      {-0.05L, "%6.1f", "  -0.1"},
      {2.18L, "%6.1f", "   2.2"},
      {-0.34L, "%6.1f", "  -0.3"},
      {0.125L, "%6.2f", "  0.13"},    // 0.12
      {0.99995L, "%6.4f", "1.0000"},  // 0.9999
      {0.99461L, "%6.4f", "0.9946"},
      {-0.99461L, "%6.4f", "-0.9946"},  // seven characters: never cut
      {0.98926L, "%6.4f", "0.9893"},
      {-0.00004L, "%6.4f", "0.0000"},  // -0.0000
      {0.0L, "%6.1f", "   0.0"},
      {-0.0L, "%6.1f", "   0.0"},
      {kDenormMin, "%6.1f", "   0.0"},
      {-FromBits(false, 0, 0x7FFFFFFFFFFFFFFFULL), "%6.1f", "   0.0"},  // largest denormal
      {123456789012345678.0L, "%6.1f", "123456789012345678.0"},
      {5877666957641366.14501953125L, "%6.1f", "5877666957641366.1"},  // .2 if correct
      {kInf, "%6.1f", "   INF"},
      {-kInf, "%6.1f", "  -INF"},
      {kNaN, "%6.1f", "   NAN"},
      {-kNaN, "%6.1f", "   NAN"},
      {1E20L, "%6.1f", "  1E20"},
      {1E20L, "%6.4f", "1E0020"},
      {1.5E20L, "%6.1f", "1.5E20"},
      {-1.5E20L, "%6.0f", "-1.5E20"},
      {999999999999999999.5L, "%6.1f", "  1E18"},  // rounds to 10^18: scientific
      {999999999999999999.0L, "%6.1f", "999999999999999999.0"},
      {1E300L, "%6.1f", " 1E300"},
      {1.2345678901234567891E30L, "%f", "1.23456789012345679E30"},  // 18 digits at most
      {1E20L, "%6.5f", "  1E20"},  // counts above 4 give one exponent digit at least
      {0.5L, "%.0f", "1"},         // half up at the units
      {0.49L, "%.0f", "0"},
      {1.0L, "%f", "1.00"},        // no count: 2 decimals
      {1.0L, "%6.19f", "  1.00"},  // a count above 18: 2 decimals
      {0.1L, "%.18f", "0.100000000000000000"},
      {1E-18L, "%.18f", "0.000000000000000001"},
      {4E-19L, "%.18f", "0.000000000000000000"},
      {5E-19L, "%.18f", "0.000000000000000001"},
      {-123.456L, "%10.2F", "   -123.46"},  // upper-case letter
      {7.0L, "%1.1f", "7.0"},
      {7.0L, "%0f", "7.00"},
  };
  // The bits of the value go into the failure message, since neighbouring extended values can look
  // the same in decimal.
  for (const Row& row : rows)
    EXPECT_EQ(FormatText(row.pattern, {row.value}), row.text)
        << row.pattern << " " << testing::Hex(row.value);
}

TEST_F(FormatTextTest, PatternsOfTheProgram) {
  EXPECT_EQ(FormatText("%6.1f,%6.1f", {1.0L, 2.1L}), "   1.0,   2.1");
  EXPECT_EQ(FormatText("Best fit line Y=%6.1fX %s %6.1f", {2.18L, "-", 0.34L}),
            "Best fit line Y=   2.2X -    0.3");
  // The pattern has a single blank after the equals sign and 0.9946 fills all six characters, so
  // no padding appears.
  EXPECT_EQ(FormatText("Correlation Coefficient (R)= %6.4f", {0.99461L}),
            "Correlation Coefficient (R)= 0.9946");
  EXPECT_EQ(FormatText("R Squared = %6.4f", {0.98926L}), "R Squared = 0.9893");
  EXPECT_EQ(
      FormatText(
          "The string %s in position %d of line %s is not a valid number, line will be ignored",
          {"abc", 5, "abc 5"}),
      "The string abc in position 5 of line abc 5 is not a valid number, line will be ignored");
  // The comma between the numbers is the pattern's, the other two the locale's.
  const SeparatorPair comma{",", "."};
  EXPECT_EQ(FormatText("%6.1f,%6.1f", {1.0L, 2.1L}, comma), "   1,0,   2,1");
  // Scientific form takes the decimal separator too, in the mantissa.
  EXPECT_EQ(FormatText("%6.1f", {1.5E20L}, comma), "1,5E20");
}

// Widths count characters: a separator of two, three or four bytes is one character, as
// "." is, and so is every character of a %s text.
TEST_F(FormatTextTest, WidthsCountCharactersNotBytes) {
  // Each row gives only the decimal separator; the loop supplies "." for thousands, which no
  // expected text contains, because output is not grouped.
  const struct {
    const char* decimal;
    const char* pattern;
    long double value;
    const char* text;
  } rows[] = {
      {"\u066B", "%6.1f", 2.5L, "   2\u066B5"},  // U+066B, two bytes
      {"\u066B", "%6.1f", -12.25L, " -12\u066B3"},
      {"\u066B", "%6.4f", 0.99461L, "0\u066B9946"},      // six characters: no blank
      {"\u066B", "%6.1f", 123456.0L, "123456\u066B0"},   // longer than the width: whole
      {"\u202F", "%6.1f", 2.5L, "   2\u202F5"},          // three bytes
      {"\U0001D7CE", "%6.1f", 2.5L, "   2\U0001D7CE5"},  // four bytes
      {"\u066B", "%6.1f", 1E20L, "  1E20"},
      {"\u066B", "%7.1f", 1.5E20L, " 1\u066B5E20"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(FormatText(row.pattern, {row.value}, {row.decimal, "."}), row.text) << row.pattern;
  }
  // Two directives in one pattern are padded separately: each number is three characters but four
  // bytes, and gets three blanks. Padding by bytes would give two.
  EXPECT_EQ(FormatText("%6.1f,%6.1f", {1.0L, 2.1L}, {"\u066B", ","}), "   1\u066B0,   2\u066B1");
  // The text is three characters in five bytes, so width 4 adds one blank. A byte count would add
  // none.
  EXPECT_EQ(FormatText("[%4s]", {"\u00E9t\u00E9"}), "[ \u00E9t\u00E9]");
  EXPECT_EQ(FormatText("[%2s]", {"\u00E9t\u00E9"}), "[\u00E9t\u00E9]");
}

TEST_F(FormatTextTest, TextsIntegersAndWidths) {
  // An empty text without a width leaves nothing before the first bar, and the minus sign counts
  // toward the width: -12 takes three of four characters.
  EXPECT_EQ(FormatText("%s|%3s|%4d|%d", {"", "ab", -12, 7}), "| ab| -12|7");
  EXPECT_EQ(FormatText("%2s", {"long text"}), "long text");
  // INT32_MIN is the edge case: its magnitude, 2147483648, does not fit in 32 signed bits, so
  // negating it in that type would overflow.
  EXPECT_EQ(FormatText("%d %d %D", {std::int32_t{0}, INT32_MIN, INT32_MAX}),
            "0 -2147483648 2147483647");
  // %% writes one percent sign and consumes no argument, so the text still goes to %S.
  EXPECT_EQ(FormatText("100%% of %S", {std::string("it")}), "100% of it");
  EXPECT_EQ(FormatText("no directive", {}), "no directive");
  // Arguments beyond the last directive are ignored, whereas a directive beyond the last argument
  // throws, as the next test checks.
  EXPECT_EQ(FormatText("%s", {"x", "left over"}), "x");
  std::string out = "kept:";
  // Appending keeps what the string held, and the width covers only the new number: 1.25 rounds to
  // 1.3 and gets two blanks to make five characters.
  AppendFormatText(out, "%5.1f", {1.25L});
  EXPECT_EQ(out, "kept:  1.3");
}

// The exact messages are compared, so rewording one in the formatter means changing it here too.
TEST_F(FormatTextTest, MisfitDirectivesThrow) {
  EXPECT_THROW_MSG(FormatText("%6.1f", {}), std::invalid_argument,
                   "FormatText: directive without an argument");
  // Types are not converted: a real with a whole value is still refused by %d, and a text that
  // looks like a number by %f.
  EXPECT_THROW_MSG(FormatText("%d", {1.0L}), std::invalid_argument,
                   "FormatText: %d needs an integer");
  EXPECT_THROW_MSG(FormatText("%f", {"1.0"}), std::invalid_argument, "FormatText: %f needs a real");
  EXPECT_THROW_MSG(FormatText("%s", {1}), std::invalid_argument, "FormatText: %s needs a text");
  EXPECT_THROW_MSG(FormatText("%x", {1}), std::invalid_argument,
                   "FormatText: unknown directive letter");
  // The pattern ends after the point, before a letter is found; this differs from a letter that is
  // present but unknown.
  EXPECT_THROW_MSG(FormatText("%6.", {1.0L}), std::invalid_argument,
                   "FormatText: directive without a letter");
  std::string out;
  // FormatText falls back to 2 decimals for a count of 19, but the direct call throws, so its
  // callers must check the range first.
  EXPECT_THROW_MSG(AppendFixed(out, 1.0L, -1, 1), std::invalid_argument,
                   "AppendFixed: width below 0 or decimals outside 0 to 18");
  EXPECT_THROW_MSG(AppendFixed(out, 1.0L, 6, 19), std::invalid_argument,
                   "AppendFixed: width below 0 or decimals outside 0 to 18");
}

}  // namespace
}  // namespace fit
