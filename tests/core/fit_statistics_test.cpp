#include "core/fit_statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "core/least_squares.h"
#include "support/core_test_support.h"

namespace fit {
namespace {

using testing::BuiltInPoints;

// M, B and R are the fit's own bits, on lists of many different roundings.
TEST(FitStatistics, TheFitsOwnValues) {
  std::mt19937_64 random(18);
  std::uniform_real_distribution<double> value(-1e6, 1e6);
  for (int list = 0; list < 200; ++list) {
    TRealPointArray points(3 + list % 40);
    for (TRealPoint& p : points) {
      p.X = static_cast<long double>(value(random)) / 3;
      p.Y = static_cast<long double>(value(random)) / 7;
    }
    long double m = 0, b = 0, r = 0;
    EXPECT_EQ(LeastSquares(points, m, b, r), "");
    const FitStatistics s = ComputeFitStatistics(points);
    ASSERT_TRUE(s.Fitted);
    EXPECT_EQ(s.N, points.size());
    EXPECT_SAME_BITS(s.M, m);
    EXPECT_SAME_BITS(s.B, b);
    EXPECT_SAME_BITS(s.R, r);
  }
}

// The built-in points: residuals 0.26, -0.12, -0.1, -0.48, 0.44; Sxx = 10, mean X 3. The
// bits are the exact values for the points as held, rounded once, from exact rational
// arithmetic independent of this code; within 1e-18 of the values of the decimals.
TEST(FitStatistics, BuiltInPoints) {
  const FitStatistics s = ComputeFitStatistics(BuiltInPoints());
  ASSERT_TRUE(s.Fitted);
  struct Row {
    const char* name;
    long double got, bits, decimal;
  };
  for (const Row& row :
       {Row{"R2", s.RSquared, 0x1.fa8026328f7f155cp-1L, 0.989258950874271440466L},
        Row{"S", s.S, 0x1.a8aeac73d6505668p-2L, 0.414728827066554417491179735997L},
        Row{"SeM", s.SeM, 0x1.0c97ba012f6a40cep-3L, 0.131148770486040013046882199953L},
        Row{"SeB", s.SeB, 0x1.bd691b5c54cf0162p-2L, 0.434971263418630909445560500921L}}) {
    EXPECT_SAME_BITS(row.got, row.bits) << row.name;
    EXPECT_NEAR(static_cast<double>((row.got - row.decimal) / row.decimal), 0.0, 1e-18) << row.name;
  }
}

TEST(FitStatistics, EdgeCases) {
  const long double nan = std::numeric_limits<long double>::quiet_NaN();
  struct Row {
    const char* name;
    TRealPointArray points;
    bool fitted;
    long double m, b, s;  // NaN: undefined
  };
  const Row rows[] = {
      {"empty", {}, false, nan, nan, nan},
      {"one point", {{1, 2}}, false, nan, nan, nan},
      {"all X equal", {{1, 2}, {1, 3}, {1, 4}}, false, nan, nan, nan},
      {"all Y equal", {{0, 2}, {1, 2}, {2, 2}}, false, nan, nan, nan},
      {"two points: a line, no spread", {{0, 0}, {1, 1}}, true, 1, 0, nan},
      {"a perfect line", {{0, 1}, {1, 3}, {2, 5}}, true, 2, 1, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const FitStatistics s = ComputeFitStatistics(row.points);
    EXPECT_EQ(s.N, row.points.size());
    EXPECT_EQ(s.Fitted, row.fitted);
    EXPECT_SAME_BITS(s.M, row.m);
    EXPECT_SAME_BITS(s.B, row.b);
    EXPECT_SAME_BITS(s.S, row.s);
    EXPECT_SAME_BITS(s.SeM, row.s);  // undefined together, zero together
    EXPECT_SAME_BITS(s.SeB, row.s);
    if (!row.fitted) {
      EXPECT_TRUE(std::isnan(s.R) && std::isnan(s.RSquared));
    }
  }
}

// Long lists, whose sums are taken on every core: the spread matches a second pass in
// binary128, every point counted once, to about the last bits.
TEST(FitStatistics, LongListsCountEveryPointOnce) {
  std::mt19937_64 random(22);
  std::uniform_real_distribution<double> noise(-50, 50);
  for (const std::size_t n : {std::size_t{1} << 15, (std::size_t{1} << 15) + 1,
                              3 * (std::size_t{1} << 15) - 7, (std::size_t{1} << 18) + 12345}) {
    SCOPED_TRACE(n);
    TRealPointArray points(n);
    for (std::size_t i = 0; i < n; ++i)
      points[i] = {static_cast<long double>(i) / 8,
                   2.5L * i + static_cast<long double>(noise(random))};
    const FitStatistics s = ComputeFitStatistics(points);
    ASSERT_TRUE(s.Fitted);
    __float128 sumX = 0, sxx = 0, ssr = 0;
    for (const TRealPoint& p : points) sumX += p.X;
    const __float128 xMean = sumX / n;
    for (const TRealPoint& p : points) {
      sxx += (p.X - xMean) * (p.X - xMean);
      const __float128 e = p.Y - static_cast<__float128>(s.M) * p.X - s.B;
      ssr += e * e;
    }
    const long double wantS = std::sqrt(static_cast<long double>(ssr / (n - 2)));
    const long double wantSeM = wantS / std::sqrt(static_cast<long double>(sxx));
    EXPECT_NEAR(static_cast<double>(s.S / wantS - 1), 0.0, 1e-16);
    EXPECT_NEAR(static_cast<double>(s.SeM / wantSeM - 1), 0.0, 1e-16);
  }
}

// M or B past the range is the fit's overflow; a statistic past it is an infinity. Here Y
// does not follow X (M = 0, B = max/2) and the X differ by 2^-10, so that SeM = S / 2^-10.
TEST(FitStatistics, PastTheRange) {
  constexpr long double kMax = std::numeric_limits<long double>::max();
  EXPECT_EQ(KindOf([] {
              ComputeFitStatistics({{0, -kMax}, {1, kMax}});
            }),
            ArithErrorKind::Overflow);
  const FitStatistics s =
      ComputeFitStatistics({{0, 0}, {0x1p-10L, 0}, {0, kMax}, {0x1p-10L, kMax}});
  ASSERT_TRUE(s.Fitted);
  EXPECT_SAME_BITS(s.M, 0.0L);
  EXPECT_SAME_BITS(s.B, kMax / 2);
  EXPECT_SAME_BITS(s.S, 0x1.6a09e667f3bcc908p+16383L);  // sqrt(max² / 2)
  EXPECT_SAME_BITS(s.SeM, std::numeric_limits<long double>::infinity());
  EXPECT_SAME_BITS(s.SeB, kMax / 2);
}

}  // namespace
}  // namespace fit
