/*
 * Pins the points where the checked extended-precision operations stop returning a value and raise
 * an arithmetic error, and the exact results just inside those points. Failing calls go through
 * KindOf, which turns the raised error into its kind and adds a test failure when nothing is
 * raised; accepted calls are compared directly. The last test looks at the low 32 bits of a 64-bit
 * integer and is decided at compile time.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "base/extended.h"
#include "core/checked_arith.h"
#include "support/core_test_support.h"

namespace fit {
namespace {

constexpr long double kMax = std::numeric_limits<long double>::max();
constexpr long double kDenormMin = std::numeric_limits<long double>::denorm_min();

// With the header's examples.
TEST(CheckedArith, ErrorKindTable) {
  using K = ArithErrorKind;
  const struct {
    const char* what;
    long double (*op)(long double, long double);
    long double a, b;
    ArithErrorKind kind;
  } rows[] = {
      {"1 / 0", CheckedDiv, 1.0L, 0.0L, K::ZeroDivide},
      {"-denorm / -0", CheckedDiv, -kDenormMin, -0.0L, K::ZeroDivide},
      {"0 / 0", CheckedDiv, 0.0L, 0.0L, K::InvalidOp},
      {"-0 / 0", CheckedDiv, -0.0L, 0.0L, K::InvalidOp},
      {"max * 2", CheckedMul, kMax, 2.0L, K::Overflow},
      {"2^16000 * 2^16000", CheckedMul, 0x1p16000L, 0x1p16000L, K::Overflow},
      {"max + max", CheckedAdd, kMax, kMax, K::Overflow},
      {"-max - max", CheckedSub, -kMax, kMax, K::Overflow},
      {"max / 0.5", CheckedDiv, kMax, 0.5L, K::Overflow},
      {"1 / denorm", CheckedDiv, 1.0L, kDenormMin, K::Overflow},
  };
  // KindOf also returns InvalidOp when nothing was raised, so for a row that expects InvalidOp
  // this comparison would still hold; the failure KindOf adds is what catches a missing error
  // there.
  for (const auto& row : rows)
    EXPECT_EQ(KindOf([&] { row.op(row.a, row.b); }), row.kind) << row.what;
  for (const long double x : {-kDenormMin, -1.0L})
    EXPECT_EQ(KindOf([x] { CheckedSqrt(x); }), K::InvalidOp) << static_cast<double>(x);
}

TEST(CheckedArith, UnderflowAndSignedZeroPass) {
  EXPECT_EQ(CheckedMul(kDenormMin, 0.5L), 0.0L);           // rounds to zero: no error
  EXPECT_EQ(CheckedDiv(0x1p-16382L, 4.0L), 0x1p-16384L);   // a denormal result
  EXPECT_SAME_BITS(CheckedSqrt(-0.0L), -0.0L);             // sqrt(-0) = -0
  EXPECT_EQ(CheckedSqrt(2.0L), 0x1.6a09e667f3bcc908p+0L);  // correctly rounded
  EXPECT_EQ(CheckedAdd(kMax, -kMax), 0.0L);
  EXPECT_EQ(CheckedMul(kMax, 1.0L), kMax);  // the largest finite value
}

TEST(TruncToInt64, CutsTowardZeroWithinTheRange) {
  const struct {
    long double x;
    std::int64_t t;
  } cases[] = {
      {-0.7L, 0},
      {0.7L, 0},
      {-1.5L, -1},
      {2.999999L, 2},
      {-0x1p63L, INT64_MIN},                          // lowest: accepted
      {-0x1.0000000000000001p63L + 0.0L, INT64_MIN},  // rounds to -2^63 exactly
      {0x1.fffffffffffffffcp62L, INT64_MAX},          // 2^63 - 1: highest accepted
      {0x1.fffffffffffffff8p62L, INT64_MAX - 1},      // 2^63 - 2
      {0x1.fffffffffffffffap62L, INT64_MAX - 1},      // 2^63 - 1.5 cuts to 2^63 - 2
      {-0x1.fffffffffffffffep62L, INT64_MIN + 1},     // -(2^63 - 0.5) cuts to -(2^63 - 1)
  };
  for (const auto& c : cases) EXPECT_EQ(TruncToInt64(c.x), c.t) << static_cast<double>(c.x);
}

// The bounds apply to x itself and not to its integer part, so the two ends differ: 2^63 - 0.5 is
// refused although it would cut to 2^63 - 1, while -(2^63 - 0.5) is accepted in the test above.
TEST(TruncToInt64, OutsideTheRangeIsInvalid) {
  const long double outside[] = {
      0x1.fffffffffffffffep62L,   // 2^63 - 0.5: its integer part fits, the value does not
      0x1p63L,                    // 2^63
      -0x1.0000000000000002p63L,  // -2^63 - 1, the first below -2^63
      kMax,
      -kMax,
      std::numeric_limits<long double>::infinity(),
      std::numeric_limits<long double>::quiet_NaN(),
  };
  for (long double x : outside)
    EXPECT_EQ(KindOf([x] { TruncToInt64(x); }), ArithErrorKind::InvalidOp)
        << static_cast<double>(x);
}

// The last case is -(2^32 + 1), which is 2^32 - 1 modulo 2^32: 32 one bits, read as -1.
TEST(Low32, TwoComplementLowBits) {
  static_assert(Low32(0x1'0000'0005LL) == 5);
  static_assert(Low32(0xFFFF'FFFFLL) == -1);
  static_assert(Low32(0x8000'0000LL) == INT32_MIN);
  static_assert(Low32(-1) == -1);
  static_assert(Low32(INT64_MIN) == 0);
  static_assert(Low32(-0x1'0000'0001LL) == -1);
}

}  // namespace
}  // namespace fit
