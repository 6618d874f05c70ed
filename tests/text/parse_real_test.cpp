#include <fenv.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

#include "support/parse_real_by_steps.h"
#include "support/text_test_support.h"
#include "text/parse_real.h"
#include "text/power_of_ten.h"

namespace fit {
namespace {

using testing::Hex;
using ParseRealTest = testing::TextTest;

constexpr long double kInvalid = -12345.0L;  // a fallback no row reads as

struct Row {
  std::string_view text;
  std::string bits;  // Hex() of the value; empty for an invalid text
};

// With the decimal separator ".". Values outside the exactly-rounded range are given as
// bit patterns computed by an independent exact emulation of the rule.
TEST_F(ParseRealTest, ReadingTable) {
  const std::string v5 = Hex(5.0L), v1 = Hex(1.0L), zero = Hex(0.0L), nzero = Hex(-0.0L);
  const std::string invalid;
  const Row rows[] = {
      {" 5 ", v5},
      {"5.", v5},
      {".5", Hex(0.5L)},
      {"1e5", Hex(100000.0L)},
      {"1E", v1},
      {"1E+", v1},
      {".", zero},
      {"+.", zero},
      {"-.", nzero},
      {"-0", nzero},
      {"-0.000", nzero},
      {"1E-4999", zero},
      {"1E0500", "467B:F9B2FF649B8695D7"},  // leading exponent zeros are free
      {"1E00000000500", "467B:F9B2FF649B8695D7"},
      {"1E499", "4678:C7C265EA160544AC"},    // below 500 the exponent digits go on
      {"2E-4940", "0000:0000000CC64F1CC4"},  // a denormal
      {"1E-4950", "0000:0000000000000003"},
      {"1E-4951", zero},                    // underflow is no failure
      {"1E4932", "7FFE:D72CB2A95C7EF6CD"},  // just below the largest value
      {"1E300", "43E3:BF21E44003ACDD2C"},   // one unit below the nearest value: the mark
      {"10E299", "43E3:BF21E44003ACDD2C"},
      {"0.1E301", "43E3:BF21E44003ACDD2C"},
      {"5877666957641366.145", Hex(5877666957641366.14501953125L)},
      {std::string_view("7\0x", 3), Hex(7.0L)},  // nothing after the NUL is looked at
      {"", invalid},
      {"   ", invalid},
      {"+", invalid},
      {"-", invalid},
      {"E5", invalid},  // nothing before the exponent letter
      {"\t5", invalid},
      {"5\t", invalid},
      {"1 2", invalid},
      {"- 5", invalid},
      {"1E 5", invalid},
      {"+-5", invalid},
      {"1.5.2", invalid},
      {"1E3.5", invalid},
      {"1,5", invalid},     // the thousands separator is not accepted
      {"1E5000", invalid},  // exponent magnitude above 4999
      {"1E-5000", invalid},
      {"1E49990", invalid},   // stops at 4999, the 0 is left over
      {"1E4999", invalid},    // overflow
      {"1.2E4932", invalid},  // overflow
      {"0x10", invalid},
      {"inf", invalid},
      {"nan", invalid},
  };
  for (const Row& row : rows) {
    long double value = kInvalid;
    const bool ok = ParseReal(row.text, value);
    EXPECT_EQ(ok, !row.bits.empty()) << '"' << row.text << '"';
    if (ok) {
      EXPECT_EQ(Hex(value), row.bits) << '"' << row.text << '"';
    }
    EXPECT_EQ(ParseRealOrDefault(row.text, kInvalid) == kInvalid, row.bits.empty());
    long double bySteps = kInvalid;
    EXPECT_EQ(testing::ParseRealBySteps(row.text, bySteps), ok) << '"' << row.text << '"';
    if (ok) {
      EXPECT_EQ(Hex(bySteps), Hex(value)) << '"' << row.text << '"';
    }
  }
}

// The shortcut for short plain tokens against the steps alone: every digit count from 1
// to 19 (the shortcut's limit) and 20 (beyond it), any place of the separator, both signs,
// under "." and ",". Same bits, or the shortcut is wrong.
TEST_F(ParseRealTest, ShortPlainTokensReadAsTheStepsReadThem) {
  std::mt19937_64 rng(7);
  for (const char* decimal : {".", ","}) {
    const SeparatorPair separators{decimal, decimal[0] == '.' ? "," : "."};
    for (int i = 0; i < 20000; ++i) {
      const int digits = 1 + i % 20;
      std::string text = rng() % 2 ? "-" : (rng() % 4 ? "" : "+");
      const int point = static_cast<int>(rng() % (digits + 2)) - 1;  // -1: no separator
      for (int d = 0; d < digits; ++d) {
        if (d == point) text += decimal;
        // Nines twice as often as other digits, for accumulations near the largest.
        text += static_cast<char>('0' + (rng() % 10 == 0 ? 9 : rng() % 10));
      }
      if (point == digits) text += decimal;
      long double fast = kInvalid, steps = kInvalid;
      ASSERT_TRUE(ParseReal(text, fast, separators)) << text;
      ASSERT_TRUE(testing::ParseRealBySteps(text, steps, separators)) << text;
      ASSERT_EQ(Hex(fast), Hex(steps)) << text;
    }
  }
}

TEST_F(ParseRealTest, WorkedValuesReadAsTheNearestExtended) {
  const struct {
    const char* text;
    long double nearest;
  } rows[] = {
      {"2.1", 2.1L},
      {"3.9", 3.9L},
      {"6.1", 6.1L},
      {"7.9", 7.9L},
      {"11.0", 11.0L},
      {"0.35", 0.35L},
      {"1.45", 1.45L},
      {"-0.05", -0.05L},
      {"0.125", 0.125L},
      {"0.99995", 0.99995L},
      {"-0.99461", -0.99461L},
      {"123456789012345678", 123456789012345678.0L},
      {"18446744073709551615", 18446744073709551615.0L},  // 2^64 - 1, the last exact one
      {"-123.456", -123.456L},
      {"1e27", 1e27L},
      {"1e-27", 1e-27L},
      // Rounding of the exact product: a carry out of the 64 bits, and the two ties.
      {"17014118346046923173E19", 0x1p127L},
      {"3689348814741910325E1", 36893488147419103250.0L},  // tie, rounds down to even
      {"3689348814741910327E1", 36893488147419103270.0L},  // tie, rounds up to even
  };
  for (const auto& row : rows) {
    long double value = kInvalid;
    ASSERT_TRUE(ParseReal(row.text, value)) << row.text;
    EXPECT_EQ(Hex(value), Hex(row.nearest)) << row.text;
  }
}

TEST_F(ParseRealTest, TheRuleNotTheNearestValue) {
  long double value = 0;
  // 1E300 and its equal texts: one unit in the last place below the nearest value.
  for (const char* text : {"1E300", "1e300", "1E+300", "10E299", "0.1E301", "  1E300  "}) {
    ASSERT_TRUE(ParseReal(text, value)) << text;
    EXPECT_EQ(Hex(value), "43E3:BF21E44003ACDD2C") << text;
  }
  ASSERT_TRUE(ParseReal("1.00000000000000000000E300", value));
  EXPECT_EQ(Hex(value), "43E3:BF21E44003ACDD2D");
  // 5877666957641366.14501953125 exactly.
  ASSERT_TRUE(ParseReal("5877666957641366.145", value));
  EXPECT_EQ(Hex(value), "4033:A70DA7D8F234B129");
  EXPECT_EQ(value, 5877666957641366.14501953125L);
  // 30 digits: the accumulation rounds from the twentieth digit on.
  ASSERT_TRUE(ParseReal("123456789012345678901234567890", value));
  EXPECT_EQ(Hex(value), "405F:C77487FB61B9F076");
  EXPECT_EQ(Hex(123456789012345678901234567890.0L), "405F:C77487FB61B9F077");  // nearest
}

// The literal rule: acc = acc * 10 + digit in extended from the first digit, then one
// scaling. The reader takes a faster road while the digits fit 64 bits; both must agree
// on every digit count around the switch.
TEST_F(ParseRealTest, LongDigitStringsFollowTheExtendedAccumulation) {
  std::mt19937_64 random(20261222);
  for (int round = 0; round < 4000; ++round) {
    const int integerDigits = 1 + static_cast<int>(random() % 28);
    const int fractionDigits = static_cast<int>(random() % 12);
    std::string text;
    long double acc = 0.0L;
    for (int i = 0; i < integerDigits + fractionDigits; ++i) {
      if (i == integerDigits) text += '.';
      const int digit = i == 0 ? 1 + static_cast<int>(random() % 9)
                               : (round % 3 == 0 ? 9 : static_cast<int>(random() % 10));
      text += static_cast<char>('0' + digit);
      acc = acc * 10.0L + static_cast<long double>(digit);
    }
    const long double expected = ScaleByPowerOfTen(acc, -fractionDigits);
    long double value = 0;
    ASSERT_TRUE(ParseReal(text, value)) << text;
    ASSERT_EQ(Hex(value), Hex(expected)) << text;
  }
}

// The promise of the header: digits below 2^64 and a power between -27 and 27 give the
// nearest value, here checked against glibc's correctly rounded strtold.
TEST_F(ParseRealTest, ExactlyRoundedRangeAgreesWithStrtold) {
  std::mt19937_64 random(7);
  for (int round = 0; round < 20000; ++round) {
    const std::uint64_t digits = random() >> (random() % 64);
    const int n = static_cast<int>(random() % 55) - 27;
    const std::string text = std::to_string(digits) + "E" + std::to_string(n);
    long double value = 0;
    ASSERT_TRUE(ParseReal(text, value)) << text;
    ASSERT_EQ(Hex(value), Hex(std::strtold(text.c_str(), nullptr))) << text;
  }
}

TEST_F(ParseRealTest, OverflowAnywhereIsInvalid) {
  long double value = 0;
  // 4933 nines overflow the accumulation itself ...
  EXPECT_FALSE(ParseReal(std::string(4933, '9'), value));
  // ... and stay invalid although a fraction of 6000 digits would scale to zero.
  EXPECT_FALSE(ParseReal(std::string(4933, '9') + "." + std::string(6000, '0'), value));
  EXPECT_TRUE(ParseReal(std::string(4932, '9'), value));
  // A fraction of 6000 digits (n = -6000) scales to zero whatever the digits.
  std::string longFraction(6002, '0');
  longFraction[1] = '.';
  longFraction.back() = '1';
  ASSERT_TRUE(ParseReal(longFraction, value));
  EXPECT_EQ(Hex(value), Hex(0.0L));
  // 10^4000 accumulated digit by digit, then divided back: not 10, by the roundings.
  std::string tenTo4000(4001, '0');
  tenTo4000[0] = '1';
  tenTo4000 += "E-3999";
  ASSERT_TRUE(ParseReal(tenTo4000, value));
  EXPECT_EQ(Hex(value), "4002:9FFFFFFFFFFFFFFE");
}

TEST_F(ParseRealTest, TextEndsAtItsFirstNul) {
  using namespace std::string_view_literals;
  long double value = 0;
  ASSERT_TRUE(ParseReal("7\0x"sv, value));
  EXPECT_EQ(value, 7.0L);
  ASSERT_TRUE(ParseReal(" 2.5 \0 junk"sv, value));
  EXPECT_EQ(value, 2.5L);
  ASSERT_TRUE(
      ParseReal("1E\0"
                "5"sv,
                value));
  EXPECT_EQ(value, 1.0L);
  EXPECT_FALSE(
      ParseReal("\0"
                "5"sv,
                value));
  EXPECT_FALSE(
      ParseReal("-\0"
                "5"sv,
                value));
}

TEST_F(ParseRealTest, DecimalSeparatorGiven) {
  long double value = 0;
  const SeparatorPair comma{",", "."};
  ASSERT_TRUE(ParseReal("1,5", value, comma));
  EXPECT_EQ(value, 1.5L);
  EXPECT_FALSE(ParseReal("1.5", value, comma));
  ASSERT_TRUE(ParseReal(",", value, comma));
  EXPECT_EQ(value, 0.0L);
  const SeparatorPair arabic{"\xD9\xAB", ","};  // U+066B ARABIC DECIMAL SEPARATOR, two bytes
  ASSERT_TRUE(
      ParseReal("1\xD9\xAB"
                "25",
                value, arabic));
  EXPECT_EQ(value, 1.25L);
  EXPECT_FALSE(ParseReal("1\xD9", value, arabic));  // its first byte alone is no separator
  EXPECT_FALSE(ParseReal("1.25", value, arabic));
}

// A decimal byte given to the call reads as the same separator of a pair does: the data
// files' reading is the window's reading with its own decimal byte.
TEST_F(ParseRealTest, DecimalByteGivenReadsAsThePairsSeparator) {
  std::mt19937_64 random(7);
  std::vector<std::string> texts = {"2.5",
                                    "-.",
                                    "1E300",
                                    "0.1E301",
                                    "1.5.2",
                                    "",
                                    "12345678901234567890.5",
                                    "1E",
                                    " 5 ",
                                    "5877666957641366.145",
                                    "1,5",
                                    "1E4999",
                                    "+.5e-3"};
  for (int i = 0; i < 2000; ++i) {
    const char alphabet[] = "0123456789.,eE+- ";
    std::string text;
    for (std::size_t n = random() % 24; n > 0; --n)
      text += alphabet[random() % (sizeof alphabet - 1)];
    texts.push_back(text);
  }
  for (const char decimal : {'.', ','}) {
    const std::string pair[2] = {std::string(1, decimal), decimal == '.' ? "," : "."};
    for (const std::string& text : texts) {
      long double given = kInvalid, inForce = kInvalid;
      const bool inForceRead = ParseReal(text, inForce, {pair[0], pair[1]});
      const bool givenRead = ParseRealWithPoint(text, decimal, given);
      ASSERT_EQ(givenRead, inForceRead) << text << " with " << decimal;
      if (givenRead) {
        EXPECT_EQ(Hex(given), Hex(inForce)) << text << " with " << decimal;
      }
    }
  }
}

// The x87 status and control words around a read; the SSE state too, via fenv.
struct FloatState {
  std::uint16_t control, status;
  int sseFlags;
  static FloatState Now() {
    FloatState s;
    asm volatile("fnstcw %0" : "=m"(s.control));
    asm volatile("fnstsw %0" : "=m"(s.status));
    s.sseFlags = fetestexcept(FE_ALL_EXCEPT);
    return s;
  }
};

void SetControlWord(std::uint16_t control) {
  asm volatile("fldcw %0" ::"m"(control));
}

TEST_F(ParseRealTest, LeavesTheFloatingPointStateAsItFoundIt) {
  const std::string texts[] = {
      "-123.456", "1E4999", "1E-4950", "0.1", std::string(30, '7'), std::string(4933, '9')};
  long double value = 0;

  // No flag before: none after, although the reads are inexact, overflow or underflow.
  feclearexcept(FE_ALL_EXCEPT);
  for (const std::string& text : texts) ParseReal(text, value);
  FloatState after = FloatState::Now();
  EXPECT_EQ(after.status & 0x3F, 0) << std::hex << after.status;
  EXPECT_EQ(after.sseFlags, 0);

  // Flags of the caller's own stay exactly as they were, none added.
  feclearexcept(FE_ALL_EXCEPT);
  feraiseexcept(FE_DIVBYZERO);
  const FloatState before = FloatState::Now();
  for (const std::string& text : texts) ParseReal(text, value);
  after = FloatState::Now();
  EXPECT_EQ(after.status & 0x3F, before.status & 0x3F) << std::hex << after.status;
  EXPECT_EQ(fetestexcept(FE_ALL_EXCEPT), FE_DIVBYZERO);
  feclearexcept(FE_ALL_EXCEPT);

  // With exceptions unmasked and a 53-bit precision set by the caller, a read neither
  // traps nor loses bits, and the caller's control word comes back.
  const FloatState original = FloatState::Now();
  const std::uint16_t unusual = static_cast<std::uint16_t>((original.control & ~0x033F) | 0x0200);
  SetControlWord(unusual);  // all exceptions unmasked, precision 53 bits
  const bool overflowOk = ParseReal("1E4999", value);
  long double small = 0;
  const bool ok = ParseReal("1.45", value) && ParseReal("1.45E-25", small);
  const std::uint16_t controlAfter = FloatState::Now().control;
  SetControlWord(original.control);
  EXPECT_FALSE(overflowOk);
  EXPECT_TRUE(ok);
  EXPECT_EQ(Hex(value), Hex(1.45L));
  EXPECT_EQ(Hex(small), Hex(1.45E-25L));  // 145 / 10^27 in extended, not in double
  EXPECT_EQ(controlAfter, unusual);
  EXPECT_EQ(FloatState::Now().status & 0x3F, 0);
}

}  // namespace
}  // namespace fit
