#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>

#include "support/text_test_support.h"
#include "text/decimal_record.h"

namespace fit {
namespace {

using testing::FromBits;

struct Row {
  long double value;
  int decimals;
  int exponent;
  bool negative;
  const char* digits;
};

TEST(RealToDecimal, Records) {
  constexpr long double kInf = std::numeric_limits<long double>::infinity();
  const Row rows[] = {
      {0.25L, 1, 0, false, "3"},
      {0.35L, 1, 0, false, "4"},
      {0.35L, 18, 0, false, "35"},  // 18 digits: 350000000000000000, exactly the half
      {-0.05L, 1, 0, true, "1"},
      {-0.04L, 1, -1, false, ""},  // the zero record of step 10 keeps exponent -d
      {-0.04L, 0, 0, false, ""},   // k < 0: the plain zero record
      {0.04L, 2, -1, false, "4"},
      {9.95L, 1, 2, false, "1"},  // 10.0: the carry passes the first digit
      {0.99995L, 4, 1, false, "1"},
      {123.456L, 18, 3, false, "123456"},
      {5877666957641366.14501953125L, 18, 16, false, "587766695764136614"},
      {1E20L, 1, 21, false, "1"},
      {999999999999999999.5L, 1, 19, false, "1"},  // N reaches 10^18 and is divided
      {15.0L, 0, 2, false, "15"},                  // D estimated 1, corrected to 2
      {8.0L, 0, 1, false, "8"},
      {0.0L, 1, 0, false, ""},
      {0.0L, 5, 0, false, ""},
      {-0.0L, 5, 0, false, ""},
      {std::numeric_limits<long double>::denorm_min(), 1, 0, false, ""},
      {std::numeric_limits<long double>::denorm_min(), 18, 0, false, ""},
      {std::numeric_limits<long double>::min(), 18, 0, false, ""},  // 3.4E-4932: k < 0
      // The largest value, 1.18973149535723176502E4932: the rule's 18th digit is 6.
      {std::numeric_limits<long double>::max(), 0, 4933, false, "118973149535723176"},
      {-std::numeric_limits<long double>::max(), 18, 4933, true, "118973149535723176"},
      {kInf, 1, DecimalRecord::kInfinity, false, ""},
      {-kInf, 1, DecimalRecord::kInfinity, true, ""},
      {-kInf, 3, DecimalRecord::kInfinity, true, ""},
      {std::numeric_limits<long double>::quiet_NaN(), 3, DecimalRecord::kNaN, false, ""},
      {-std::numeric_limits<long double>::quiet_NaN(), 1, DecimalRecord::kNaN, false, ""},
      // Exponent field all ones: the significand 2^63 or a clear integer bit is infinity.
      {FromBits(true, 0x7FFF, 0x4000000000000000ULL), 1, DecimalRecord::kInfinity, true, ""},
      {FromBits(true, 0x7FFF, 0xC000000000000000ULL), 1, DecimalRecord::kNaN, false, ""},
      // Bit patterns no arithmetic makes: unnormals read as the number their bits denote
      // (here 1.5 and -0.75), a pseudo-denormal and an unnormal zero as zero.
      {FromBits(false, 0x4000, 0x6000000000000000ULL), 1, 1, false, "15"},
      {FromBits(true, 0x3FFF, 0x6000000000000000ULL), 2, 0, true, "75"},
      {FromBits(false, 0x0001, 0x4000000000000000ULL), 18, 0, false, ""},
      {FromBits(false, 0x0000, 0x8000000000000000ULL), 18, 0, false, ""},
      {FromBits(true, 0x4000, 0), 1, 0, false, ""},
  };
  for (const Row& row : rows) {
    const DecimalRecord r = RealToDecimal(row.value, row.decimals);
    const std::string where = testing::Hex(row.value) + " d=" + std::to_string(row.decimals);
    EXPECT_EQ(r.DecimalExponent, row.exponent) << where;
    EXPECT_EQ(r.IsNegative, row.negative) << where;
    EXPECT_EQ(r.DigitString(), row.digits) << where;
  }
}

// The 18-digit string comes from two roundings (the scaling to extended, then to an
// integer), not from the exact value: 5877666957641366.14501953125 has the correct
// 18 digits 587766695764136615, the rule gives ...614.
TEST(RealToDecimal, EighteenDigitsAfterTwoRoundings) {
  const long double v = 5877666957641366.14501953125L;
  EXPECT_EQ(RealToDecimal(v, 18).DigitString(), "587766695764136614");
  EXPECT_EQ(RealToDecimal(v, 1).DigitString(), "58776669576413661");
}

TEST(RealToDecimal, DecimalsOutsideZeroToEighteenThrow) {
  EXPECT_THROW_MSG(RealToDecimal(1.0L, -1), std::invalid_argument,
                   "RealToDecimal: decimals must be 0 to 18");
  EXPECT_THROW_MSG(RealToDecimal(1.0L, 19), std::invalid_argument,
                   "RealToDecimal: decimals must be 0 to 18");
  EXPECT_NO_THROW(RealToDecimal(1.0L, 18));
}

// The record as RealToFixed reads it: its digits as a count of the d-th decimal.
bool RecordUnits(const DecimalRecord& r, int d, std::uint64_t& units) {
  const int zeros = d - (static_cast<int>(r.DigitCount) - r.DecimalExponent);
  if (zeros < 0 || r.DigitCount + zeros > 19) return false;
  units = 0;
  for (const char c : r.DigitString()) units = units * 10 + static_cast<unsigned>(c - '0');
  for (int i = 0; i < zeros; ++i) units *= 10;
  return true;
}

// RealToFixed against the record, on every value it takes: exactly the record's digits
// and sign, and a record that starts with a non-zero digit (what the fixed text relies on).
void ExpectFixedIsRecord(long double v, int d, int& covered) {
  FixedDecimal fixed;
  if (!RealToFixed(v, d, fixed)) return;
  ++covered;
  const DecimalRecord r = RealToDecimal(v, d);
  const std::string where = testing::Hex(v) + " d=" + std::to_string(d);
  std::uint64_t units = 0;
  ASSERT_TRUE(r.DigitCount == 0 || (RecordUnits(r, d, units) && r.Digits[0] != '0')) << where;
  ASSERT_EQ(fixed.Units, units) << where;
  ASSERT_EQ(fixed.IsNegative, r.IsNegative) << where;
}

TEST(RealToFixed, TheRecordAsOneInteger) {
  FixedDecimal f;
  ASSERT_TRUE(RealToFixed(-123.456L, 1, f));
  EXPECT_EQ(f.Units, 1235U);
  EXPECT_TRUE(f.IsNegative);
  ASSERT_TRUE(RealToFixed(-0.04L, 1, f));
  EXPECT_EQ(f.Units, 0U);
  EXPECT_FALSE(f.IsNegative);
  for (const long double v :
       {1E20L, 0.0L, -0.0L, 1E-5L, std::numeric_limits<long double>::infinity(),
        std::numeric_limits<long double>::quiet_NaN(),
        std::numeric_limits<long double>::denorm_min(),
        testing::FromBits(false, 0x4000, 0x6000000000000000ULL)})
    EXPECT_FALSE(RealToFixed(v, 1, f)) << testing::Hex(v);
  EXPECT_FALSE(RealToFixed(1.0L, -1, f));
  EXPECT_FALSE(RealToFixed(1.0L, 19, f));

  int covered = 0;
  // The rows of RealToDecimal's table and the worst cases of its two roundings.
  for (const long double v :
       {0.25L, 0.35L, -0.05L, 9.95L, 0.99995L, 123.456L, 5877666957641366.14501953125L,
        999999999999999999.5L, 15.0L, 8.0L, 0.095L, 0.0095L, 99999999999999999.0L, 0.1L})
    for (int d = 0; d <= 18; ++d) ExpectFixedIsRecord(v, d, covered);
  EXPECT_GT(covered, 150);
}

// Millions of values: labelled slow, skipped by a quick loop (ctest -LE slow).
TEST(RealToFixed, AgreesWithTheRecordOverMillionsOfValues) {
  int covered = 0;
  // Every one-decimal text from -20000.0 to 20000.0 as the reader reads it, and its
  // neighbours one unit in the last place away.
  for (int t = -200000; t <= 200000; ++t) {
    const long double v = static_cast<long double>(t) / 10.0L;
    for (const long double w : {v, std::nextafter(v, 1E30L), std::nextafter(v, -1E30L)})
      for (const int d : {0, 1, 2, 4}) ExpectFixedIsRecord(w, d, covered);
  }
  // Random bit patterns over the exponents RealToFixed takes and past them, and random
  // halves: n + 0.5 and n + 0.05 with n up to 10^17 sit on the roundings' ties.
  std::mt19937_64 rng(20261222);
  for (int i = 0; i < 300000; ++i) {
    const std::uint16_t exponent = static_cast<std::uint16_t>(0x3FF0 + rng() % 0x50);
    const long double v = testing::FromBits(rng() & 1, exponent, rng() | ExtendedBits::kIntegerBit);
    ExpectFixedIsRecord(v, static_cast<int>(rng() % 19), covered);
    const long double n = static_cast<long double>(rng() % (1ULL << (rng() % 57 + 1)));
    ExpectFixedIsRecord(n + 0.5L, static_cast<int>(rng() % 3), covered);
    ExpectFixedIsRecord(n / 10.0L + 0.05L, static_cast<int>(rng() % 3), covered);
  }
  EXPECT_GT(covered, 4000000);
}

}  // namespace
}  // namespace fit
