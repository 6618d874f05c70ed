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
#include "core/least_squares.h"
#include "core/points.h"
#include "core/scaling.h"
#include "core_test_support.h"

namespace fit {
namespace {

using K = ArithErrorKind;

// The examples of core/checked_arith.h are rows of checked_arith_test.cpp's tables.

TEST(HeaderExamples, ExtendedBits) {
  // The fields are sign, biased exponent and significand. The bias is 0x3FFF, and the
  // significand's top bit is the explicit integer bit, so 1.0 has just that bit set. Exponent
  // field 1 with the same significand is the smallest normal, 2^-16382.
  EXPECT_EQ(ExtendedBits::Of(1.0L), (ExtendedBits{false, 0x3FFF, 0x8000000000000000}));
  EXPECT_EQ(ExtendedBits::Of(-0x1p-16382L), (ExtendedBits{true, 0x0001, 0x8000000000000000}));
  // One ulp below the extended real nearest to 1E300.
  const ExtendedBits mark{false, 0x43E3, 0xBF21E44003ACDD2C};
  EXPECT_SAME_BITS(mark.Value(), std::nextafter(1E300L, 0.0L));
  EXPECT_EQ(ExtendedBits::Of(-2.0L).Text(), "-4000:8000000000000000");
  EXPECT_EQ(ExtendedBits::Of(mark.Value()), mark);
  EXPECT_EQ(ExtendedBits::Of(std::numeric_limits<long double>::denorm_min()),
            (ExtendedBits{false, 0, 1}));
  EXPECT_EQ(ExtendedBits::Of(std::numeric_limits<long double>::infinity()),
            (ExtendedBits{false, 0x7FFF, 0x8000000000000000}));
  EXPECT_EQ(ExtendedBits::Of(1.0L).UnbiasedExponent(), 0);
  // 0.75 is 1.5 x 2^-1, so the exponent is -1 and not 0.
  EXPECT_EQ(ExtendedBits::Of(0.75L).UnbiasedExponent(), -1);
  // The padding after the 10 bytes of the value may carry anything (the ordering keeps an
  // index there).
  unsigned char raw[sizeof(long double)];
  const long double v = -0x1.8p-16000L;
  std::memcpy(raw, &v, sizeof raw);
  std::memset(raw + 10, 0xFF, sizeof raw - 10);
  // Holds only if OfBytes ignores the bytes just overwritten with 0xFF.
  EXPECT_EQ(ExtendedBits::OfBytes(raw), ExtendedBits::Of(v));
}

// The value classes, on one pattern of each kind the x87 format has.
TEST(HeaderExamples, ExtendedBitsValueClasses) {
  constexpr std::uint64_t kTop = ExtendedBits::kIntegerBit;
  // The classes overlap: zero and pseudo-denormal also count as zeroOrDenormal, and infinity as
  // infinityOrNaN. An unnormal, with a non-zero exponent but a clear integer bit, falls in none of
  // them. A pseudo-infinity has the top exponent, so it counts as infinityOrNaN, yet without the
  // integer bit it is not an infinity.
  const struct {
    const char* name;
    ExtendedBits bits;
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
    EXPECT_EQ(row.bits.HasIntegerBit(), (row.bits.Significand & kTop) != 0);
  }
}

TEST(HeaderExamples, Points) {
  EXPECT_EQ(StartY[0], 2.1L);
  // The cast value was first rounded to 53 significand bits, and widening it does not bring back
  // the bits the L literal keeps.
  EXPECT_NE(StartY[0], static_cast<long double>(2.1));  // not the double 2.1
}

// The -1 presets differ from the zeros a fit stores when it shows its notice, so an untouched
// result can be told from a rejected one.
struct Fit {
  long double M = -1, B = -1, R = -1;
  std::vector<std::string> notices;
};

// The recorder must exist before the fit runs. An ArithError passes straight through and the Fit
// is lost, so a case that checks what was stored before an error has to call LeastSquares itself.
Fit RunFit(const TRealPointArray& points) {
  testing::NoticeRecorder recorder;
  Fit fit;
  LeastSquares(points, fit.M, fit.B, fit.R);
  fit.notices = recorder.Texts;
  return fit;
}

TEST(HeaderExamples, LeastSquares) {
  const TRealPointArray builtIn = testing::BuiltInPoints();
  const Fit f = RunFit(builtIn);
  EXPECT_NEAR(f.M, 2.18L, 5e-7L);
  EXPECT_NEAR(f.B, -0.34L, 5e-7L);
  EXPECT_NEAR(f.R, 0.994615L, 5e-7L);
  EXPECT_NEAR(f.R * f.R, 0.989259L, 5e-7L);  // R squared
  EXPECT_TRUE(f.notices.empty());

  const Fit rising = RunFit({{0, 0}, {1, 1}});
  EXPECT_EQ(rising.M, 1);
  EXPECT_EQ(rising.B, 0);
  // Rounding leaves R one unit in the last place above 1, so code using R must not assume that its
  // magnitude stays within 1.
  EXPECT_EQ(rising.R, 1 + 0x1p-63L);

  const std::vector<std::string> notice = {
      "LeastSquares() Error - X or Y  values cannot all be the same"};
  const Fit flat = RunFit({{0, 2}, {1, 2}, {2, 2}});
  EXPECT_EQ(flat.notices, notice);
  EXPECT_EQ(flat.M, 0);
  EXPECT_EQ(flat.B, 0);
  EXPECT_EQ(flat.R, 0);
  // These X differ, but n·SumX2 - SumX² is exactly 2^-80, far below the last bit of products near
  // 4, so they are taken as equal.
  EXPECT_EQ(RunFit({{1, 5}, {1 + 0x1p-40L, 6}}).notices, notice);

  // The same constant Y, 0.1, ends differently by count: with five points rounding lets the fit
  // through with slope 0, with eight it raises an error.
  TRealPointArray five, eight;
  for (int i = 0; i < 8; ++i) {
    eight.push_back({static_cast<long double>(i), 0.1L});
    if (i < 5) five.push_back(eight.back());
  }
  const Fit f5 = RunFit(five);
  EXPECT_TRUE(f5.notices.empty());
  EXPECT_EQ(f5.M, 0);
  EXPECT_EQ(f5.B, 0.1L);
  EXPECT_EQ(f5.R, 0);

  long double M = -1, B = -1, R = -1;
  EXPECT_EQ(KindOf([&] { LeastSquares(eight, M, B, R); }), K::InvalidOp);
  EXPECT_NE(M, -1);  // M and B already stored
  EXPECT_NE(B, -1);
  // The error comes before R is stored, so R keeps its preset.
  EXPECT_EQ(R, -1);
}

TEST(HeaderExamples, Scaling) {
  const TRealPointArray builtIn = testing::BuiltInPoints();
  TPointArray pixels;
  TScaling s;
  ComputeScaling(builtIn, 659, 271, pixels, s);
  // The scales fit 1.25 times the data's span: 659 / (4 x 1.25) = 131.8 and 271 / (8.9 x 1.25) =
  // 24.359551, negative because screen Y grows downwards.
  EXPECT_NEAR(s.XScale, 131.8L, 5e-7L);
  EXPECT_NEAR(s.YScale, -24.359551L, 5e-7L);
  EXPECT_EQ(s.XOffset, -66);
  EXPECT_EQ(s.YOffset, 294);
  // The offset is added before the cut to an integer: for Y = 2.1, -51.155 + 294 = 242.845 gives
  // 242, while cutting first would give 243.
  EXPECT_EQ(pixels, (TPointArray{{65, 242}, {197, 198}, {329, 145}, {461, 101}, {593, 26}}));

  // The cut goes toward zero; rounding down would give -1 for X.
  EXPECT_EQ(ToScreen({1, -1, 0, 0}, -0.7L, 0), (TPoint{0, 0}));
  // Equal X leave a zero span to divide by; a single point and an empty list end in the same
  // error.
  EXPECT_EQ(KindOf([&] { ComputeScaling({{1, 2}, {1, 3}}, 659, 271, pixels, s); }), K::ZeroDivide);
  EXPECT_EQ(KindOf([&] { ComputeScaling({{1, 2}}, 659, 271, pixels, s); }), K::ZeroDivide);
  EXPECT_EQ(KindOf([&] { ComputeScaling({}, 659, 271, pixels, s); }), K::ZeroDivide);
  EXPECT_TRUE(pixels.empty());

  long double M = 0, B = 0, R = 0;
  testing::NoticeRecorder recorder;
  LeastSquares(builtIn, M, B, R);
  // Computes s afresh, since the failing calls above were handed the same variable.
  ComputeScaling(builtIn, 659, 271, pixels, s);
  const LineEnds ends = FittedLineEnds(s, 659, M, B);
  EXPECT_TRUE(recorder.Texts.empty());
  // At pixel 0, X is 66 / 131.8 = 0.5008, the line gives Y = 0.7517, and -24.359551 x 0.7517 + 294
  // = 275.69 cuts to 275. At pixel 659, X = 5.5008 and Y = 11.6517 lead to 10.17, cut to 10.
  EXPECT_EQ(ends.Left, (TPoint{0, 275}));
  EXPECT_EQ(ends.Right, (TPoint{659, 10}));
}

}  // namespace
}  // namespace fit
