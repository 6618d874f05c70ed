/*
 * Checks the two-sided p of Student's t, its critical value and the upper tail of Fisher's F in
 * extended precision. Tables of arguments carry two reference values per row: the first is
 * compared within a few units in the last place, the second within a looser relative bound because
 * it is a double. Further tests feed the critical value back into the tail function, fix the
 * results for undefined and infinite arguments, and compare a handful of worked examples. Each
 * row's name goes into a scoped trace, so a failure inside a loop tells which row it came from.
 */
#include "core/distributions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace fit {
namespace {

// The reference values come from tests/core/distribution_cases.py: mpmath's at 30
// significant digits (each agreeing at 60 and 90 digits of working precision), and R's
// (pt, qt, pf with lower.tail = FALSE) at 15 as an independent second check, 0 where R's
// double result underflows. The arguments are exact binary values, and a level is the
// extended value nearest its decimal, as the command line reads it.

// Boost.Math's error against the reference in units in the last place of the extended
// result (2^-63 relative at the bottom of a binade), with room over the largest measured
// on these tables (bench/README.md: 8 for p with 10 df or fewer, 4 for the quantiles). Far in the
// tail with many df, p is e^-x for a large x whose own last bits stand for x units of p's
// (3656 units at 1.6e-2163): there the bound grows with -ln p.
long double MaxUlpsP(long double p) {
  // p must be above 0. At p = 1 the bound is 16 units; at p = 1.6e-2163, -ln p is about 4980, so
  // the bound is about 4996 units, which leaves room over the 3656 measured there.
  return 16 - std::log(p);
}
constexpr long double kMaxUlpsQuantile = 8;
// R works in double and is good to about 1e-14 here; the check is that both references
// tell of the same quantity.
constexpr long double kRRelative = 5e-14L;

// frexp gives want = f·2^exponent with f in [0.5, 1), so one unit of a 64-bit significand is
// 2^(exponent - 64): for want = 1 the exponent is 1 and the unit 2^-63. want must be finite,
// nonzero and normal for this to be its true unit. A NaN in got makes the result NaN, which fails
// the EXPECT_LE of the callers.
long double Ulps(long double got, long double want) {
  int exponent = 0;
  std::frexp(want, &exponent);
  return std::fabs(got - want) / std::ldexp(1.0L, exponent - 64);
}

// One row for either t function. The mpmath literals carry more digits than the type holds, so the
// compiler rounds them to extended and the reference itself can be off by up to about half a unit;
// r is written as a double literal.
struct Reference {
  const char* name;
  long double t, df, mpmath, r;
};

// The arguments run from the middle of the distribution to its far tail, where p has to come from
// the tail itself: 1 minus a cumulative value would give 0 once p falls below about 1e-20. With 1
// df the tail is close to 2/(pi·t), so t = 1e10 gives 6.366e-11; with 1e6 df, t = 100 already
// gives 1.6e-2163.
const Reference kTwoSidedP[] = {
    {"t 0.5 df 1", 0.5L, 1L, 7.04832764699133451649197847551e-1L, 7.048327646991336e-01},
    {"t 2 df 1", 2L, 1L, 2.95167235300866548350802152449e-1L, 2.951672353008664e-01},
    {"t 10 df 1", 10L, 1L, 6.34510348611071390299542372026e-2L, 6.345103486110712e-02},
    {"t 1e3 df 1", 1e3L, 1L, 6.36619560161117877745281933549e-4L, 6.366195601611177e-04},
    {"t 1e10 df 1", 1e10L, 1L, 6.36619772367581343073412987582e-11L, 6.366197723675813e-11},
    {"t 0.5 df 2", 0.5L, 2L, 6.66666666666666666666666666667e-1L, 6.666666666666667e-01},
    {"t 2 df 2", 2L, 2L, 1.83503419072273967267571975098e-1L, 1.835034190722739e-01},
    {"t 10 df 2", 10L, 2L, 9.85245702332569084672687087553e-3L, 9.852457023325692e-03},
    {"t 1e3 df 2", 1e3L, 2L, 9.99998500002499995625007874986e-7L, 9.999985000025000e-07},
    {"t 1e10 df 2", 1e10L, 2L, 9.99999999999999999985e-21L, 9.999999999999999e-21},
    {"t 0.5 df 3", 0.5L, 3L, 6.51447964848150994435071282291e-1L, 6.514479648481510e-01},
    {"t 2 df 3", 2L, 3L, 1.39325968558843176848095456232e-1L, 1.393259685588431e-01},
    {"t 10 df 3", 10L, 3L, 2.12839905841415005740368018766e-3L, 2.128399058414149e-03},
    {"t 1e3 df 3", 1e3L, 3L, 2.20530764257659269657962719352e-9L, 2.205307642576600e-09},
    {"t 1e10 df 3", 1e10L, 3L, 2.20531558168716819796591463231e-30L, 2.205315581687153e-30},
    {"t 0.5 df 10", 0.5L, 10L, 6.27893605742972942706253343457e-1L, 6.278936057429729e-01},
    {"t 2 df 10", 2L, 10L, 7.33880347707403656178625694116e-2L, 7.338803477074039e-02},
    {"t 10 df 10", 10L, 10L, 1.5895531755964119543494080376e-6L, 1.589553175596410e-06},
    {"t 1e3 df 10", 1e3L, 10L, 2.46082471017327111183293983566e-26L, 2.460824710173265e-26},
    {"t 1e10 df 10", 1e10L, 10L, 2.4609374999999999988720703125e-96L, 2.460937500000002e-96},
    {"t 0.5 df 1e6", 0.5L, 1e6L, 6.17075187472371387771357701237e-1L, 6.170751874723717e-01},
    {"t 2 df 1e6", 2L, 1e6L, 4.55005338513192084211850617067e-2L, 4.550053385131918e-02},
    {"t 10 df 1e6", 10L, 1e6L, 1.52786107681782495533190174511e-23L, 1.527861076817830e-23},
    {"t 40 df 1e6", 40L, 1e6L, 1.38682905419585924944549419073e-349L, 0},
    {"t 100 df 1e6", 100L, 1e6L, 1.64879210798254967431943180424e-2163L, 0},
};

// The first row can be checked by hand: with 1 df the two-sided p is 1 - (2/pi)·atan(t), and at t
// = 1 that is 1 - 0.5, so the level 0.5 has the critical value 1.
const Reference kCritical[] = {
    // t holds the level
    {"level 0.5 df 1", 0.5L, 1L, 1.0L, 1.000000000000000e00},
    {"level 0.9 df 1", 0.9L, 1L, 6.31375151467504309758760517702L, 6.313751514675044e00},
    {"level 0.95 df 1", 0.95L, 1L, 1.27062047361747046432550979381e1L, 1.270620473617471e01},
    {"level 0.99 df 1", 0.99L, 1L, 6.36567411628715810502249282501e1L, 6.365674116287158e01},
    {"level 0.999999 df 1", 0.999999L, 1L, 6.36619772367042270017923924611e5L,
     6.366197723670423e05},
    {"level 0.5 df 2", 0.5L, 2L, 8.16496580927726032732428024902e-1L, 8.164965809277259e-01},
    {"level 0.9 df 2", 0.9L, 2L, 2.91998558035372568659034203919L, 2.919985580353726e00},
    {"level 0.95 df 2", 0.95L, 2L, 4.30265272974946385181730605866L, 4.302652729749464e00},
    {"level 0.99 df 2", 0.99L, 2L, 9.9248432009182931191119228596L, 9.924843200918293e00},
    {"level 0.999999 df 2", 0.999999L, 2L, 9.99999249999831596463524674537e2L,
     9.999992499998316e02},
    {"level 0.5 df 3", 0.5L, 3L, 7.64892328404345280657545222332e-1L, 7.648923284043452e-01},
    {"level 0.9 df 3", 0.9L, 3L, 2.3533634348018238774322816637L, 2.353363434801826e00},
    {"level 0.95 df 3", 0.95L, 3L, 3.18244630528370959244079397374L, 3.182446305283709e00},
    {"level 0.99 df 3", 0.99L, 3L, 5.84090930973335726248802244879L, 5.840909309733356e00},
    {"level 0.999999 df 3", 0.999999L, 3L, 1.30154589558356896121866941035e2L,
     1.301545895583569e02},
    {"level 0.5 df 10", 0.5L, 10L, 6.99812061312431627344068766053e-1L, 6.998120613124317e-01},
    {"level 0.9 df 10", 0.9L, 10L, 1.81246112281167641349262181669L, 1.812461122811676e00},
    {"level 0.95 df 10", 0.95L, 10L, 2.22813885198627474826759133978L, 2.228138851986274e00},
    {"level 0.99 df 10", 0.99L, 10L, 3.16927267261695123510755392928L, 3.169272672616950e00},
    {"level 0.999999 df 10", 0.999999L, 10L, 1.05164899569148770509795844418e1L,
     1.051648995691488e01},
    {"level 0.5 df 1e6", 0.5L, 1e6L, 6.74489995531087378624531477123e-1L, 6.744899955310873e-01},
    {"level 0.9 df 1e6", 0.9L, 1e6L, 1.64485515072204049250703538297L, 1.644855150722040e00},
    {"level 0.95 df 1e6", 0.95L, 1e6L, 1.9599663568141070351662063201L, 1.959966356814107e00},
    {"level 0.99 df 1e6", 0.99L, 1e6L, 2.57583422010533415458152957229L, 2.575834220105333e00},
    {"level 0.999999 df 1e6", 0.999999L, 1e6L, 4.89166896071038048840564540286L,
     4.891668960710380e00},
};

// Kept apart from Reference because F takes two degrees of freedom; mpmath and r have the same
// meaning, with r = 0 for a row without a usable double.
struct FisherReference {
  const char* name;
  long double f, df1, df2, mpmath, r;
};

// The rows with df1 = 1 repeat the t table, since the square of t with df degrees of freedom is F
// with 1 and df: F = 4 with df 1 and 10 has the p of t = 2 with 10 df, 0.0733880. Changing one
// table therefore calls for the same change in the other. The rows with df1 of 2 and 5 have no
// such twin and test F by itself.
const FisherReference kFisherUpperP[] = {
    {"F 0.25 df 1 1", 0.25L, 1L, 1L, 7.04832764699133451649197847551e-1L, 7.048327646991336e-01},
    {"F 4 df 1 1", 4L, 1L, 1L, 2.95167235300866548350802152449e-1L, 2.951672353008664e-01},
    {"F 100 df 1 1", 100L, 1L, 1L, 6.34510348611071390299542372026e-2L, 6.345103486110712e-02},
    {"F 1e6 df 1 1", 1e6L, 1L, 1L, 6.36619560161117877745281933549e-4L, 6.366195601611177e-04},
    {"F 1e20 df 1 1", 1e20L, 1L, 1L, 6.36619772367581343073412987582e-11L, 6.366197723675813e-11},
    {"F 0.25 df 1 2", 0.25L, 1L, 2L, 6.66666666666666666666666666667e-1L, 6.666666666666667e-01},
    {"F 4 df 1 2", 4L, 1L, 2L, 1.83503419072273967267571975098e-1L, 1.835034190722739e-01},
    {"F 100 df 1 2", 100L, 1L, 2L, 9.85245702332569084672687087553e-3L, 9.852457023325692e-03},
    {"F 1e6 df 1 2", 1e6L, 1L, 2L, 9.99998500002499995625007874986e-7L, 9.999985000025000e-07},
    {"F 1e20 df 1 2", 1e20L, 1L, 2L, 9.99999999999999999985e-21L, 9.999999999999999e-21},
    {"F 0.25 df 1 3", 0.25L, 1L, 3L, 6.51447964848150994435071282291e-1L, 6.514479648481510e-01},
    {"F 4 df 1 3", 4L, 1L, 3L, 1.39325968558843176848095456232e-1L, 1.393259685588431e-01},
    {"F 100 df 1 3", 100L, 1L, 3L, 2.12839905841415005740368018766e-3L, 2.128399058414149e-03},
    {"F 1e6 df 1 3", 1e6L, 1L, 3L, 2.20530764257659269657962719352e-9L, 2.205307642576600e-09},
    {"F 1e20 df 1 3", 1e20L, 1L, 3L, 2.20531558168716819796591463231e-30L, 2.205315581687153e-30},
    {"F 0.25 df 1 10", 0.25L, 1L, 10L, 6.27893605742972942706253343457e-1L, 6.278936057429729e-01},
    {"F 4 df 1 10", 4L, 1L, 10L, 7.33880347707403656178625694116e-2L, 7.338803477074039e-02},
    {"F 100 df 1 10", 100L, 1L, 10L, 1.5895531755964119543494080376e-6L, 1.589553175596410e-06},
    {"F 1e6 df 1 10", 1e6L, 1L, 10L, 2.46082471017327111183293983566e-26L, 2.460824710173265e-26},
    {"F 1e20 df 1 10", 1e20L, 1L, 10L, 2.4609374999999999988720703125e-96L, 2.460937500000002e-96},
    {"F 0.25 df 1 1e6", 0.25L, 1L, 1e6L, 6.17075187472371387771357701237e-1L,
     6.170751874723717e-01},
    {"F 4 df 1 1e6", 4L, 1L, 1e6L, 4.55005338513192084211850617067e-2L, 4.550053385131918e-02},
    {"F 100 df 1 1e6", 100L, 1L, 1e6L, 1.52786107681782495533190174511e-23L, 1.527861076817830e-23},
    {"F 1600 df 1 1e6", 1600L, 1L, 1e6L, 1.38682905419585924944549419073e-349L, 0},
    {"F 1e4 df 1 1e6", 1e4L, 1L, 1e6L, 1.64879210798254967431943180424e-2163L, 0},
    {"F 0.25 df 2 3", 0.25L, 2L, 3L, 7.93560085519329824199914379929e-1L, 7.935600855193303e-01},
    {"F 4 df 2 3", 4L, 2L, 3L, 1.42427173054661867599601937229e-1L, 1.424271730546618e-01},
    {"F 100 df 2 3", 100L, 2L, 3L, 1.79654386361033744524863645423e-3L, 1.796543863610337e-03},
    {"F 1e6 df 2 3", 1e6L, 2L, 3L, 1.83711317358119295211112751651e-9L, 1.837113173581192e-09},
    {"F 1e20 df 2 3", 1e20L, 2L, 3L, 1.83711730708738357360662791662e-30L, 1.837117307087368e-30},
    {"F 0.25 df 5 10", 0.25L, 5L, 10L, 9.30364800608157819964963185001e-1L, 9.303648006081578e-01},
    {"F 4 df 5 10", 4L, 5L, 10L, 2.96752952220786691769074873818e-2L, 2.967529522207866e-02},
    {"F 100 df 5 10", 100L, 5L, 10L, 3.31690759921009387173629834295e-8L, 3.316907599210098e-08},
    {"F 1e6 df 5 10", 1e6L, 5L, 10L, 3.75370307846685748053813770168e-28L, 3.753703078466865e-28},
    {"F 1e20 df 5 10", 1e20L, 5L, 10L, 3.75374999999999999953078125e-98L, 3.753749999999979e-98},
};

void CheckAgainstR(long double got, long double r) {
  // A zero stands for a p too small for a double, such as 1.4e-349. Without this return the
  // division below would give an infinity and fail the row.
  if (r == 0) return;
  EXPECT_LE(std::fabs((got - r) / r), kRRelative) << "R: " << static_cast<double>(r);
}

TEST(Distributions, StudentTTwoSidedPAgreesWithTheReferences) {
  for (const Reference& row : kTwoSidedP) {
    SCOPED_TRACE(row.name);
    const long double p = StudentTTwoSidedP(row.t, row.df);
    EXPECT_LE(Ulps(p, row.mpmath), MaxUlpsP(row.mpmath));
    CheckAgainstR(p, row.r);
    // Equality is exact here, with no tolerance: a two-sided p depends on the size of t alone, so
    // both signs must give the same value.
    EXPECT_EQ(StudentTTwoSidedP(-row.t, row.df), p) << "the sign of t";
  }
}

TEST(Distributions, StudentTCriticalAgreesWithTheReferences) {
  for (const Reference& row : kCritical) {
    SCOPED_TRACE(row.name);
    // In this table the field t is the confidence level, so q is the t whose two-sided p is 1 -
    // level.
    const long double q = StudentTCritical(row.t, row.df);
    EXPECT_LE(Ulps(q, row.mpmath), kMaxUlpsQuantile);
    CheckAgainstR(q, row.r);
  }
}

TEST(Distributions, FisherFUpperPAgreesWithTheReferences) {
  for (const FisherReference& row : kFisherUpperP) {
    SCOPED_TRACE(row.name);
    const long double p = FisherFUpperP(row.f, row.df1, row.df2);
    // The bound is taken from the reference and not from the computed p, so a wildly wrong p
    // cannot widen its own tolerance.
    EXPECT_LE(Ulps(p, row.mpmath), MaxUlpsP(row.mpmath));
    CheckAgainstR(p, row.r);
  }
}

// The interval's half-width has, beyond it, the tail the level leaves.
TEST(Distributions, TheCriticalValueLeavesTheLevelsTail) {
  for (const Reference& row : kCritical) {
    SCOPED_TRACE(row.name);
    // Ties the two functions to each other without a table value: for level 0.95 the critical
    // value must have a two-sided p of 0.05. An error shared by both directions would pass here,
    // which is why the reference tables are needed as well.
    const long double tail = StudentTTwoSidedP(StudentTCritical(row.t, row.df), row.df);
    // The tolerance is tighter than it looks. The double next below 1 is 1 - 1.1e-16 and the next
    // above is 1 + 2.2e-16, both further off than 1e-16, so the ratio has to round to exactly 1.0.
    // Dividing by 1 - level makes the check relative, which matters at level 0.999999, where the
    // tail is only 1e-6.
    EXPECT_NEAR(static_cast<double>(tail / (1 - row.t)), 1.0, 1e-16);
  }
}

// The legal domain as these rows fix it: df above 0, a level strictly between 0 and 1, and F not
// below 0. An infinite argument is legal and leaves a tail of 0, while a NaN argument gives NaN.
TEST(Distributions, UndefinedArgumentsGiveNaNAndInfinityAnEmptyTail) {
  constexpr long double nan = std::numeric_limits<long double>::quiet_NaN();
  constexpr long double inf = std::numeric_limits<long double>::infinity();
  struct Row {
    const char* name;
    long double got;
    bool isNaN;  // else 0
  };
  // The functions run while this array is being built, before the loop; the loop and its trace see
  // the stored results.
  const Row rows[] = {
      {"p of NaN", StudentTTwoSidedP(nan, 3), true},
      {"p with 0 df", StudentTTwoSidedP(2, 0), true},
      {"p with NaN df", StudentTTwoSidedP(2, nan), true},
      {"p with negative df", StudentTTwoSidedP(2, -1), true},
      {"p of inf", StudentTTwoSidedP(inf, 3), false},
      {"p of -inf", StudentTTwoSidedP(-inf, 3), false},
      {"level 0", StudentTCritical(0, 3), true},
      {"level 1", StudentTCritical(1, 3), true},
      {"level -0.5", StudentTCritical(-0.5L, 3), true},
      {"level NaN", StudentTCritical(nan, 3), true},
      {"critical with 0 df", StudentTCritical(0.95L, 0), true},
      {"F of NaN", FisherFUpperP(nan, 1, 3), true},
      {"F below 0", FisherFUpperP(-1, 1, 3), true},
      {"F with 0 df2", FisherFUpperP(4, 1, 0), true},
      {"F with 0 df1", FisherFUpperP(4, 0, 3), true},
      {"F of inf", FisherFUpperP(inf, 1, 3), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.isNaN) {
      // NaN is unequal to itself, so an equality check could not accept it; these rows need isnan.
      EXPECT_TRUE(std::isnan(row.got)) << row.got;
    } else {
      EXPECT_EQ(row.got, 0.0L);
    }
  }
  // Zero is the closed end of the domain and must give exactly 1: the row with F = -1 above is
  // undefined, F = 0 is not.
  EXPECT_EQ(StudentTTwoSidedP(0, 3), 1.0L) << "t = 0 leaves the whole distribution";
  EXPECT_EQ(FisherFUpperP(0, 1, 3), 1.0L);
}

TEST(HeaderExamples, Distributions) {
  struct Example {
    const char* text;
    // digits is an absolute limit chosen per example to suit the number of digits written. For
    // 0.0733880 one unit in the last place is 2^-67, about 6.8e-21, so the limit 1e-20 lets the
    // result be at most one unit away from the written value. The example near 1.6e-2163 is first
    // multiplied by 1e2163L, since an absolute limit on so small a number would accept anything
    // tiny, including 0.
    long double got, written, digits;  // |got - written| < digits
  };
  for (const Example& e : {
           Example{"p(2, 10)", StudentTTwoSidedP(2, 10), 0.07338803477074036566L, 1e-20L},
           Example{"p(-2, 10)", StudentTTwoSidedP(-2, 10), 0.07338803477074036566L, 1e-20L},
           Example{"p(100, 1e6)", StudentTTwoSidedP(100, 1e6) * 1e2163L, 1.64879210798255L, 5e-15L},
           Example{"q(0.95, 10)", StudentTCritical(0.95L, 10), 2.2281388519862747L, 1e-16L},
           Example{"q(0.99, 1)", StudentTCritical(0.99L, 1), 63.656741162871581L, 1e-15L},
           Example{"F(4, 1, 10)", FisherFUpperP(4, 1, 10), 0.07338803477074036566L, 1e-20L},
       }) {
    SCOPED_TRACE(e.text);
    EXPECT_LT(std::fabs(e.got - e.written), e.digits) << static_cast<double>(e.got);
  }
  // Infinite arguments have exact answers, so they are compared by equality outside the loop.
  EXPECT_EQ(StudentTTwoSidedP(std::numeric_limits<long double>::infinity(), 3), 0.0L);
  EXPECT_EQ(FisherFUpperP(std::numeric_limits<long double>::infinity(), 1, 10), 0.0L);
}

}  // namespace
}  // namespace fit
