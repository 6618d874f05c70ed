// The fit against an independent exact reference: the points as GMP integers, centred point
// by point, the quotients rounded by MPFR and each square root checked between the
// midpoints around it.
#include <gmpxx.h>
#include <gtest/gtest.h>
#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/exact_round.h"
#include "core/fit_statistics.h"
#include "core/least_squares.h"
#include "support/core_test_support.h"

namespace fit {
namespace {

using testing::Hex;

constexpr long double kMax = std::numeric_limits<long double>::max();
constexpr long double kInf = std::numeric_limits<long double>::infinity();

// v = Mantissa·2^Exponent by frexpl and ldexpl alone.
struct Scaled {
  // Signed integer of at most 64 bits. Zero is stored as mantissa 0 with exponent 0, an exponent
  // that says nothing about size, so code that looks for a common exponent has to leave zeros out.
  mpz_class mantissa;
  long exponent = 0;
};

// v must be finite. frexp gives f in [0.5, 1), also for a subnormal, so f·2^64 is an integer in
// [2^63, 2^64) and the cast to 64 bits loses nothing. For v = 3, f = 0.75 and e = 2: the mantissa
// is 3·2^62 and the exponent -62.
Scaled ScaledOf(long double v) {
  Scaled s;
  if (v == 0) return s;
  int e = 0;
  const long double f = std::frexp(std::fabs(v), &e);
  const auto m = static_cast<unsigned long long>(std::ldexp(f, 64));
  mpz_import(s.mantissa.get_mpz_t(), 1, 1, sizeof m, 0, 0, &m);
  if (v < 0) s.mantissa = -s.mantissa;
  s.exponent = e - 64;
  return s;
}

mpq_class Pow2(long e) {
  mpq_class q(1);
  if (e >= 0)
    mpq_mul_2exp(q.get_mpq_t(), q.get_mpq_t(), static_cast<mp_bitcnt_t>(e));
  else
    mpq_div_2exp(q.get_mpq_t(), q.get_mpq_t(), static_cast<mp_bitcnt_t>(-e));
  return q;
}

// No rounding takes place. The rational is in lowest terms, so for an integer value such as kMax
// the denominator is 1, which the tests below use when they pass on get_num alone.
mpq_class Exact(long double v) {
  const Scaled s = ScaledOf(v);
  return mpq_class(s.mantissa) * Pow2(s.exponent);
}

// The nearest extended real by MPFR: 64 bits, the extended range and its subnormals.
long double MpfrRound(const mpq_class& q) {
  // The exponent range is MPFR's own state and outlives this call, so it is saved here and put
  // back before the return.
  const mpfr_exp_t emin = mpfr_get_emin(), emax = mpfr_get_emax();
  mpfr_set_emin(-16444);  // MPFR counts from 0.5: 2^-16445 is 0.5·2^-16444
  mpfr_set_emax(16384);
  mpfr_t x;
  mpfr_init2(x, 64);
  // t tells on which side of q the 64-bit result lies. mpfr_subnormalize needs it: when it cuts a
  // tiny result to fewer bits, t keeps a value that was already rounded from being rounded a
  // second time as if it were exact.
  const int t = mpfr_set_q(x, q.get_mpq_t(), MPFR_RNDN);
  mpfr_subnormalize(x, t, MPFR_RNDN);
  const long double v = mpfr_get_ld(x, MPFR_RNDN);
  mpfr_clear(x);
  mpfr_set_emin(emin);
  mpfr_set_emax(emax);
  return v;
}

// r is sqrt(q) rounded to nearest, ties to even: q lies between the squares of the
// midpoints around r (on the one of an even r where it is on one).
::testing::AssertionResult IsRoundedSqrt(long double r, const mpq_class& q) {
  // Squaring the midpoints keeps the whole check in exact rationals, so no reference square root
  // has to be computed and trusted to round well.
  if (q < 0) return ::testing::AssertionFailure() << "negative square";
  if (std::signbit(r)) return ::testing::AssertionFailure() << "negative root " << Hex(r);
  if (r == kInf) {
    // kMax has a unit of 2^16320. Its significand is odd, so a root lying exactly on the midpoint
    // goes to infinity, hence the >= below.
    const mpq_class top = Exact(kMax) + Pow2(16319);  // half an ulp past the largest
    return q >= top * top ? ::testing::AssertionSuccess()
                          : ::testing::AssertionFailure() << "infinity below the range's end";
  }
  const long double below = std::nextafter(r, 0.0L), above = std::nextafter(r, kInf);
  // At r = 0 nothing lies below, so the interval starts at 0 itself and the test further down
  // includes that end; q = 0 must give the root 0.
  const mpq_class lo = r == 0 ? mpq_class(0) : (Exact(below) + Exact(r)) / 2;
  const mpq_class hi = above == kInf ? mpq_class(Exact(kMax) + Pow2(16319))
                                     : mpq_class((Exact(r) + Exact(above)) / 2);
  // Decides who owns a midpoint. For r = 1 the upper one is 1 + 2^-64: 1 has an even significand
  // and accepts the square of that midpoint, while its neighbour 1 + 2^-63 is odd and refuses it.
  const bool even = (ExtendedBits::Of(r).Significand & 1) == 0;
  const int cmpLo = cmp(q, lo * lo), cmpHi = cmp(q, hi * hi);
  if ((r == 0 ? cmpLo >= 0 : cmpLo > 0 || (cmpLo == 0 && even)) &&
      (cmpHi < 0 || (cmpHi == 0 && even)))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << Hex(r) << " is not the rounded root";
}

// The reference fit: the points as integers X·2^ex, Y·2^ey on a common exponent each,
// centred point by point as n·X - SumX, so that every sum is an exact integer.
struct Reference {
  // Stays false for an empty list and where X or Y is constant, which includes a single point; the
  // other fields then mean nothing.
  bool fitted = false;
  long double m = 0, b = 0, r2 = 0;
  mpq_class rSquare;  // R², its sign apart
  int rSign = 0;
  mpq_class s2, seM2, seB2;  // n > 2
};

Reference ReferenceFit(const TRealPointArray& points) {
  Reference ref;
  const long n = static_cast<long>(points.size());
  if (n == 0) return ref;
  std::vector<Scaled> xs, ys;
  long ex = std::numeric_limits<long>::max(), ey = ex;
  for (const TRealPoint& p : points) {
    xs.push_back(ScaledOf(p.X));
    ys.push_back(ScaledOf(p.Y));
    // Zeros are skipped because their stored exponent 0 would drag the common exponent down:
    // beside values near 1e4000 it would lengthen each integer by thousands of bits.
    if (p.X != 0) ex = std::min(ex, xs.back().exponent);
    if (p.Y != 0) ey = std::min(ey, ys.back().exponent);
  }
  if (ex == std::numeric_limits<long>::max()) ex = 0;
  if (ey == std::numeric_limits<long>::max()) ey = 0;
  std::vector<mpz_class> X, Y;
  mpz_class sumX, sumY;
  // The shift is never negative, because e is the smallest exponent among the nonzero values. A
  // zero needs its own branch, as its exponent 0 can lie below e and the difference would turn
  // into a huge unsigned shift.
  auto onGrid = [](const Scaled& s, long e) {
    return sgn(s.mantissa) == 0 ? mpz_class(0)
                                : mpz_class(s.mantissa << static_cast<mp_bitcnt_t>(s.exponent - e));
  };
  for (long i = 0; i < n; ++i) {
    X.push_back(onGrid(xs[i], ex));
    Y.push_back(onGrid(ys[i], ey));
    sumX += X.back();
    sumY += Y.back();
  }
  mpz_class suu, svv, suv;
  for (long i = 0; i < n; ++i) {
    // u is n times the deviation from the mean, which avoids dividing by n. For X = 1, 2, 4 the
    // sum is 7 and u is -4, -1, 5; suu is 42, and 42/9 is the sum of squared deviations.
    const mpz_class u = n * X[i] - sumX, v = n * Y[i] - sumY;
    suu += u * u;
    svv += v * v;
    suv += u * v;
  }
  // The sums are exact, so equal values give exactly 0 here and no tolerance is needed.
  if (suu == 0 || svv == 0) return ref;
  ref.fitted = true;
  // x = X·2^ex: Sxx_c = suu/n²·2^(2ex), Syy_c = svv/n²·2^(2ey), Sxy_c = suv/n²·2^(ex+ey).
  const mpq_class m = mpq_class(suv, suu) * Pow2(ey - ex);
  ref.m = MpfrRound(m);
  const mpq_class meanX = mpq_class(sumX, n) * Pow2(ex), meanY = mpq_class(sumY, n) * Pow2(ey);
  ref.b = MpfrRound(meanY - m * meanX);
  // The scales 2^ex and 2^ey cancel in this quotient. It stays unrounded so that R can be checked
  // as the rounded root of the true R², not of the rounded one.
  ref.rSquare = mpq_class(suv * suv) / mpq_class(suu * svv);
  ref.rSign = sgn(suv);
  ref.r2 = MpfrRound(ref.rSquare);
  // Two points leave n - 2 = 0 degrees of freedom, so the variance and the standard errors exist
  // from three points on.
  if (n > 2) {
    const mpq_class sxx = mpq_class(suu, n * n) * Pow2(2 * ex);
    const mpq_class ssr =
        (mpq_class(svv) - mpq_class(suv * suv) / mpq_class(suu)) / (n * n) * Pow2(2 * ey);
    ref.s2 = ssr / (n - 2);
    ref.seM2 = ref.s2 / sxx;
    ref.seB2 = ref.s2 * (mpq_class(1, n) + meanX * meanX / sxx);
  }
  return ref;
}

// The fit, and the statistics, of these points against the reference, bit for bit.
void ExpectReference(const TRealPointArray& points, const std::string& name) {
  SCOPED_TRACE(name);
  const Reference ref = ReferenceFit(points);
  std::optional<FitStatistics> got;
  try {
    got = ComputeFitStatistics(points);
  } catch (const ArithError& e) {
    // An error is acceptable in one case: the reference has a fit, but its rounded slope or
    // intercept is infinite. A raised error of another kind, or one for data without a fit, fails.
    ASSERT_TRUE(ref.fitted) << e.what();
    EXPECT_EQ(e.Kind(), ArithErrorKind::Overflow);
    EXPECT_TRUE(std::isinf(ref.m) || std::isinf(ref.b)) << "overflow with M, B in range";
    return;
  }
  ASSERT_EQ(got->Fitted, ref.fitted);
  if (!ref.fitted) return;
  // Comparing hex text makes the check bit-exact for numbers, with -0 distinct from +0, and prints
  // both values readably on failure.
  EXPECT_EQ(Hex(got->M), Hex(ref.m)) << "M";
  EXPECT_EQ(Hex(got->B), Hex(ref.b)) << "B";
  EXPECT_EQ(Hex(got->RSquared), Hex(ref.r2)) << "R2";
  // The reference sign is that of suv, so an exact zero correlation must come back as +0.
  EXPECT_EQ(std::signbit(got->R), ref.rSign < 0) << "R's sign";
  EXPECT_TRUE(IsRoundedSqrt(std::fabs(got->R), ref.rSquare)) << "R";
  EXPECT_LE(std::fabs(got->R), 1.0L);
  if (points.size() > 2) {
    EXPECT_TRUE(IsRoundedSqrt(got->S, ref.s2)) << "S";
    EXPECT_TRUE(IsRoundedSqrt(got->SeM, ref.seM2)) << "SeM";
    EXPECT_TRUE(IsRoundedSqrt(got->SeB, ref.seB2)) << "SeB";
  }
  long double m = 0, b = 0, r = 0;
  // The short entry point must return the same bits as the full statistics.
  ASSERT_TRUE(FitLine(points, m, b, r));
  EXPECT_SAME_BITS(m, got->M);
  EXPECT_SAME_BITS(b, got->B);
  EXPECT_SAME_BITS(r, got->R);
}

TEST(ExactRound, QuotientsAgreeWithMpfr) {
  std::mt19937_64 rng(1);
  // Runs past both ends of the extended range, so the quotients also hit subnormals, zero and
  // infinity. The fixed seeds make a failure repeatable.
  std::uniform_int_distribution<long> exponent(-16600, 16500);
  for (int i = 0; i < 20000; ++i) {
    mpz_class num, den;
    const int bits = 1 + static_cast<int>(rng() % 200);
    num = mpz_class(rng()) * mpz_class(rng()) >> static_cast<mp_bitcnt_t>(rng() % 128);
    den = (mpz_class(rng()) << static_cast<mp_bitcnt_t>(bits)) + 1 + rng() % 1000;
    if (rng() & 1) num = -num;
    const long e = exponent(rng);
    const mpq_class q = mpq_class(num, den) * Pow2(e);
    ASSERT_EQ(Hex(RoundQuotient(num, den, e)), Hex(MpfrRound(q)))
        << num << "/" << den << " e " << e;
  }
}

// Exact midpoints (ties to even), one bit on either side of them, and the ends of the
// range: subnormals, the smallest normal, the largest finite and half a unit past it.
TEST(ExactRound, TiesAndRangeEnds) {
  const mpz_class one(1);
  for (long e : {-16447L, -16446L, -16445L, -16383L, -16382L, -100L, 0L, 16319L, 16320L}) {
    for (const std::uint64_t m :
         {std::uint64_t{1}, std::uint64_t{2}, std::uint64_t{3}, (std::uint64_t{1} << 63) - 1,
          std::uint64_t{1} << 63, ~std::uint64_t{0} - 1, ~std::uint64_t{0}}) {
      mpz_class mm;
      mpz_import(mm.get_mpz_t(), 1, 1, sizeof m, 0, 0, &m);
      // For a value m·2^e these are m + 1/2, m + 1/4 and m + 3/4 units, and the negated half. They
      // are real ties where m fills 64 bits or e is at the subnormal floor: with m = 1 and e =
      // -16445, 1.5 units must go to the even 2.
      for (const mpz_class& num : {mpz_class(2 * mm + 1), mpz_class(4 * mm + 1),
                                   mpz_class(4 * mm + 3), mpz_class(-(2 * mm + 1))}) {
        const long e2 = num == 2 * mm + 1 || num == -(2 * mm + 1) ? e - 1 : e - 2;
        const mpq_class q = mpq_class(num) * Pow2(e2);
        EXPECT_EQ(Hex(RoundQuotient(num, one, e2)), Hex(MpfrRound(q))) << num << " 2^" << e2;
      }
    }
  }
  EXPECT_SAME_BITS(RoundQuotient(Exact(kMax).get_num(), one, 0), kMax);
  // max + half an ulp: an infinity; a bit less: max.
  const mpq_class half = Exact(kMax) + Pow2(16319);
  // The value is near 2^16384 and the difference 2^-100, so the deciding bit lies some 16,480
  // places below the leading one; a rounding that dropped the remainder would see a tie and return
  // infinity.
  mpq_class justBelow = half - Pow2(-100);
  EXPECT_SAME_BITS(RoundQuotient(half.get_num(), half.get_den(), 0), kInf);
  EXPECT_SAME_BITS(RoundQuotient(-half.get_num(), half.get_den(), 0), -kInf);
  EXPECT_SAME_BITS(RoundQuotient(justBelow.get_num(), justBelow.get_den(), 0), kMax);
  // Below half the smallest subnormal: a zero of the value's sign.
  EXPECT_SAME_BITS(RoundQuotient(-1, 3, -16445), -0.0L);
  EXPECT_SAME_BITS(RoundQuotient(1, 3, -16445), 0.0L);
}

TEST(ExactRound, SquareRootsAreRoundedOnce) {
  std::mt19937_64 rng(2);
  // About twice the range used for quotients, since a square root halves the exponent: 2^-33000
  // has the root 2^-16500. Odd exponents occur too, where the power of two has no exact root.
  std::uniform_int_distribution<long> exponent(-33000, 32700);
  for (int i = 0; i < 20000; ++i) {
    const mpz_class num = (mpz_class(rng()) << static_cast<mp_bitcnt_t>(rng() % 100)) + 1;
    const mpz_class den = mpz_class(rng() | 1);
    const long e = exponent(rng);
    const long double r = RoundSqrtQuotient(num, den, e);
    ASSERT_TRUE(IsRoundedSqrt(r, mpq_class(num, den) * Pow2(e))) << num << "/" << den << " " << e;
  }
  // Squares of values and of midpoints (ties to even), exactly.
  for (const long double v : {1.0L, 0.75L, 0x1p-16445L, 0x1.8p-16440L, kMax, 3.0L})
    EXPECT_SAME_BITS(RoundSqrtQuotient(Exact(v).get_num() * Exact(v).get_num(),
                                       Exact(v).get_den() * Exact(v).get_den(), 0),
                     v);
  const mpq_class mid = (Exact(1.0L) + Exact(std::nextafter(1.0L, 2.0L))) / 2;
  // The root is exactly 1 + 2^-64, halfway between 1 and the next value, and must go to the even
  // 1.
  const mpq_class tie = mid * mid;
  EXPECT_SAME_BITS(RoundSqrtQuotient(tie.get_num(), tie.get_den(), 0), 1.0L);
}

// Data people have, and adversarial data, against the reference.
TEST(ExactFit, AgreesWithTheReference) {
  std::mt19937_64 rng(24);
  std::normal_distribution<double> noise(0, 1);
  // Builds y = slope·x + intercept + spread·noise in extended arithmetic, so even with spread 0
  // the points lie on the line only up to rounding. x is called once per index, in order. The
  // noise is drawn also for spread 0, so adding, removing or moving a case changes the random data
  // of those after it.
  auto line = [&](std::size_t n, auto x, long double slope, long double intercept,
                  long double spread) {
    TRealPointArray points(n);
    for (std::size_t i = 0; i < n; ++i) {
      points[i].X = x(i);
      points[i].Y = slope * points[i].X + intercept + spread * static_cast<long double>(noise(rng));
    }
    return points;
  };
  // The x values span only 99 or 999 next to an offset of up to 1e12, so rounded sums of squares
  // would lose the variation in cancellation.
  for (const long double offset : {1e6L, 1e9L, 1e12L}) {
    ExpectReference(line(
                        100, [&](std::size_t i) { return offset + i; }, 3, 0.1L, 0),
                    "exact line at " + std::to_string(static_cast<double>(offset)));
    ExpectReference(line(
                        1000, [&](std::size_t i) { return offset + i; }, 3, 0.1L, 1),
                    "noisy line at " + std::to_string(static_cast<double>(offset)));
  }
  ExpectReference(line(
                      3600, [](std::size_t i) { return 1735689600.0L + i; }, 1e-9L, 20, 0.5),
                  "Unix seconds");
  ExpectReference(
      line(
          1440, [](std::size_t i) { return 2460676.5L + i / 1440.0L; }, 2, -4921353, 1e-3L),
      "Julian dates");
  // Fifty neighbouring extended values from 1 upwards; their whole spread is 49·2^-63, about
  // 5.3e-18.
  ExpectReference(line(
                      50, [](std::size_t i) { return 1 + i * 0x1p-63L; }, 1, 0, 1e-3L),
                  "near-constant X");
  // Neither call has a fit, first for constant X and then, after the swap, for constant Y. The
  // spread must be recognised as exactly zero, which a rounded mean of ten copies of 0.1L need not
  // give.
  for (const long double v : {0.1L, 2.3L, 1e-4000L, 7.3e4000L}) {
    TRealPointArray equal = line(
        10, [&](std::size_t) { return v; }, 1, 0, 1);
    ExpectReference(equal, "all X equal");
    for (TRealPoint& p : equal) std::swap(p.X, p.Y);
    ExpectReference(equal, "all Y equal");
  }
  // Squares of such values, near 1e8000, lie far past the extended range, and those of the next
  // case far below it, although the fitted results themselves are in range.
  ExpectReference(line(
                      200, [](std::size_t i) { return 1e4000L * (i + 1); }, 1.5L, 1e4001L, 1e3999L),
                  "magnitudes 1e4000");
  ExpectReference(
      line(
          200, [](std::size_t i) { return 1e-4000L * (i + 1); }, 2.5L, 1e-3999L, 1e-4001L),
      "magnitudes 1e-4000");
  ExpectReference(line(
                      200, [](std::size_t i) { return 0x1p-16445L * i; }, 1e10L, 0, 0x1p-16440L),
                  "subnormals");
  // A common exponent for both magnitudes needs integers of more than 26,000 bits.
  ExpectReference(line(
                      100, [](std::size_t i) { return i % 2 ? 1e-4000L * i : 1e4000L * i; }, 1e-10L,
                      1, 1e3000L),
                  "magnitudes 1e-4000 and 1e4000 together");
  // The slope is 2·max. In the next case the slope is -max/2, still in range, but the intercept is
  // 1.5·max; both must end in the overflow branch of ExpectReference.
  ExpectReference({{0, -kMax}, {1, kMax}}, "slope past the range");
  ExpectReference({{1, kMax}, {2, kMax / 2}}, "intercept past the range");
  std::uniform_real_distribution<double> anywhere(-1e300, 1e300);
  for (int list = 0; list < 50; ++list)
    ExpectReference(
        line(
            3 + list, [&](std::size_t) { return static_cast<long double>(anywhere(rng)) / 3; }, 1,
            0, 1e299L),
        "random " + std::to_string(list));
}

TEST(ExactFit, AMillionPointsOnEveryCoreInAnyOrder) {
  std::mt19937_64 rng(6);
  std::normal_distribution<double> noise(0, 0.01);
  TRealPointArray points(1'000'000);
  for (std::size_t i = 0; i < points.size(); ++i) {
    points[i].X = 1735689600.0L + i / 1000.0L;
    points[i].Y = 1e-6L * points[i].X + static_cast<long double>(noise(rng));
  }
  ExpectReference(points, "a million points");
  // A single accumulator fed point by point must equal what ExactSumsOf makes of the whole array,
  // however that splits the work.
  ExactFitSums one;
  for (const TRealPoint& p : points) one.Add(p.X, p.Y);
  EXPECT_TRUE(ExactSumsOf(points) == one);
  const FitStatistics before = ComputeFitStatistics(points);
  // Exact sums do not depend on the order of the points, so the shuffled data must give the same
  // bits; sums rounded at each step would in general differ in their last places.
  std::shuffle(points.begin(), points.end(), rng);
  const FitStatistics after = ComputeFitStatistics(points);
  for (const auto& [a, b] : {std::pair{before.M, after.M},
                             {before.B, after.B},
                             {before.R, after.R},
                             {before.SeM, after.SeM},
                             {before.SeB, after.SeB},
                             {before.S, after.S}})
    EXPECT_SAME_BITS(a, b);
}

}  // namespace
}  // namespace fit
