/*
 * Checks exact summation of extended-precision values and of their products against GMP rationals,
 * along with the text form of such sums. The two Exact readers turn an input value and an
 * accumulated sum into the same rational type, so the comparisons are plain equalities with no
 * tolerance. Random inputs come from WideValues with fixed seeds, so a failure repeats. The
 * ExactSum cases cover terms, cancellation, range limits, carries and text. The ExactFitSums cases
 * add pairs, merge partial sums in shuffled order, and probe the parser, non-finite input and an
 * overflowing count.
 */
#include "core/exact_sums.h"

#include <gmpxx.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "support/core_test_support.h"

namespace fit {
namespace {

constexpr long double kMax = 0x1.fffffffffffffffep16383L;
constexpr long double kTiny = 0x1p-16445L;  // the smallest subnormal

// The reference: an extended value as a GMP rational, by frexpl and ldexpl alone.
mpq_class Exact(long double v) {
  // Both zeros become the rational 0, so the sign of -0 plays no part in the comparisons.
  if (v == 0) return 0;
  int e = 0;
  // frexp normalises subnormals too, so 64 bits hold the significand without loss. kTiny gives f =
  // 0.5 and e = -16444, hence m = 2^63 and shift = -16508, and 2^63 · 2^-16508 is 2^-16445 again.
  const long double f = std::frexp(std::fabs(v), &e);  // in [0.5, 1)
  const auto m = static_cast<unsigned long long>(std::ldexp(f, 64));
  mpz_class z;
  mpz_import(z.get_mpz_t(), 1, 1, sizeof m, 0, 0, &m);
  mpq_class q(z);
  const int shift = e - 64;
  // GMP's bit counts are unsigned, so a negative shift is negated and goes to the division
  // instead.
  if (shift >= 0)
    mpq_mul_2exp(q.get_mpq_t(), q.get_mpq_t(), static_cast<mp_bitcnt_t>(shift));
  else
    mpq_div_2exp(q.get_mpq_t(), q.get_mpq_t(), static_cast<mp_bitcnt_t>(-shift));
  return v < 0 ? mpq_class(-q) : q;
}

mpq_class Exact(const ExactBinary& b) {
  mpz_class z;
  // Words are 32 bits wide, least significant first (order -1). An empty list stands for zero,
  // which z already holds.
  if (!b.Words.empty()) mpz_import(z.get_mpz_t(), b.Words.size(), -1, 4, 0, 0, b.Words.data());
  mpq_class q(z);
  if (b.Exponent >= 0)
    mpq_mul_2exp(q.get_mpq_t(), q.get_mpq_t(), static_cast<mp_bitcnt_t>(b.Exponent));
  else
    mpq_div_2exp(q.get_mpq_t(), q.get_mpq_t(), static_cast<mp_bitcnt_t>(-b.Exponent));
  return b.Negative ? mpq_class(-q) : q;
}

mpq_class Exact(const ExactSum& s) {
  return Exact(s.Value());
}

// Values over the whole range: random significands at exponents anywhere from the
// subnormals to the top, random signs, zeros, and the extremes themselves.
std::vector<long double> WideValues(std::mt19937_64& rng, int count) {
  std::vector<long double> v = {0.0L,  -0.0L,  kMax,        -kMax,
                                kTiny, -kTiny, 0x1p-16382L, 0x1.fffffffffffffffcp-16383L,
                                1.0L,  -0.1L};
  std::uniform_int_distribution<int> exponent(-16445, 16383);
  while (static_cast<int>(v.size()) < count) {
    // The | 1 keeps the draw from being 0, and a 64-bit integer fits the significand without
    // rounding.
    long double x = std::ldexp(static_cast<long double>(rng() | 1), -63);  // in [1, 2)
    // Near the bottom of the exponent range this rounds to a subnormal or even to zero. That does
    // no harm, because the sum and the reference both start from the stored value.
    x = std::ldexp(x, exponent(rng));
    v.push_back((rng() & 1) ? -x : x);
  }
  return v;
}

TEST(ExactSumTest, SumsOfTermsAndProductsAreExact) {
  std::mt19937_64 rng(24);
  const std::vector<long double> v = WideValues(rng, 3000);
  ExactSum s1, s2, s3;
  mpq_class r1, r2, r3;
  // The three sums share one bound, so the last two values enter only as later factors of
  // products.
  for (std::size_t i = 0; i + 2 < v.size(); ++i) {
    s1.Add(v[i]);
    r1 += Exact(v[i]);
    s2.AddProduct(v[i], v[i + 1]);
    r2 += Exact(v[i]) * Exact(v[i + 1]);
    s3.AddProduct(v[i], v[i + 1], v[i + 2]);
    r3 += Exact(v[i]) * Exact(v[i + 1]) * Exact(v[i + 2]);
  }
  // One comparison at the end is enough: neither side rounds, so an error in a single term is not
  // absorbed by the larger ones.
  EXPECT_EQ(Exact(s1), r1);
  EXPECT_EQ(Exact(s2), r2);
  EXPECT_EQ(Exact(s3), r3);
}

// Terms that cancel but for their smallest bits, at every shift within a limb: the sum is
// the tiny remainder, of either sign.
TEST(ExactSumTest, CancellationLeavesTheExactRemainder) {
  struct Row {
    const char* name;
    long double big, tiny;
  } const rows[] = {
      {"Top", kMax, kTiny},
      {"Unit", 1.0L, 0x1p-64L},
      {"NegativeRemainder", 0x1.8p1000L, -0x1p-16000L},
      {"Subnormals", 0x1p-16400L, -kTiny},
  };
  for (const Row& row : rows) {
    for (int shift = 0; shift < 40; ++shift) {
      // The scaling stays exact even in the Subnormals row: 2^-16400 shifted by 39 is 2^-16439,
      // still a multiple of 2^-16445.
      const long double big = std::ldexp(row.big, -shift);
      ExactSum s;
      s.Add(big);
      // The small term goes in as a product and the big one as a plain term, so both entry points
      // must place their bits on the same scale.
      s.AddProduct(row.tiny, 1.0L);
      s.Add(-big);
      EXPECT_EQ(Exact(s), Exact(row.tiny)) << row.name << " shift " << shift;
      EXPECT_EQ(s.Sign(), row.tiny > 0 ? 1 : -1) << row.name;
    }
  }
  ExactSum z;
  // The factors are swapped as well as negated, so the product must not depend on their order if
  // the sum is to be exactly zero.
  z.AddProduct(0.1L, 0.3L);
  z.AddProduct(-0.3L, 0.1L);
  EXPECT_TRUE(z.IsZero());
  EXPECT_EQ(z.ToText(), "0");
}

TEST(ExactSumTest, ExtremeProducts) {
  ExactSum s;
  s.AddProduct(kTiny, kTiny);
  EXPECT_EQ(s.ToText(), "0x1p-32890");
  // This adds 2^49149 to a sum holding 2^-32890, more than 82000 binary places apart, and both
  // must survive.
  s.AddProduct(0x1p16383L, 0x1p16383L, 0x1p16383L);
  EXPECT_EQ(Exact(s), Exact(0x1p16383L) * Exact(0x1p16383L) * Exact(0x1p16383L) +
                          Exact(kTiny) * Exact(kTiny));
  ExactSum t;
  // The lowest bit three factors can produce: 3 · -16445 = -49335.
  t.AddProduct(kTiny, kTiny, -kTiny);
  EXPECT_EQ(t.ToText(), "-0x1p-49335");
  ExactSum top;
  for (int i = 0; i < 4; ++i) top.AddProduct(-kMax, kMax, kMax);
  EXPECT_EQ(Exact(top), -4 * Exact(kMax) * Exact(kMax) * Exact(kMax));
}

TEST(ExactSumTest, OrderAndSplitChangeNothing) {
  std::mt19937_64 rng(7);
  std::vector<long double> v = WideValues(rng, 2000);
  auto sumOf = [](const std::vector<long double>& values, std::size_t from, std::size_t to) {
    ExactFitSums s;
    // Since 7 and 2000 share no factor, each value serves once as x and once as y.
    for (std::size_t i = from; i < to; ++i) s.Add(values[i], values[(i * 7) % values.size()]);
    return s;
  };
  // The pairs are fixed by index before the shuffle: pair i is (v[i], v[7i mod n]).
  std::vector<std::pair<long double, long double>> pairs;
  for (std::size_t i = 0; i < v.size(); ++i) pairs.push_back({v[i], v[(i * 7) % v.size()]});
  const ExactFitSums whole = sumOf(v, 0, v.size());
  std::shuffle(pairs.begin(), pairs.end(), rng);
  ExactFitSums merged;
  for (std::size_t from = 0; from < pairs.size();) {
    // A part has 1 to 300 pairs, cut off at the end of the list. The 1 guarantees progress even
    // when the remainder is 0.
    const std::size_t to = std::min(pairs.size(), from + 1 + rng() % 300);
    ExactFitSums part;
    for (std::size_t i = from; i < to; ++i) part.Add(pairs[i].first, pairs[i].second);
    // Half of the parts go through their text, as partial results from elsewhere do.
    if (rng() & 1) {
      std::optional<ExactFitSums> read = ExactFitSums::FromText(part.ToText());
      ASSERT_TRUE(read.has_value());
      merged.Merge(*read);
    } else {
      merged.Merge(part);
    }
    from = to;
  }
  EXPECT_EQ(merged.N, whole.N);
  // Equality and text must depend only on the value and the count, not on the order of additions
  // or how the parts were cut.
  EXPECT_TRUE(merged == whole);
  EXPECT_EQ(merged.ToText(), whole.ToText());
}

// Terms whose carries pile up in the count above their words, of both signs: 2^20 + 5
// products whose bits are all ones (each one carries out of its words), then as many with
// the other sign less five.
TEST(ExactSumTest, CountsCarriesPastTheirWords) {
  const long double ones = 0x1.fffffffffffffffep0L;  // 2^64 - 1 ulps
  const long double shifted = std::ldexp(ones, 17);
  // This is 1048581 terms. The second loop stops at i + 5 = count, so it takes back 1048576 of
  // them and leaves five.
  const std::uint64_t count = (std::uint64_t{1} << 20) + 5;
  ExactSum s;
  for (std::uint64_t i = 0; i < count; ++i) s.AddProduct(ones, shifted);
  mpz_class c;
  mpz_import(c.get_mpz_t(), 1, 1, sizeof count, 0, 0, &count);
  const mpq_class one = Exact(ones) * Exact(shifted);
  EXPECT_EQ(Exact(s), mpq_class(c) * one);
  for (std::uint64_t i = 0; i + 5 < count; ++i) s.AddProduct(-ones, shifted);
  EXPECT_EQ(Exact(s), 5 * one);
}

TEST(ExactSumTest, TextIsTheOddIntegerAndThePowerOfTwo) {
  struct Row {
    const char* name;
    long double value;
    const char* text;
  } const rows[] = {
      {"One", 1.0L, "0x1p0"},        {"MinusThreeQuarters", -0.75L, "-0x3p-2"},
      {"Twelve", 12.0L, "0x3p2"},    {"Tenth", 0.1L, "0xcccccccccccccccdp-67"},
      {"Tiny", kTiny, "0x1p-16445"}, {"Max", kMax, "0xffffffffffffffffp16320"},
  };
  // Factors of two move into the exponent until the integer is odd: 12 is 3 · 2^2. kMax is (2^64 -
  // 1) · 2^(16383 - 63), which gives p16320.
  for (const Row& row : rows) {
    ExactSum s;
    s.Add(row.value);
    EXPECT_EQ(s.ToText(), row.text) << row.name;
    const std::optional<ExactSum> read = ExactSum::FromText(row.text);
    ASSERT_TRUE(read.has_value()) << row.name;
    EXPECT_TRUE(*read == s) << row.name;
  }
}

TEST(ExactSumTest, TextsOfRandomSumsReadBack) {
  std::mt19937_64 rng(99);
  const std::vector<long double> v = WideValues(rng, 400);
  ExactSum s;
  // The sum keeps growing across iterations, so each prefix of the series is written and read
  // back, not just the final total.
  for (std::size_t i = 0; i + 1 < v.size(); ++i) {
    s.AddProduct(v[i], v[i + 1]);
    const std::optional<ExactSum> read = ExactSum::FromText(s.ToText());
    ASSERT_TRUE(read.has_value()) << s.ToText();
    ASSERT_TRUE(*read == s);
    ASSERT_EQ(read->ToText(), s.ToText());
  }
}

TEST(ExactSumTest, FromTextRejectsAllButTheOneText) {
  // Each value has exactly one spelling: zero is "0", digits are lowercase without leading zeros,
  // the integer is odd (2 is 0x1p1, not 0x2p0), and the exponent has no plus sign or padding. The
  // last entries step just outside the exponent range.
  const char* const rejected[] = {
      "",
      "-",
      "-0",
      "00",
      "1",
      "0x",
      "0xp0",
      "0x1",
      "0x1p",
      "0x0p0",
      "0x01p0",
      "0x2p0",
      "0x1p-0",
      "0x1p01",
      "0x1p+1",
      "0X1p0",
      "0x1P0",
      "0xAp0",
      "0x1.8p0",
      " 0x1p0",
      "0x1p0 ",
      "--0x1p0",
      "0x1p1x",
      "0xgp0",
      "0x3p--1",
      "-0x3p--1",
      "0x1p-+1",
      "0x1p-49336",
      "0x1p49216",
      "0x3p49215",
      "0x1p9999999999",
      "0x1p-9999999999",
  };
  for (const char* text : rejected) EXPECT_FALSE(ExactSum::FromText(text).has_value()) << text;
  // The accepted limits: the lowest bit may be 2^-49335 and the highest 2^49215. A product of
  // three values is below 2^49152, so 2^64 of them still stay below 2^49216.
  for (const char* text : {"0x1p-49335", "0x1p49215", "-0x3p49213", "0x1p-1"})
    EXPECT_TRUE(ExactSum::FromText(text).has_value()) << text;
  EXPECT_EQ(ExactSum::FromText("-0x3p49213")->Sign(), -1);
}

TEST(ExactFitSumsTest, TextOfTwoPoints) {
  ExactFitSums s;
  s.Add(1, 2);
  s.Add(3, 4);
  // The fields are the count, then the sums of x, y, x², y² and xy: 4 = 1 · 2^2, 6 = 3 · 2^1, 10 =
  // 5 · 2^1, 20 = 5 · 2^2 and 14 = 7 · 2^1.
  EXPECT_EQ(s.ToText(), "exact-sums/1 2 0x1p2 0x3p1 0x5p1 0x5p2 0x7p1");
  const std::optional<ExactFitSums> read = ExactFitSums::FromText(s.ToText());
  ASSERT_TRUE(read.has_value());
  EXPECT_TRUE(*read == s);
  EXPECT_EQ(ExactFitSums().ToText(), "exact-sums/1 0 0 0 0 0 0");
  EXPECT_TRUE(ExactFitSums::FromText("exact-sums/1 0 0 0 0 0 0").has_value());
}

TEST(ExactFitSumsTest, FromTextRejectsMalformedLines) {
  struct Row {
    const char* name;
    const char* text;
  } const rows[] = {
      {"Empty", ""},
      {"OtherVersion", "exact-sums/2 2 0x1p2 0x3p1 0x5p1 0x5p2 0x7p1"},
      {"FieldMissing", "exact-sums/1 2 0x1p2 0x3p1 0x5p1 0x5p2"},
      {"FieldExtra", "exact-sums/1 2 0x1p2 0x3p1 0x5p1 0x5p2 0x7p1 0"},
      {"TwoBlanks", "exact-sums/1 2  0x1p2 0x3p1 0x5p1 0x5p2 0x7p1"},
      {"TrailingBlank", "exact-sums/1 2 0x1p2 0x3p1 0x5p1 0x5p2 0x7p1 "},
      {"TrailingNewline", "exact-sums/1 2 0x1p2 0x3p1 0x5p1 0x5p2 0x7p1\n"},
      {"Tab", "exact-sums/1\t2 0x1p2 0x3p1 0x5p1 0x5p2 0x7p1"},
      {"CountLeadingZero", "exact-sums/1 02 0x1p2 0x3p1 0x5p1 0x5p2 0x7p1"},
      {"CountNegative", "exact-sums/1 -2 0x1p2 0x3p1 0x5p1 0x5p2 0x7p1"},
      {"CountSigned", "exact-sums/1 +2 0x1p2 0x3p1 0x5p1 0x5p2 0x7p1"},
      {"CountTooLarge", "exact-sums/1 18446744073709551616 0 0 0 0 0"},
      {"BadSum", "exact-sums/1 2 0x1p2 0x3p1 0x5p1 0x5p2 0x6p1"},
      {"NegativeSxx", "exact-sums/1 2 0x1p2 0x3p1 -0x5p1 0x5p2 0x7p1"},
      {"NegativeSyy", "exact-sums/1 2 0x1p2 0x3p1 0x5p1 -0x5p2 0x7p1"},
      {"SumsWithoutPoints", "exact-sums/1 0 0 0 0 0 0x1p0"},
  };
  // Besides the layout, the parser refuses contradictions: a negative sum of squares, or a nonzero
  // sum with a count of 0.
  for (const Row& row : rows)
    EXPECT_FALSE(ExactFitSums::FromText(row.text).has_value()) << row.name;
  // The largest 64-bit count still reads, and zero sums with a positive count are valid, as for
  // points at the origin.
  EXPECT_TRUE(ExactFitSums::FromText("exact-sums/1 18446744073709551615 0 0 0 0 0").has_value());
}

TEST(ExactFitSumsTest, NonFiniteInputIsAnInvalidOperation) {
  const long double inf = INFINITY, nan = NAN;
  for (const auto& [x, y] : {std::pair{inf, 1.0L}, {1.0L, -inf}, {nan, 0.0L}, {0.0L, nan}}) {
    ExactFitSums s;
    EXPECT_EQ(KindOf([&] { s.Add(x, y); }), ArithErrorKind::InvalidOp);
    // A refused point must not be counted, so the check has to come before the count goes up.
    EXPECT_EQ(s.N, 0u);
  }
}

TEST(ExactFitSumsTest, MergedCountsBeyondTheRangeAreAnOverflow) {
  // Reading text is the practical way to a count of 2^64 - 1; one more point would wrap it to 0.
  ExactFitSums a = *ExactFitSums::FromText("exact-sums/1 18446744073709551615 0 0 0 0 0");
  ExactFitSums b;
  b.Add(1, 1);
  EXPECT_EQ(KindOf([&] { a.Merge(b); }), ArithErrorKind::Overflow);
}

}  // namespace
}  // namespace fit
