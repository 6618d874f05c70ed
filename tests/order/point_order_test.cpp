#include "core/point_order.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "base/extended.h"
#include "base/usable_cores.h"
#include "support/bits.h"
#include "support/exchange_order.h"

namespace fit {
namespace {

using testing::SortPointsByExchange;

// Each point carries its original index in Y, so the result shows the permutation.
TRealPointArray Tagged(const std::vector<long double>& xs) {
  TRealPointArray points(xs.size());
  for (std::size_t i = 0; i < xs.size(); ++i) points[i] = {xs[i], static_cast<long double>(i)};
  return points;
}

std::vector<int> Tags(const TRealPointArray& points) {
  std::vector<int> tags;
  for (const TRealPoint& p : points) tags.push_back(static_cast<int>(p.Y));
  return tags;
}

// X by its bits, so that -0 and +0 and the NaN payloads are told apart.
std::vector<ExtendedBits> XBits(const TRealPointArray& points) {
  std::vector<ExtendedBits> bits;
  for (const TRealPoint& p : points) bits.push_back(ExtendedBits::Of(p.X));
  return bits;
}

const long double kNaN = std::numeric_limits<long double>::quiet_NaN();
const long double kInf = std::numeric_limits<long double>::infinity();
// Encodings the number reader never produces: the value 0x1p-16382 with exponent field 0,
// and a significand without its integer bit, which the FPU does not order.
const long double kPseudoDenormal = ExtendedBits{false, 0, ExtendedBits::kIntegerBit}.Value();
const long double kUnnormal = ExtendedBits{true, 0x3FFF, 0x4000000000000000}.Value();

struct OrderRow {
  const char* name;
  std::vector<long double> xs;
  std::vector<int> expected;  // original indices in their final order
};

// The header's examples first.
const OrderRow kRows[] = {
    {"2a 2b 2c 1 0", {2, 2, 2, 1, 0}, {4, 3, 2, 0, 1}},
    {"1a 1b 0", {1, 1, 0}, {2, 1, 0}},
    {"1a 0 1b stays stable", {1, 0, 1}, {1, 0, 2}},
    {"+0 -0 -1: zeros are one group", {0.0L, -0.0L, -1}, {2, 1, 0}},
    {"3 1 2", {3, 1, 2}, {1, 2, 0}},
    {"all equal", {7, 7, 7, 7, 7}, {0, 1, 2, 3, 4}},
    {"ascending", {-kInf, -1, 0, 0x1p-16445L, 1, kInf}, {0, 1, 2, 3, 4, 5}},
    {"descending", {5, 4, 3, 2, 1}, {4, 3, 2, 1, 0}},
    {"empty", {}, {}},
    {"one point", {42}, {0}},
    {"NaN stays where it is", {2, kNaN, 1}, {2, 1, 0}},
    {"all NaN", {kNaN, kNaN}, {0, 1}},
    {"pseudo-denormal is the smallest normal", {kPseudoDenormal, 0x1p-16382L, 0}, {2, 1, 0}},
    {"unnormal stays like NaN", {1, kUnnormal, 0}, {2, 1, 0}},
};

TEST(PointOrder, HandMadeRowsBothWays) {
  for (const OrderRow& row : kRows) {
    SCOPED_TRACE(row.name);
    TRealPointArray fast = Tagged(row.xs), literal = Tagged(row.xs);
    SortPointsByX(fast);
    SortPointsByExchange(literal);
    EXPECT_EQ(Tags(fast), row.expected);
    EXPECT_EQ(Tags(literal), row.expected);
    EXPECT_EQ(XBits(fast), XBits(literal));
  }
}

// Lists drawn from a few values, so that groups of equal X are large and interleaved with
// smaller values, the case where the procedure's order is not the stable one.
std::vector<long double> RandomTies(std::mt19937_64& rng, std::size_t length, bool withNaN) {
  // Besides ordinary values: the smallest normal together with a pseudo-denormal of the
  // same value (one group of two encodings), and an unnormal, which compares unordered.
  static const long double kPool[] = {-0.0L, 0.0L, 1.0L,        -1.0L,           0.1L,     2.5L,
                                      -kInf, kInf, 0x1p-16445L, 1e300L,          -3.0L,    4.0L,
                                      0.2L,  9.0L, 0x1p-16382L, kPseudoDenormal, kUnnormal};
  constexpr std::size_t kPoolSize = std::size(kPool);
  const std::size_t distinct = std::uniform_int_distribution<std::size_t>(1, 6)(rng);
  std::vector<long double> values;
  // Both zeros are in most lists, since their being one group is what matters most.
  if (rng() % 4 != 0) values = {-0.0L, 0.0L};
  for (std::size_t i = 0; i < distinct; ++i) values.push_back(kPool[rng() % kPoolSize]);
  if (withNaN) values.push_back(kNaN);
  std::vector<long double> xs(length);
  for (long double& x : xs) x = values[rng() % values.size()];
  return xs;
}

// threads: as SortPointsByX takes them.
void ExpectSameAsProcedure(const std::vector<long double>& xs, std::uint64_t seed,
                           unsigned threads = 0) {
  TRealPointArray fast = Tagged(xs), literal = Tagged(xs);
  SortPointsByX(fast, threads);
  SortPointsByExchange(literal);
  ASSERT_EQ(Tags(fast), Tags(literal)) << "seed " << seed << ", length " << xs.size();
  ASSERT_EQ(XBits(fast), XBits(literal)) << "seed " << seed;
}

TEST(PointOrder, RandomShortListsWithTiesMatchProcedure) {
  for (std::uint64_t seed = 1; seed <= 20000; ++seed) {
    std::mt19937_64 rng(seed);
    const std::size_t length = std::uniform_int_distribution<std::size_t>(0, 40)(rng);
    ASSERT_NO_FATAL_FAILURE(ExpectSameAsProcedure(RandomTies(rng, length, false), seed));
  }
}

// Lists shorter than the threads, and not much longer, through the sort on every core:
// slabs that are empty or hold one group.
TEST(PointOrder, ShortListsOnManyThreadsMatchProcedure) {
  for (std::uint64_t seed = 1; seed <= 1000; ++seed) {
    std::mt19937_64 rng(7000000 + seed);
    const std::size_t length = std::uniform_int_distribution<std::size_t>(0, 30)(rng);
    ASSERT_NO_FATAL_FAILURE(ExpectSameAsProcedure(RandomTies(rng, length, true), seed, 7));
  }
}

TEST(PointOrder, RandomLongListsWithTiesMatchProcedure) {
  for (std::uint64_t seed = 1; seed <= 60; ++seed) {
    std::mt19937_64 rng(1000000 + seed);
    const std::size_t length = std::uniform_int_distribution<std::size_t>(100, 4000)(rng);
    ASSERT_NO_FATAL_FAILURE(ExpectSameAsProcedure(RandomTies(rng, length, false), seed));
  }
}

// "%.3f"-like values from a range wide enough that most groups are small.
TEST(PointOrder, RandomDecimalListsMatchProcedure) {
  for (std::uint64_t seed = 1; seed <= 30; ++seed) {
    std::mt19937_64 rng(2000000 + seed);
    const std::size_t length = std::uniform_int_distribution<std::size_t>(100, 3000)(rng);
    std::uniform_int_distribution<int> milli(-2000, 2000);
    std::vector<long double> xs(length);
    for (long double& x : xs) x = milli(rng) / 1000.0L;
    ASSERT_NO_FATAL_FAILURE(ExpectSameAsProcedure(xs, seed));
  }
}

// Lists sorted on every core (lists of 10^4 points here, to keep the procedure short): the
// pieces are split and joined across threads, the groups of ties placed in slabs on every
// core, large groups of ties and "%.3f"-like values both.
TEST(PointOrder, ListsSortedOnEveryCoreMatchProcedure) {
  const unsigned everyCore = UsableCores();
  std::mt19937_64 rng(4000000);
  std::vector<long double> decimals(12000);
  std::uniform_int_distribution<int> milli(-3000, 3000);
  for (long double& x : decimals) x = milli(rng) / 1000.0L;
  ASSERT_NO_FATAL_FAILURE(ExpectSameAsProcedure(decimals, 1, everyCore));
  ASSERT_NO_FATAL_FAILURE(ExpectSameAsProcedure(RandomTies(rng, 10000, true), 2, everyCore));
}

// Lists large enough for the sort on every core to cut them into buckets, move them in
// rounds and sort the large buckets again on every core, on 2 threads (as on CI) and on a
// few more, against the same lists sorted on one thread, which the tests above hold
// against the procedure. Each list has its own trouble for the buckets.
struct LargeRow {
  const char* name;
  std::vector<long double> (*make)(std::mt19937_64&);
};

std::vector<long double> Decimals(std::mt19937_64& rng) {  // about a quarter ties
  std::uniform_int_distribution<int> milli(-1000000, 999999);
  std::vector<long double> xs(300000);
  for (long double& x : xs) x = milli(rng) / 1000.0L;
  return xs;
}

std::vector<long double> FewValues(std::mt19937_64& rng) {
  return RandomTies(rng, 200000, true);
}

// Most points share one X and the rest lie far apart, so the sample's splitters are
// nearly all that X: the buckets are cut by the top bits of the keys instead.
std::vector<long double> OneLargeGroup(std::mt19937_64& rng) {
  std::vector<long double> xs(200000);
  std::uniform_real_distribution<long double> exponent(-300, 300);
  for (long double& x : xs) x = rng() % 10 < 7 ? 1.0L : std::pow(10.0L, exponent(rng));
  return xs;
}

std::vector<long double> AllEqual(std::mt19937_64&) {
  return std::vector<long double>(100000, -2.5L);
}

std::vector<long double> Ascending(std::mt19937_64&) {
  std::vector<long double> xs(100000);
  for (std::size_t i = 0; i < xs.size(); ++i) xs[i] = static_cast<long double>(i / 2);
  return xs;
}

std::vector<long double> Descending(std::mt19937_64&) {
  std::vector<long double> xs(100000);
  for (std::size_t i = 0; i < xs.size(); ++i) xs[i] = -static_cast<long double>(i / 3);
  return xs;
}

// Two halves, each ascending: every point of the first half belongs after the second.
std::vector<long double> SwappedHalves(std::mt19937_64&) {
  std::vector<long double> xs(100000);
  for (std::size_t i = 0; i < xs.size(); ++i)
    xs[i] = static_cast<long double>((i + xs.size() / 2) % xs.size()) / 8;
  return xs;
}

TEST(PointOrder, LargeListsOnSeveralThreadsMatchOneThread) {
  const LargeRow rows[] = {{"decimals", Decimals},
                           {"few values, NaN", FewValues},
                           {"one large group", OneLargeGroup},
                           {"all equal", AllEqual},
                           {"ascending", Ascending},
                           {"descending", Descending},
                           {"swapped halves", SwappedHalves}};
  for (const LargeRow& row : rows) {
    SCOPED_TRACE(row.name);
    std::mt19937_64 rng(5000000);
    const std::vector<long double> xs = row.make(rng);
    TRealPointArray single = Tagged(xs);
    SortPointsByX(single, 1);
    for (unsigned threads : {2U, 3U, 15U}) {
      SCOPED_TRACE(threads);
      TRealPointArray multi = Tagged(xs);
      SortPointsByX(multi, threads);
      ASSERT_EQ(Tags(multi), Tags(single));
      ASSERT_EQ(XBits(multi), XBits(single));
    }
  }
}

// The same against the procedure itself, at a size the procedure finishes quickly.
TEST(PointOrder, ListOnTwoThreadsMatchesProcedure) {
  std::mt19937_64 rng(6000000);
  ASSERT_NO_FATAL_FAILURE(ExpectSameAsProcedure(RandomTies(rng, 20000, false), 1, 2));
}

TEST(PointOrder, RandomListsWithNaNMatchProcedure) {
  for (std::uint64_t seed = 1; seed <= 3000; ++seed) {
    std::mt19937_64 rng(3000000 + seed);
    const std::size_t length = std::uniform_int_distribution<std::size_t>(0, 200)(rng);
    ASSERT_NO_FATAL_FAILURE(ExpectSameAsProcedure(RandomTies(rng, length, true), seed));
  }
}

}  // namespace
}  // namespace fit
