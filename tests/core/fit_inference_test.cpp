/*
 * Tests the inference on a straight-line fit: the line, its standard errors, t, p, intervals, F
 * and sums of squares. Plain and Weighted feed points into exact accumulators and pass them to
 * InferFit. Q, TwoPass, RoundQ and RoundRoot work out the same figures a second way in rationals
 * and round at the end, so ExpectReference can demand equal bits. Other cases compare with NIST
 * and R figures to a tolerance, or with fractions worked out by hand. The rest covers degenerate
 * points, values past the range, column names, residuals, and the text and merging of weighted
 * sums.
 */
#include "core/fit_inference.h"

#include <gmpxx.h>
#include <gtest/gtest.h>
#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/distributions.h"
#include "core/fit_statistics.h"
#include "core/least_squares.h"
#include "support/core_test_support.h"

namespace fit {
namespace {

using testing::BuiltInPoints;

constexpr long double kInf = std::numeric_limits<long double>::infinity();

struct WeightedPoint {
  long double X, Y, W;
};

// The points reach InferFit only as accumulated sums, so whatever it reports must be derivable
// from those sums and the options.
FitInference Plain(const TRealPointArray& points, InferenceOptions options = {}) {
  ExactFitSums sums;
  for (const TRealPoint& p : points) sums.Add(p.X, p.Y);
  return InferFit(sums, options);
}

FitInference Weighted(const std::vector<WeightedPoint>& points, InferenceOptions options = {}) {
  WeightedFitSums sums;
  for (const WeightedPoint& p : points) sums.Add(p.X, p.Y, p.W);
  return InferFit(sums, options);
}

// The independent reference: the textbook two-pass formulas over exact rationals (means
// first, then the centred and residual sums point by point), rounded by MPFR. The
// roots are taken at 320 bits and then rounded to 64; a double rounding would need the
// exact root within 2^-256 of a tie.
mpq_class Q(long double v) {
  mpfr_t f;
  // 64 bits match the significand of an extended value, and MPFR's exponent range is far wider, so
  // a finite input converts without rounding.
  mpfr_init2(f, 64);
  mpfr_set_ld(f, v, MPFR_RNDN);
  mpq_class q;
  mpfr_exp_t e = 0;
  mpz_class m;
  // This yields an integer m and an exponent e with f = m · 2^e. The sign stays in m, so the
  // scaling below needs no case for negative values.
  e = mpfr_get_z_2exp(m.get_mpz_t(), f);
  mpfr_clear(f);
  q = m;
  if (e >= 0)
    mpq_mul_2exp(q.get_mpq_t(), q.get_mpq_t(), static_cast<mp_bitcnt_t>(e));
  else
    mpq_div_2exp(q.get_mpq_t(), q.get_mpq_t(), static_cast<mp_bitcnt_t>(-e));
  return q;
}

long double RoundQ(const mpq_class& q) {
  mpfr_t f;
  mpfr_init2(f, 64);
  // This is the one rounding. For results in the normal range of long double, mpfr_get_ld then has
  // nothing left to round.
  mpfr_set_q(f, q.get_mpq_t(), MPFR_RNDN);
  const long double v = mpfr_get_ld(f, MPFR_RNDN);
  mpfr_clear(f);
  return v;
}

// Takes the root of a quantity that must not be negative and puts the sign on afterwards. Rounding
// to nearest is symmetric, so the order of the two does not matter.
long double RoundRoot(const mpq_class& q, bool negative = false) {
  mpfr_t f, r;
  mpfr_init2(f, 320);
  mpfr_init2(r, 64);
  mpfr_set_q(f, q.get_mpq_t(), MPFR_RNDN);
  mpfr_sqrt(f, f, MPFR_RNDN);
  mpfr_set(r, f, MPFR_RNDN);
  const long double v = mpfr_get_ld(r, MPFR_RNDN);
  mpfr_clear(f);
  mpfr_clear(r);
  return negative ? -v : v;
}

// The p values and interval ends are left out because they need distribution functions, which
// rational arithmetic cannot supply. Other tests check them.
struct Reference {
  long double M, B, R, R2, SeM, SeB, S, R2Adj, TM, TB, F, SSReg, SSRes, Chi2Red;
};

// The points must give a nonzero total weight, some spread in X and Y, a nonzero residual sum and
// at least one degree of freedom. Otherwise a rational division by zero follows.
Reference TwoPass(const std::vector<WeightedPoint>& points, bool throughOrigin) {
  mpq_class w = 0, wx = 0, wy = 0;
  for (const WeightedPoint& p : points) {
    w += Q(p.W);
    wx += Q(p.W) * Q(p.X);
    wy += Q(p.W) * Q(p.Y);
  }
  // Through the origin the means are set to 0, so the centred sums turn into raw ones and b below
  // comes out as exactly 0. The rest of the function then needs few special cases.
  const mpq_class xMean = throughOrigin ? mpq_class(0) : mpq_class(wx / w);
  const mpq_class yMean = throughOrigin ? mpq_class(0) : mpq_class(wy / w);
  mpq_class sxx = 0, sxy = 0, syy = 0;
  for (const WeightedPoint& p : points) {
    const mpq_class dx = Q(p.X) - xMean, dy = Q(p.Y) - yMean;
    sxx += Q(p.W) * dx * dx;
    sxy += Q(p.W) * dx * dy;
    syy += Q(p.W) * dy * dy;
  }
  const mpq_class m = sxy / sxx, b = yMean - m * xMean;
  mpq_class ssRes = 0;
  for (const WeightedPoint& p : points) {
    const mpq_class r = Q(p.Y) - m * Q(p.X) - b;
    ssRes += Q(p.W) * r * r;
  }
  const mpq_class ssReg = syy - ssRes;
  const long n = static_cast<long>(points.size());
  // One parameter is estimated through the origin, two with an intercept. The count is of points,
  // whatever their weights.
  const long df = n - (throughOrigin ? 1 : 2);
  const mpq_class s2 = ssRes / df, r2 = ssReg / syy;
  const mpq_class varM = s2 / sxx;
  // The variance of the intercept uses the total weight w where the unweighted formula has n; with
  // weights of 1 the two are the same.
  const mpq_class varB = s2 * (1 / w + xMean * xMean / sxx);
  Reference ref;
  ref.M = RoundQ(m);
  ref.B = RoundQ(b);
  ref.R2 = RoundQ(r2);
  ref.R = RoundRoot(r2, m < 0);
  ref.SeM = RoundRoot(varM);
  // An intercept fixed at 0 is not estimated, so it has no standard error and, below, no t value.
  ref.SeB = throughOrigin ? NAN : RoundRoot(varB);
  ref.S = RoundRoot(s2);
  // Without an intercept the total has n degrees of freedom, not n - 1. For the points (4, 3), (5,
  // 4), (6, 4), r2 is 3136/3157, so this is 1 - (21/3157) · 3/2 = 6251/6314.
  ref.R2Adj = RoundQ(1 - (1 - r2) * (throughOrigin ? n : n - 1) / df);
  // Forming t² as a rational and taking one root avoids dividing by an already rounded standard
  // error. Squaring loses the sign, so it comes back from m.
  ref.TM = RoundRoot(m * m / varM, m < 0);
  ref.TB = throughOrigin ? NAN : RoundRoot(b * b / varB, b < 0);
  // The regression has one degree of freedom in both models, so ssReg is its own mean square.
  ref.F = RoundQ(ssReg / s2);
  ref.SSReg = RoundQ(ssReg);
  ref.SSRes = RoundQ(ssRes);
  ref.Chi2Red = RoundQ(s2);
  return ref;
}

void ExpectReference(const FitInference& f, const Reference& ref) {
  // A failed ASSERT leaves only this helper, and the calling test goes on.
  ASSERT_TRUE(f.Fitted);
  struct Row {
    const char* name;
    long double got, want;
  };
  for (const Row& row :
       {Row{"M", f.M, ref.M}, Row{"B", f.B, ref.B}, Row{"R", f.R, ref.R}, Row{"R2", f.R2, ref.R2},
        Row{"se_M", f.SeM, ref.SeM}, Row{"se_B", f.SeB, ref.SeB}, Row{"s", f.S, ref.S},
        Row{"R2_adj", f.R2Adj, ref.R2Adj}, Row{"t_M", f.TM, ref.TM}, Row{"t_B", f.TB, ref.TB},
        Row{"F", f.F, ref.F}, Row{"SS_reg", f.SSReg, ref.SSReg},
        Row{"SS_res", f.SSRes, ref.SSRes}}) {
    SCOPED_TRACE(row.name);
    EXPECT_SAME_BITS(row.got, row.want);
  }
}

// With weights of 1 the weighted formulas reduce to the plain ones, so TwoPass serves as the
// reference for both kinds of fit.
std::vector<WeightedPoint> Unweighted(const TRealPointArray& points) {
  std::vector<WeightedPoint> out;
  for (const TRealPoint& p : points) out.push_back({p.X, p.Y, 1});
  return out;
}

// Random sets of every kind the exact sums were made for: offsets far from the spread,
// values that are not short binary fractions, weights over many binades.
TEST(FitInference, EveryExactValueAgreesWithATwoPassReference) {
  std::mt19937_64 random(26);
  std::uniform_real_distribution<double> unit(-1, 1);
  std::uniform_int_distribution<int> size(3, 30);
  for (int set = 0; set < 120; ++set) {
    // The offset cycles with period 3 and the origin flag below with period 4, so the 120 sets
    // cover each of the 12 combinations ten times.
    const long double offset = set % 3 == 0 ? 0 : set % 3 == 1 ? 1e6L : 1.7e9L;
    std::vector<WeightedPoint> points(static_cast<std::size_t>(size(random)));
    for (std::size_t i = 0; i < points.size(); ++i) {
      // The jitter stays within a third of a unit, so neighbouring x are at least about 1/3 apart
      // and Sxx cannot be 0.
      const long double x = offset + static_cast<long double>(i) + unit(random) / 3;
      // Weights run from 2^-10 to 2^10. A braced list is evaluated left to right, so the draw for
      // y comes before the one for the weight and the sets are reproducible.
      points[i] = {x, 3 * x / 7 + unit(random) * 10, std::exp2l(10 * unit(random))};
    }
    const bool origin = set % 4 == 3;
    SCOPED_TRACE("set " + std::to_string(set) + (origin ? " through the origin" : ""));
    TRealPointArray plain;
    for (const WeightedPoint& p : points) plain.push_back({p.X, p.Y});
    // The same points are fitted once without their weights and once with them, each against its
    // own reference.
    ExpectReference(Plain(plain, {.ThroughOrigin = origin}), TwoPass(Unweighted(plain), origin));
    const FitInference weighted = Weighted(points, {.ThroughOrigin = origin});
    const Reference ref = TwoPass(points, origin);
    ExpectReference(weighted, ref);
    // These two are compared only for the weighted fit; an unweighted one reports them as NaN.
    EXPECT_SAME_BITS(weighted.Chi2, ref.SSRes);
    EXPECT_SAME_BITS(weighted.Chi2Red, ref.Chi2Red);
  }
}

// The plain fit's line and spread are the fit's own (core/fit_statistics.h), bit for bit.
TEST(FitInference, ThePlainFitIsTheFitStatistics) {
  std::mt19937_64 random(24);
  std::normal_distribution<double> noise(0, 1);
  for (int set = 0; set < 100; ++set) {
    // Sizes run from 3 to 22, so x spans at most 21 units on top of a huge offset. Centring in
    // rounded arithmetic would lose digits here, which is what the bitwise comparison would
    // reveal.
    TRealPointArray points(static_cast<std::size_t>(3 + set % 20));
    for (std::size_t i = 0; i < points.size(); ++i)
      points[i] = {1735689600.0L + i, 2 * static_cast<long double>(i) + noise(random)};
    const FitStatistics statistics = ComputeFitStatistics(points);
    const FitInference f = Plain(points);
    EXPECT_SAME_BITS(f.M, statistics.M);
    EXPECT_SAME_BITS(f.B, statistics.B);
    EXPECT_SAME_BITS(f.R, statistics.R);
    EXPECT_SAME_BITS(f.R2, statistics.RSquared);
    EXPECT_SAME_BITS(f.SeM, statistics.SeM);
    EXPECT_SAME_BITS(f.SeB, statistics.SeB);
    EXPECT_SAME_BITS(f.S, statistics.S);
  }
}

// NIST StRD NoInt1 and NoInt2, fitted through the origin: the certified values (15
// significant digits), and the rational ones exactly (each a quotient of integers that
// long double division rounds once).
TEST(FitInference, NistNoInterceptDataSets) {
  TRealPointArray noInt1;
  for (int x = 60; x <= 70; ++x) noInt1.push_back({static_cast<long double>(x), x + 70.0L});
  const TRealPointArray noInt2 = {{4, 3}, {5, 4}, {6, 4}};
  struct Certified {
    const char* name;
    TRealPointArray points;
    long double m, seM, s, r2;
  };
  for (const Certified& c : {Certified{"NoInt1", noInt1, 2.07438016528926L, 0.0165289256198347L,
                                       3.56753034006338L, 0.999365492298663L},
                             Certified{"NoInt2", noInt2, 0.727272727272727L, 0.0420827318078432L,
                                       0.369274472937998L, 0.993348115299335L}}) {
    SCOPED_TRACE(c.name);
    const FitInference f = Plain(c.points, {.ThroughOrigin = true});
    ASSERT_TRUE(f.Fitted);
    // The certified figures carry 15 digits, so a relative 1e-14 is about as strict as they allow.
    // The expected values are positive, so dividing by want needs no absolute value.
    for (const auto& [got, want] : {std::pair{f.M, c.m}, {f.SeM, c.seM}, {f.S, c.s}, {f.R2, c.r2}})
      EXPECT_LT(std::fabs(got - want) / want, 1e-14L) << static_cast<double>(got);
    // The intercept is reported as a fixed 0, while what would describe its uncertainty is NaN and
    // not 0.
    EXPECT_EQ(f.B, 0.0L);
    EXPECT_TRUE(std::isnan(f.SeB) && std::isnan(f.TB) && std::isnan(f.PB) && std::isnan(f.CiBLow));
  }
  const FitInference one = Plain(noInt1, {.ThroughOrigin = true});
  EXPECT_EQ(one.Df, 10u);
  // With x from 60 to 70 and y = x + 70, Sxx is 46585 and Sxy is 96635; dividing both by 385
  // leaves 251/121. The t value is exactly 125.5, and F below is its square.
  EXPECT_SAME_BITS(one.M, 251.0L / 121);
  EXPECT_SAME_BITS(one.SSRes, 1400.0L / 11);
  EXPECT_SAME_BITS(one.TM, 125.5L);
  EXPECT_SAME_BITS(one.F, 15750.25L);
  const FitInference two = Plain(noInt2, {.ThroughOrigin = true});
  EXPECT_EQ(two.Df, 2u);
  // Here Sxy = 12 + 20 + 24 = 56 and Sxx = 16 + 25 + 36 = 77, so the slope is 8/11. With Syy = 41,
  // R² is 56² / (77 · 41) = 3136/3157.
  EXPECT_SAME_BITS(two.M, 8.0L / 11);
  EXPECT_SAME_BITS(two.R2, 3136.0L / 3157);
  EXPECT_SAME_BITS(two.R2Adj, 6251.0L / 6314);
  EXPECT_SAME_BITS(two.F, 896.0L / 3);
}

// The five built-in points beside R 4.2's summary(lm(y ~ x)) and confint (15 digits: R
// works in double), and the p values, the level and the intervals from their parts.
TEST(FitInference, BuiltInPointsBesideR) {
  const FitInference f = Plain(BuiltInPoints());
  ASSERT_TRUE(f.Fitted);
  EXPECT_EQ(f.N, 5u);
  EXPECT_EQ(f.Df, 3u);
  struct Row {
    const char* name;
    long double got, r;
  };
  for (const Row& row :
       {Row{"t_M", f.TM, 16.62234416625388889L}, Row{"p_M", f.PM, 0.00047398454907343363L},
        Row{"t_B", f.TB, -0.78166083278189047L}, Row{"p_B", f.PB, 0.49143012563048626973L},
        Row{"ci_M_low", f.CiMLow, 1.7626260799242006L},
        Row{"ci_M_high", f.CiMHigh, 2.5973739200757997L},
        Row{"ci_B_low", f.CiBLow, -1.7242726901712084L},
        Row{"ci_B_high", f.CiBHigh, 1.0442726901712114L},
        Row{"R2_adj", f.R2Adj, 0.98567860116569539L}, Row{"F", f.F, 276.30232558139448L},
        Row{"SS_reg", f.SSReg, 47.524L}, Row{"SS_res", f.SSRes, 0.516L}}) {
    SCOPED_TRACE(row.name);
    EXPECT_LT(std::fabs((row.got - row.r) / row.r), 1e-13L) << static_cast<double>(row.got);
  }
  EXPECT_EQ(f.Level, 0.95L);
  // Exact equality holds only if p is computed from the reported, already rounded t and from the
  // same distribution function.
  EXPECT_EQ(f.PM, StudentTTwoSidedP(f.TM, 3));
  EXPECT_EQ(f.PF, FisherFUpperP(f.F, 1, 3));
  EXPECT_TRUE(std::isnan(f.Chi2) && std::isnan(f.Chi2Red)) << "unweighted";
  EXPECT_TRUE(f.PastRange.empty());
  // Each end lies q·se_M from M, to the last bits.
  const long double q = StudentTCritical(0.95L, 3);
  // 1e-17 is smaller than the gap between 1 and the next double, so the ratio, taken in long
  // double, must round to exactly 1.0.
  EXPECT_NEAR(static_cast<double>((f.CiMHigh - f.M) / (q * f.SeM)), 1.0, 1e-17);
  EXPECT_NEAR(static_cast<double>((f.M - f.CiMLow) / (q * f.SeM)), 1.0, 1e-17);
  const FitInference wide = Plain(BuiltInPoints(), {.Level = 0.99L});
  EXPECT_EQ(wide.Level, 0.99L);
  // The level may change only the intervals. The line stays the same, and the width below is
  // checked against the standard error of the 95% fit.
  EXPECT_SAME_BITS(wide.M, f.M);
  EXPECT_NEAR(static_cast<double>((wide.CiMHigh - wide.M) / (StudentTCritical(0.99L, 3) * f.SeM)),
              1.0, 1e-17);
}

// R's lm(y ~ x, weights = w) on six points (R 4.2, 15 digits).
TEST(FitInference, WeightedBesideR) {
  const FitInference f = Weighted(
      {{1, 2.1L, 1}, {2, 3.9L, 4}, {3, 6.1L, 0.5L}, {4, 7.9L, 2}, {5, 11, 1}, {6, 12.5L, 3}});
  ASSERT_TRUE(f.Fitted);
  EXPECT_TRUE(f.Weighted);
  // Six points less two parameters; the weights add up to 11.5 and play no part in this.
  EXPECT_EQ(f.Df, 4u);
  struct Row {
    const char* name;
    long double got, r;
  };
  for (const Row& row :
       {Row{"M", f.M, 2.1429585798816562L}, Row{"B", f.B, -0.33763313609467271L},
        Row{"R2", f.R2, 0.99581689359384939L}, Row{"R2_adj", f.R2Adj, 0.99477111699231169L},
        Row{"se_M", f.SeM, 0.06944540137602262L}, Row{"se_B", f.SeB, 0.27966234198460904L},
        Row{"s", f.S, 0.4209281095065775L}, Row{"t_M", f.TM, 30.858178330315685L},
        Row{"p_M", f.PM, 6.5710634891486489e-06L}, Row{"t_B", f.TB, -1.2072885240775608L},
        Row{"p_B", f.PB, 0.29382728786414203L}, Row{"ci_M_low", f.CiMLow, 1.9501472351527021L},
        Row{"ci_M_high", f.CiMHigh, 2.3357699246106103L},
        Row{"ci_B_low", f.CiBLow, -1.114100276605992L},
        Row{"ci_B_high", f.CiBHigh, 0.43883400441664644L}, Row{"F", f.F, 952.22716986556441L},
        Row{"SS_reg", f.SSReg, 168.71606071520458L},
        Row{"SS_res", f.SSRes, 0.70872189349112513L}}) {
    SCOPED_TRACE(row.name);
    EXPECT_LT(std::fabs((row.got - row.r) / row.r), 1e-13L) << static_cast<double>(row.got);
  }
  // With weights given, chi-square is the weighted residual sum itself, not a separately rounded
  // figure.
  EXPECT_SAME_BITS(f.Chi2, f.SSRes);
}

// Weights of 1 are the plain fit; a weight of 2 on a point is that point twice for the
// line and the sums of squares (but not for df, which counts points).
TEST(FitInference, WeightsAgreeWithRepeatedPoints) {
  const TRealPointArray points = BuiltInPoints();
  const FitInference plain = Plain(points);
  const FitInference ones = Weighted(Unweighted(points));
  for (const auto& [got, want] : {std::pair{ones.M, plain.M},
                                  {ones.B, plain.B},
                                  {ones.R, plain.R},
                                  {ones.SeM, plain.SeM},
                                  {ones.SeB, plain.SeB},
                                  {ones.TM, plain.TM},
                                  {ones.PM, plain.PM},
                                  {ones.F, plain.F},
                                  {ones.CiMLow, plain.CiMLow},
                                  {ones.CiBHigh, plain.CiBHigh},
                                  {ones.SSRes, plain.SSRes}})
    EXPECT_SAME_BITS(got, want);
  TRealPointArray twice = points;
  twice.push_back(points[2]);
  std::vector<WeightedPoint> heavy = Unweighted(points);
  heavy[2].W = 2;
  const FitInference a = Plain(twice), b = Weighted(heavy);
  // Only figures free of the degrees of freedom are compared. With df 4 against 3, the same SSRes
  // gives different spreads, so standard errors, t and intervals cannot match.
  for (const auto& [got, want] :
       {std::pair{b.M, a.M}, {b.B, a.B}, {b.R2, a.R2}, {b.SSRes, a.SSRes}, {b.SSReg, a.SSReg}})
    EXPECT_SAME_BITS(got, want);
  EXPECT_EQ(a.Df, 4u);
  EXPECT_EQ(b.Df, 3u);
}

TEST(FitInference, DegenerateCases) {
  // Two points: a line through both, nothing left to estimate the spread with.
  const FitInference two = Plain({{0, 0}, {1, 1}});
  ASSERT_TRUE(two.Fitted);
  EXPECT_EQ(two.Df, 0u);
  EXPECT_SAME_BITS(two.M, 1.0L);
  EXPECT_SAME_BITS(two.B, 0.0L);
  EXPECT_SAME_BITS(two.R2, 1.0L);
  EXPECT_SAME_BITS(two.SSRes, 0.0L);
  // Both Y lie 0.5 from their mean, so the total is 0.25 + 0.25, and the line accounts for the
  // whole of it.
  EXPECT_SAME_BITS(two.SSReg, 0.5L);
  // With df = 0 the variance would be 0/0, so whatever depends on it is NaN and not zero or
  // infinity.
  for (long double v : {two.S, two.SeM, two.SeB, two.TM, two.PM, two.TB, two.PB, two.CiMLow,
                        two.CiMHigh, two.CiBLow, two.CiBHigh, two.F, two.PF, two.R2Adj})
    EXPECT_TRUE(std::isnan(v)) << v;

  // A perfect fit is no error: se 0, t and F infinite, p 0, intervals [M, M].
  const FitInference line = Plain({{0, 1}, {1, 3}, {2, 5}, {3, 7}});
  ASSERT_TRUE(line.Fitted);
  EXPECT_SAME_BITS(line.SSRes, 0.0L);
  EXPECT_SAME_BITS(line.SeM, 0.0L);
  EXPECT_SAME_BITS(line.SeB, 0.0L);
  // The points lie on y = 2x + 1, so t is 2/0 for the slope and 1/0 for the intercept, both
  // positive infinity.
  EXPECT_EQ(line.TM, kInf);
  EXPECT_EQ(line.TB, kInf);
  EXPECT_EQ(line.F, kInf);
  EXPECT_SAME_BITS(line.PM, 0.0L);
  EXPECT_SAME_BITS(line.PB, 0.0L);
  EXPECT_SAME_BITS(line.PF, 0.0L);
  EXPECT_SAME_BITS(line.CiMLow, 2.0L);
  EXPECT_SAME_BITS(line.CiMHigh, 2.0L);
  EXPECT_SAME_BITS(line.CiBLow, 1.0L);
  EXPECT_SAME_BITS(line.CiBHigh, 1.0L);
  EXPECT_SAME_BITS(line.R2Adj, 1.0L);
  EXPECT_TRUE(line.PastRange.empty()) << "an infinite t is no value past the range";
  // y = 2x: B is exactly 0 with no spread, so its t is 0/0.
  const FitInference origin = Plain({{0, 0}, {1, 2}, {2, 4}});
  EXPECT_EQ(origin.TM, kInf);
  EXPECT_TRUE(std::isnan(origin.TB) && std::isnan(origin.PB));
  EXPECT_SAME_BITS(origin.CiBLow, 0.0L);

  struct Failure {
    const char* name;
    FitInference fit;
  };
  // Each set lacks a spread that the fit divides by. Values such as 2.3L and 0.1L are not short
  // binary fractions, so rounded sums could leave a tiny false spread, while exact ones must come
  // to 0.
  for (const Failure& failure :
       {Failure{"no point", Plain({})}, Failure{"one point", Plain({{1, 2}})},
        Failure{"all X equal", Plain({{2.3L, 1}, {2.3L, 2}, {2.3L, 5}})},
        Failure{"all Y equal", Plain({{0, 0.1L}, {1, 0.1L}, {2, 0.1L}})},
        Failure{"all weight on one X", Weighted({{1, 2, 3}, {1, 5, 0.25L}})},
        Failure{"every X 0 through the origin",
                Plain({{0, 1}, {0, 2}, {-0.0L, 3}}, {.ThroughOrigin = true})}}) {
    SCOPED_TRACE(failure.name);
    EXPECT_FALSE(failure.fit.Fitted);
    EXPECT_TRUE(std::isnan(failure.fit.M) && std::isnan(failure.fit.SSRes) &&
                std::isnan(failure.fit.PF));
    // A failed fit holds no line, and evaluating it must give NaN without an error. The outputs
    // start at 0 so that the NaN proves they were written.
    EXPECT_FALSE(failure.fit.Line);
    long double fitted = 0, residual = 0;
    FittedAndResidual(failure.fit, 1, 1, fitted, residual);
    EXPECT_TRUE(std::isnan(fitted) && std::isnan(residual));
  }

  // Through the origin, constant Y is a fit like any other; all Y 0 leaves R undefined.
  const FitInference flat = Plain({{1, 2}, {2, 2}, {4, 2}}, {.ThroughOrigin = true});
  ASSERT_TRUE(flat.Fitted);
  EXPECT_EQ(flat.Df, 2u);
  // Sxy = 2 + 4 + 8 = 14 and Sxx = 1 + 4 + 16 = 21. The mean is not removed, so constant Y still
  // leaves a nonzero Syy.
  EXPECT_SAME_BITS(flat.M, 14.0L / 21);
  const FitInference zero = Plain({{1, 0}, {2, 0}}, {.ThroughOrigin = true});
  ASSERT_TRUE(zero.Fitted);
  EXPECT_SAME_BITS(zero.M, 0.0L);
  // With Y all 0, Syy and the residual sum are both 0, so R² and t are each 0/0, while the slope
  // 0/5 is well defined.
  EXPECT_TRUE(std::isnan(zero.R) && std::isnan(zero.R2) && std::isnan(zero.TM));
}

// Each real value of the key table has a column name of its own, an interval's ends by
// their suffixes.
TEST(FitInference, ColumnNamesOfTheKeys) {
  EXPECT_EQ(ResultColumnName(&FitInference::SeM), "se_M");
  EXPECT_EQ(ResultColumnName(&FitInference::CiBHigh), "ci_B_high");
  EXPECT_EQ(ResultColumnName(&FitInference::CiMLow), "ci_M_low");
  EXPECT_EQ(ResultColumnName(&FitInference::Chi2Red), "chi2_red");
  std::vector<std::string> names;
  std::size_t reals = 0;
  for (const ResultKey& key : kResultKeys) {
    for (long double FitInference::*value : {key.Low, key.High}) {
      // A key that stands for a single value leaves one of its two member pointers null.
      if (value == nullptr) continue;
      ++reals;
      names.push_back(ResultColumnName(value));
    }
  }
  // std::unique compares only neighbours, so equal names must be brought together first.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::unique(names.begin(), names.end()), names.end());
  // A real value added to the key table changes this count, so the number has to be updated with
  // the table.
  EXPECT_EQ(reals, 23u);  // M to chi2_red, the intervals' four ends
  // The uniqueness check would let a single empty name through, hence this separate one.
  EXPECT_EQ(std::count(names.begin(), names.end(), ""), 0);
}

// Values past the extended range are infinities and named; the line itself past the
// range is the fit's overflow.
TEST(FitInference, ValuesPastTheRange) {
  const long double big = 0x1p16300L;
  const FitInference f = Plain({{0, big}, {1, -big}, {2, big}, {3, -big}});
  ASSERT_TRUE(f.Fitted);
  EXPECT_TRUE(std::isfinite(f.M) && std::isfinite(f.B) && std::isfinite(f.S));
  EXPECT_EQ(f.SSRes, kInf);
  EXPECT_EQ(f.SSReg, kInf);
  // The ratio must be formed before rounding. In units of big², SSReg is 0.8 and s² is 3.2 / 2 =
  // 1.6, so F is 0.5, whereas dividing the reported infinities would give NaN.
  EXPECT_TRUE(std::isfinite(f.F));
  // The names are the column names, in this order; s is absent because the root of a value past
  // the range fits again.
  EXPECT_EQ(f.PastRange, (std::vector<std::string>{"SS_reg", "SS_res"}));

  const long double max = std::numeric_limits<long double>::max();
  // The slope would be twice the largest finite value. Without a finite line there is no fit to
  // report, so this throws where the sums of squares above only turn infinite.
  EXPECT_EQ(KindOf([&] { Plain({{0, -max}, {1, max}}); }), ArithErrorKind::Overflow);
  // Sxy² > Sxx·Syy: no points have these sums.
  const std::optional<ExactFitSums> impossible =
      ExactFitSums::FromText("exact-sums/1 3 0 0 0x1p0 0x1p0 0x1p2");
  // The line reads, since the parser does not compare the sums with one another. InferFit has to
  // notice: with Sxx = Syy = 1 and Sxy = 4 the residual sum would be 1 - 16 = -15.
  ASSERT_TRUE(impossible);
  EXPECT_EQ(KindOf([&] { InferFit(*impossible, {}); }), ArithErrorKind::InvalidOp);
  EXPECT_EQ(KindOf([&] { InferFit(*impossible, {.ThroughOrigin = true}); }),
            ArithErrorKind::InvalidOp);
}

// Fitted values and residuals from the exact line, each rounded once.
TEST(FitInference, FittedValuesAndResiduals) {
  const TRealPointArray points = BuiltInPoints();
  const FitInference f = Plain(points);
  mpq_class sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (const TRealPoint& p : points) {
    sx += Q(p.X);
    sy += Q(p.Y);
    sxx += Q(p.X) * Q(p.X);
    sxy += Q(p.X) * Q(p.Y);
  }
  // The line comes from raw sums here, not from centred ones as in TwoPass; the 5 is the number of
  // points.
  const mpq_class m = (5 * sxy - sx * sy) / (5 * sxx - sx * sx), b = (sy - m * sx) / 5;
  for (const TRealPoint& p : points) {
    long double fitted = 0, residual = 0;
    FittedAndResidual(f, p.X, p.Y, fitted, residual);
    EXPECT_SAME_BITS(fitted, RoundQ(m * Q(p.X) + b));
    // The residual is rounded from the exact difference. Subtracting the rounded fitted value from
    // Y would round twice and could differ in the last bits.
    EXPECT_SAME_BITS(residual, RoundQ(Q(p.Y) - m * Q(p.X) - b));
  }
  long double fitted = 0, residual = 0;
  FittedAndResidual(f, 3, 6.1L, fitted, residual);
  EXPECT_EQ(fitted, 6.2L);
  // The tail is real: stored inputs are not exact decimals. Values near 6.1 are 2^-61 apart but
  // those near 0.1 only 2^-67, so the residual shows the difference.
  EXPECT_EQ(residual, -0.10000000000000000009L);
  FittedAndResidual(Plain({{0, 1}, {1, 3}}), 0x1p16383L, 0, fitted, residual);
  // On y = 2x + 1 this x gives 2^16384 + 1, past the largest finite value. Evaluating a fitted
  // line then returns infinities of opposite sign and does not throw.
  EXPECT_EQ(fitted, kInf);
  EXPECT_EQ(residual, -kInf);
}

TEST(HeaderExamples, FitInference) {
  const FitInference f = Plain(BuiltInPoints());
  EXPECT_EQ(f.Df, 3u);
  EXPECT_EQ(f.M, 2.18L);
  struct Written {
    const char* name;
    long double got, low, high;  // the digits shown: low <= got < high
  };
  // The digits are cut off, not rounded: 1.76262 lies in [1.762, 1.763), although rounding to
  // three places would give 1.763.
  for (const Written& w :
       {Written{"t_M", f.TM, 16.62L, 16.63L}, Written{"p_M", f.PM, 0.00047L, 0.00048L},
        Written{"ci_M_low", f.CiMLow, 1.762L, 1.763L},
        Written{"ci_M_high", f.CiMHigh, 2.597L, 2.598L},
        Written{"R2_adj", f.R2Adj, 0.98567L, 0.98568L}, Written{"F", f.F, 276.3L, 276.4L},
        Written{"p_F", f.PF, 0.00047L, 0.00048L}}) {
    EXPECT_LE(w.low, w.got) << w.name;
    EXPECT_LT(w.got, w.high) << w.name;
  }
  EXPECT_EQ(f.SSReg, 47.524L);
  EXPECT_EQ(f.SSRes, 0.51599999999999999985L);
  long double fitted = 0, residual = 0;
  FittedAndResidual(f, 3, 6.1L, fitted, residual);
  EXPECT_EQ(fitted, 6.2L);
  EXPECT_EQ(residual, -0.10000000000000000009L);
  // NIST NoInt1, the two points, the perfect fit and the equal Y are DegenerateCases'
  // and NistNoInterceptDataSets' rows.
}

// The weighted sums as one line of text for --partial, and merged in any order.
TEST(WeightedFitSums, TextAndMerge) {
  WeightedFitSums a, b, all;
  a.Add(1, 2, 2);
  b.Add(3, 4, 0.5L);
  EXPECT_EQ(a.N, 1u);
  all = a;
  all.Merge(b);
  // The fields are the count, then the weighted sums of 1, x, y, x², y² and xy: 2.5, 3.5, 6, 6.5,
  // 16 and 10. For instance, the x² sum is 2 · 1 + 0.5 · 9 = 6.5, written as 13 · 2^-1.
  EXPECT_EQ(all.ToText(), "weighted-sums/1 2 0x5p-1 0x7p-1 0x3p1 0xdp-1 0x1p4 0x5p1");
  WeightedFitSums other = b;
  other.Merge(a);
  // Merging b into a and a into b must give equal sums, so partial results can arrive in either
  // order.
  EXPECT_EQ(other, all);
  const std::optional<WeightedFitSums> back = WeightedFitSums::FromText(all.ToText());
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, all);
  EXPECT_SAME_BITS(InferFit(*back, {}).M, InferFit(all, {}).M);
  // Besides layout errors, this rejects a negative total weight and nonzero sums with a count of
  // 0. The last entry is a valid unweighted line, which the leading tag keeps from being read as a
  // weighted one.
  for (const char* bad : {"weighted-sums/1 2 0x5p-1 0x7p-1 0x3p1 0xdp-1 0x1p4",
                          "weighted-sums/2 2 0x5p-1 0x7p-1 0x3p1 0xdp-1 0x1p4 0x5p1",
                          "weighted-sums/1 02 0x5p-1 0x7p-1 0x3p1 0xdp-1 0x1p4 0x5p1",
                          "weighted-sums/1 2 -0x5p-1 0x7p-1 0x3p1 0xdp-1 0x1p4 0x5p1",
                          "weighted-sums/1 0 0x5p-1 0x7p-1 0x3p1 0xdp-1 0x1p4 0x5p1",
                          "weighted-sums/1 2 0x5p-1 0x7p-1 0x3p1 0xdp-1 0x1p4 0x5p1 ",
                          "exact-sums/1 2 0x1p2 0x3p1 0x5p1 0x5p2 0x7p1"})
    EXPECT_FALSE(WeightedFitSums::FromText(bad)) << bad;
  EXPECT_EQ(KindOf([] { WeightedFitSums().Add(NAN, 1, 1); }), ArithErrorKind::InvalidOp);
}

}  // namespace
}  // namespace fit
