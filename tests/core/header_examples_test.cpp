// The worked examples in the comments of the fitting-core headers, as written there.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "base/extended.h"
#include "core/checked_arith.h"
#include "core/exact_round.h"
#include "core/exact_sums.h"
#include "core/fit_statistics.h"
#include "core/least_squares.h"
#include "core/points.h"
#include "core/scaling.h"
#include "support/core_test_support.h"

namespace fit {
namespace {

using K = ArithErrorKind;

// The examples of core/checked_arith.h are rows of checked_arith_test.cpp's tables.

TEST(HeaderExamples, ExtendedBits) {
  // The exponent field is biased by 0x3FFF, so 2^0 holds 0x3FFF. The leading 1 of the significand
  // is an explicit bit of the format, hence 0x8000000000000000 for a plain power of two.
  EXPECT_EQ(ExtendedBits::Of(1.0L), (ExtendedBits{false, 0x3FFF, 0x8000000000000000}));
  // The smallest normal magnitude: -16382 + 16383 gives an exponent field of 1.
  EXPECT_EQ(ExtendedBits::Of(-0x1p-16382L), (ExtendedBits{true, 0x0001, 0x8000000000000000}));
  // One ulp below the extended real nearest to 1E300.
  const ExtendedBits mark{false, 0x43E3, 0xBF21E44003ACDD2C};
  EXPECT_SAME_BITS(mark.Value(), std::nextafter(1E300L, 0.0L));
  EXPECT_EQ(ExtendedBits::Of(-2.0L).Text(), "-4000:8000000000000000");
  EXPECT_EQ(ExtendedBits::Of(mark.Value()), mark);
  // A denormal has exponent field 0 and no integer bit, so the smallest one is the lone last bit.
  EXPECT_EQ(ExtendedBits::Of(std::numeric_limits<long double>::denorm_min()),
            (ExtendedBits{false, 0, 1}));
  EXPECT_EQ(ExtendedBits::Of(std::numeric_limits<long double>::infinity()),
            (ExtendedBits{false, 0x7FFF, 0x8000000000000000}));
  EXPECT_EQ(ExtendedBits::Of(1.0L).UnbiasedExponent(), 0);
  // 0.75 is 1.5 · 2^-1, so its field is 0x3FFE and the unbiased exponent -1.
  EXPECT_EQ(ExtendedBits::Of(0.75L).UnbiasedExponent(), -1);
  // The padding after the 10 bytes of the value may carry anything (the ordering keeps an
  // index there).
  unsigned char raw[sizeof(long double)];
  const long double v = -0x1.8p-16000L;
  std::memcpy(raw, &v, sizeof raw);
  // Only the bytes after the tenth are overwritten, so the equality below holds only if OfBytes
  // ignores them.
  std::memset(raw + 10, 0xFF, sizeof raw - 10);
  EXPECT_EQ(ExtendedBits::OfBytes(raw), ExtendedBits::Of(v));
}

// The value classes, on one pattern of each kind the x87 format has.
TEST(HeaderExamples, ExtendedBitsValueClasses) {
  constexpr std::uint64_t kTop = ExtendedBits::kIntegerBit;
  const struct {
    const char* name;
    ExtendedBits bits;
    // The classes overlap: a zero and a pseudo-denormal also count as zeroOrDenormal, and an
    // infinity as infinityOrNaN. An unnormal, with a nonzero exponent but no integer bit, is in
    // none of them; a pseudo-infinity is in infinityOrNaN without being an infinity.
    bool zeroOrDenormal, zero, pseudoDenormal, infinityOrNaN, infinity, normal;
  } rows[] = {
      {"zero", {true, 0, 0}, true, true, false, false, false, false},
      {"denormal", {false, 0, 1}, true, false, false, false, false, false},
      {"pseudo-denormal", {false, 0, kTop | 1}, true, false, true, false, false, false},
      {"normal", {false, 0x3FFF, kTop}, false, false, false, false, false, true},
      {"largest", {false, 0x7FFE, ~0ULL}, false, false, false, false, false, true},
      {"unnormal", {false, 0x3FFF, 1}, false, false, false, false, false, false},
      {"infinity", {true, 0x7FFF, kTop}, false, false, false, true, true, false},
      {"NaN", {false, 0x7FFF, kTop | 1}, false, false, false, true, false, false},
      {"pseudo-infinity", {false, 0x7FFF, 0}, false, false, false, true, false, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.bits.IsZeroOrDenormal(), row.zeroOrDenormal);
    EXPECT_EQ(row.bits.IsZero(), row.zero);
    EXPECT_EQ(row.bits.IsPseudoDenormal(), row.pseudoDenormal);
    EXPECT_EQ(row.bits.IsInfinityOrNaN(), row.infinityOrNaN);
    EXPECT_EQ(row.bits.IsInfinity(), row.infinity);
    EXPECT_EQ(row.bits.IsNormal(), row.normal);
    // Has no column in the table, since the expected answer can be read straight from the
    // significand.
    EXPECT_EQ(row.bits.HasIntegerBit(), (row.bits.Significand & kTop) != 0);
  }
}

TEST(HeaderExamples, Points) {
  EXPECT_EQ(StartY[0], 2.1L);
  EXPECT_NE(StartY[0], static_cast<long double>(2.1));  // not the double 2.1
}

// The -1 defaults make a result that was never stored differ from the zeros that go with a notice.
struct Fit {
  long double M = -1, B = -1, R = -1;
  std::vector<std::string> notices;
};

// Turns the notice into a list, empty when the fit succeeds, and copies its text into a string. An
// ArithError passes through, so the caller then gets no Fit.
Fit RunFit(const TRealPointArray& points) {
  Fit fit;
  const std::string_view notice = LeastSquares(points, fit.M, fit.B, fit.R);
  if (!notice.empty()) fit.notices.emplace_back(notice);
  return fit;
}

TEST(HeaderExamples, LeastSquares) {
  const TRealPointArray builtIn = testing::BuiltInPoints();
  const Fit f = RunFit(builtIn);
  // The hex strings pin every bit; the decimal checks after them tie those bits to rounded
  // figures, 5e-7 being half a unit in the sixth decimal.
  EXPECT_EQ(testing::Hex(f.M), "4000:8B851EB851EB851F");
  EXPECT_EQ(testing::Hex(f.B), "-3FFD:AE147AE147AE147D");
  EXPECT_EQ(testing::Hex(f.R), "3FFE:FE9F164AE026600B");
  EXPECT_NEAR(f.M, 2.18L, 5e-7L);
  EXPECT_NEAR(f.B, -0.34000000000000000006L, 1e-20L);
  EXPECT_NEAR(f.R, 0.994615L, 5e-7L);
  EXPECT_TRUE(f.notices.empty());

  const Fit rising = RunFit({{0, 0}, {1, 1}});
  EXPECT_SAME_BITS(rising.M, 1.0L);
  EXPECT_SAME_BITS(rising.B, 0.0L);
  EXPECT_SAME_BITS(rising.R, 1.0L);

  // The slope is 1 / 2^-40 = 2^40, with exponent field 0x3FFF + 40 = 0x4027. The intercept is 5 -
  // 2^40, just short of a power of two in magnitude, so its field is one lower.
  const Fit close = RunFit({{1, 5}, {1 + 0x1p-40L, 6}});
  EXPECT_TRUE(close.notices.empty());
  EXPECT_EQ(testing::Hex(close.M), "4027:8000000000000000");
  EXPECT_EQ(testing::Hex(close.B), "-4026:FFFFFFFFFB000000");

  const std::vector<std::string> notice = {
      "LeastSquares() Error - X or Y  values cannot all be the same"};
  const Fit flat = RunFit({{0, 2}, {1, 2}, {2, 2}});
  EXPECT_EQ(flat.notices, notice);
  EXPECT_EQ(flat.M, 0);
  EXPECT_EQ(flat.B, 0);
  EXPECT_EQ(flat.R, 0);
  // 0.1 has no exact binary form, so equal Y must be recognised without being misled by rounding
  // in their sum.
  TRealPointArray five;
  for (int i = 0; i < 5; ++i) five.push_back({static_cast<long double>(i), 0.1L});
  EXPECT_EQ(RunFit(five).notices, notice);

  constexpr long double kMax = std::numeric_limits<long double>::max();
  // Kept outside RunFit, whose result would be lost in the throw. The slope would be 2 · max, and
  // the -1 values show that nothing was stored before the error.
  long double M = -1, B = -1, R = -1;
  EXPECT_EQ(KindOf([&] { (void)LeastSquares({{0, -kMax}, {1, kMax}}, M, B, R); }), K::Overflow);
  EXPECT_EQ(M, -1);
  EXPECT_EQ(B, -1);
  EXPECT_EQ(R, -1);
}

TEST(HeaderExamples, ExactSums) {
  ExactSum s;
  s.Add(0.1L);
  s.Add(-0.1L);
  EXPECT_TRUE(s.IsZero());
  // The product, 2^-32890, lies far below the smallest long double, 2^-16445, yet the sum keeps
  // it.
  s.AddProduct(0x1p-16445L, 0x1p-16445L);
  EXPECT_EQ(s.ToText(), "0x1p-32890");
  EXPECT_EQ(s.Sign(), 1);
  // Adds 2^49149 to the tiny term still held from above; 49149 + 32890 = 82039 is the distance
  // between the two bits.
  s.AddProduct(0x1p16383L, 0x1p16383L, 0x1p16383L);
  // 2^-32890 · (2^82039 + 1): an 8, then 20508 zeros, then a 1.
  EXPECT_EQ(s.ToText(), "0x8" + std::string(20508, '0') + "1p-32890");
  ExactSum a, b;
  a.Add(1);
  b.Add(0x1p-60L);
  a.Merge(b);
  // 1 + 2^-60 is (2^60 + 1) · 2^-60, and the text writes that odd integer in hex before the
  // exponent.
  EXPECT_EQ(a.ToText(), "0x1000000000000001p-60");

  const struct {
    long double value;
    const char* text;
  } texts[] = {{1, "0x1p0"}, {-0.75L, "-0x3p-2"}};
  for (const auto& t : texts) {
    ExactSum one;
    one.Add(t.value);
    EXPECT_EQ(one.ToText(), t.text);
  }
  // 0x2p0 would be a second spelling of 0x1p1, and 0x01p0 of 0x1p0. The others lack the prefix and
  // exponent, or have an exponent of 99999.
  for (const char* bad : {"0x2p0", "0x01p0", "1", "0x1p99999"})
    EXPECT_FALSE(ExactSum::FromText(bad).has_value()) << bad;

  ExactFitSums sums;
  sums.Add(1, 2);
  sums.Add(3, 4);
  // After the count 2 come the sums of X = 4, Y = 6, X² = 10, Y² = 20 and XY = 2 + 12 = 14, each
  // as an odd integer times a power of two.
  EXPECT_EQ(sums.ToText(), "exact-sums/1 2 0x1p2 0x3p1 0x5p1 0x5p2 0x7p1");
}

TEST(HeaderExamples, ExactRound) {
  EXPECT_SAME_BITS(RoundQuotient(1, 10, 0), 0.1L);
  // 2^-16446 is exactly halfway between 0 and the smallest denormal, and the tie goes to the even
  // neighbour, 0.
  EXPECT_SAME_BITS(RoundQuotient(1, 1, -16446), 0.0L);
  // 3 · 2^-16447 is three quarters of the smallest denormal, so it rounds away from zero to it.
  EXPECT_SAME_BITS(RoundQuotient(-3, 1, -16447), -0x1p-16445L);
  EXPECT_SAME_BITS(RoundQuotient(0, 7, 5), 0.0L);
  EXPECT_SAME_BITS(RoundQuotient(1, 1, 16384), std::numeric_limits<long double>::infinity());
  EXPECT_SAME_BITS(RoundSqrtQuotient(2, 1, 0), std::sqrt(2.0L));
  // The power of two is under the root: sqrt(9/4 · 2^-2) = sqrt(9/16) = 0.75.
  EXPECT_SAME_BITS(RoundSqrtQuotient(9, 4, -2), 0.75L);
  const long double third = RoundQuotient(-1, 3, -16400);
  EXPECT_TRUE(std::fpclassify(third) == FP_SUBNORMAL && third < 0);
}

TEST(HeaderExamples, FitStatistics) {
  const FitStatistics s = ComputeFitStatistics(testing::BuiltInPoints());
  const Fit f = RunFit(testing::BuiltInPoints());
  EXPECT_SAME_BITS(s.M, f.M);
  EXPECT_SAME_BITS(s.B, f.B);
  EXPECT_SAME_BITS(s.R, f.R);
  EXPECT_NEAR(s.RSquared, 0.989259L, 5e-7L);
  // The squared residuals add up to 0.516, and 0.516 / (5 - 2) = 0.172. The factor 1.1 further
  // down is 1/5 + 3²/10.
  EXPECT_NEAR(s.S, std::sqrt(0.172L), 1e-18L);
  EXPECT_NEAR(s.SeM, std::sqrt(0.172L) / std::sqrt(10.0L), 1e-18L);
  EXPECT_NEAR(s.SeB, std::sqrt(0.172L) * std::sqrt(1.1L), 1e-18L);

  const FitStatistics two = ComputeFitStatistics({{0, 0}, {1, 1}});
  EXPECT_TRUE(two.Fitted);
  EXPECT_SAME_BITS(two.B, 0.0L);
  EXPECT_EQ(two.R, 1);
  EXPECT_EQ(two.RSquared, 1);
  // With two points the divisor n - 2 is 0, so the spread is undefined although the line fits;
  // three points on a line give a true zero instead.
  EXPECT_TRUE(std::isnan(two.S) && std::isnan(two.SeM) && std::isnan(two.SeB));

  const FitStatistics line = ComputeFitStatistics({{0, 0}, {1, 1}, {2, 2}});
  EXPECT_SAME_BITS(line.S, 0.0L);
  EXPECT_SAME_BITS(line.SeM, 0.0L);
  EXPECT_SAME_BITS(line.SeB, 0.0L);

  const FitStatistics flat = ComputeFitStatistics({{0, 2}, {1, 2}, {2, 2}});
  EXPECT_FALSE(flat.Fitted);
  EXPECT_TRUE(std::isnan(flat.M) && std::isnan(flat.B) && std::isnan(flat.R) &&
              std::isnan(flat.RSquared) && std::isnan(flat.S));

  constexpr long double kMax = std::numeric_limits<long double>::max();
  const FitStatistics past =
      ComputeFitStatistics({{0, 0}, {0x1p-10L, 0}, {0, kMax}, {0x1p-10L, kMax}});
  EXPECT_SAME_BITS(past.M, 0.0L);
  EXPECT_SAME_BITS(past.B, kMax / 2);
  EXPECT_SAME_BITS(past.SeB, kMax / 2);
  // Compared as a ratio, because an absolute difference near the top of the range could not be
  // held to a small tolerance. The four residuals are max/2 in size, so their squares sum to max²,
  // halved under the root.
  EXPECT_NEAR(static_cast<double>(past.S / (kMax / std::sqrt(2.0L)) - 1), 0.0, 1e-18);
  EXPECT_SAME_BITS(past.SeM, std::numeric_limits<long double>::infinity());
}

TEST(HeaderExamples, Scaling) {
  const TRealPointArray builtIn = testing::BuiltInPoints();
  TPointArray pixels;
  TScaling s;
  ComputeScaling(builtIn, 659, 271, pixels, s);
  // 659 · 0.8 / (5 - 1) = 131.8, and the X offset is 65 - trunc(131.8) = -66.
  EXPECT_NEAR(s.XScale, 131.8L, 5e-7L);
  EXPECT_NEAR(s.YScale, -24.359551L, 5e-7L);
  EXPECT_EQ(s.XOffset, -66);
  EXPECT_EQ(s.YOffset, 294);
  EXPECT_EQ(pixels, (TPointArray{{65, 242}, {197, 198}, {329, 145}, {461, 101}, {593, 26}}));

  // Truncation is toward zero: -0.7 becomes 0, where rounding down would give -1.
  EXPECT_EQ(ToScreen({1, -1, 0, 0}, -0.7L, 0), (TPoint{0, 0}));
  EXPECT_EQ(KindOf([&] { ComputeScaling({{1, 2}, {1, 3}}, 659, 271, pixels, s); }), K::ZeroDivide);
  EXPECT_EQ(KindOf([&] { ComputeScaling({{1, 2}}, 659, 271, pixels, s); }), K::ZeroDivide);
  EXPECT_EQ(KindOf([&] { ComputeScaling({}, 659, 271, pixels, s); }), K::ZeroDivide);
  // The last failed call had no points, and the list was resized to that length before the error.
  EXPECT_TRUE(pixels.empty());

  long double M = 0, B = 0, R = 0;
  EXPECT_EQ(LeastSquares(builtIn, M, B, R), "");
  // The failing calls above used the same pixels and s, so both are filled again before s is used
  // for the line.
  ComputeScaling(builtIn, 659, 271, pixels, s);
  const LineEnds ends = FittedLineEnds(s, 659, M, B);
  // Column 0 is X = 66 / 131.8, about 0.501, where the line is at about 0.752; 294 - 24.36 · 0.752
  // is about 275.7, truncated to 275.
  EXPECT_EQ(ends.Left, (TPoint{0, 275}));
  EXPECT_EQ(ends.Right, (TPoint{659, 10}));
}

}  // namespace
}  // namespace fit
