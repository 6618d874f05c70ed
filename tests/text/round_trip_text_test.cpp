// RoundTripText: every finite value's text reads back through ParseReal to the same bits.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "support/text_test_support.h"
#include "text/parse_real.h"
#include "text/round_trip_text.h"
#include "text/separators.h"

namespace fit {
namespace {

using testing::FromBits;
using testing::Hex;
using RoundTripTextTest = testing::TextTest;

std::string ReadBack(const std::string& text) {
  long double v = 0.0L;
  return ParseReal(text, v) ? Hex(v) : "unreadable";
}

// Values at the ends of the range, where the reader's scaling runs into its limits.
TEST_F(RoundTripTextTest, ExtremesReadBack) {
  for (const long double v :
       {std::numeric_limits<long double>::max(), std::numeric_limits<long double>::min(),
        std::numeric_limits<long double>::denorm_min(), FromBits(false, 0, 0x7FFFFFFFFFFFFFFF),
        FromBits(false, 0x43E3, 0xBF21E44003ACDD2C), 0x1p63L, 0x1p64L - 1, 1E19L, 1E18L + 1}) {
    for (const long double signedV : {v, -v}) {
      const std::string text = RoundTripText(signedV);
      EXPECT_EQ(ReadBack(text), Hex(signedV)) << text;
    }
  }
}

// The value RoundTripText names as unreadable: no 19- to 21-digit text near it reads to it,
// so the reader, not the search, is what misses it.
TEST_F(RoundTripTextTest, UnreachableValueHasNoTextNearby) {
  const long double v = FromBits(false, 0x4011, 0xFD00D78E6D61A8EB);
  int below = 0, above = 0;
  // The correctly rounded 19-, 20- and 21-digit texts, 6 digits before the point.
  for (const char* nearest :
       {"5181507361361415309", "51815073613614153086", "518150736136141530864"}) {
    unsigned __int128 digits = 0;
    for (const char* p = nearest; *p != 0; ++p) digits = digits * 10 + (*p - '0');
    for (int d = -1500; d <= 1500; ++d) {
      std::string all;
      for (unsigned __int128 x = digits + d; x != 0; x /= 10)
        all.insert(all.begin(), static_cast<char>('0' + static_cast<int>(x % 10)));
      const std::string text = all.substr(0, 6) + "." + all.substr(6);
      long double back = 0.0L;
      ASSERT_TRUE(ParseReal(text, back)) << text;
      ASSERT_NE(Hex(back), Hex(v)) << text;
      (back < v ? below : above)++;
    }
  }
  EXPECT_GT(below, 0);  // the texts tried lie on both sides of the value
  EXPECT_GT(above, 0);
}

// Random bit patterns over the whole exponent range and random short decimals, under both
// decimal separators: every text reads back to the same bits or, where RoundTrips says it
// cannot, to one of the nearest few values the reader reaches; such values stay rare.
TEST_F(RoundTripTextTest, RandomValuesReadBack) {
  std::mt19937_64 random(20261222);
  for (const char* decimal : {".", ","}) {
    const SeparatorPair separators{decimal, decimal[0] == '.' ? "," : "."};
    int failures = 0, missed[4] = {0, 0, 0, 0};
    constexpr int kRounds = 1500;
    for (int i = 0; i < 4 * kRounds && failures < 5; ++i) {
      const std::uint64_t bits = random();
      long double v;
      switch (i % 4) {
        case 0:  // any normal value
          v = FromBits(bits & 1, static_cast<std::uint16_t>(1 + random() % 0x7FFE),
                       random() | 0x8000000000000000ULL);
          break;
        case 1:  // a denormal
          v = FromBits(bits & 1, 0, random() >> (1 + bits % 63));
          break;
        case 2:  // a magnitude a fit produces
          v = FromBits(bits & 1, static_cast<std::uint16_t>(0x3FFF - 80 + random() % 160),
                       random() | 0x8000000000000000ULL);
          break;
        default:  // a short decimal, read as the program reads one
          ParseReal(std::to_string(static_cast<long long>(random() % 2000000) - 1000000) + decimal +
                        std::to_string(random() % 1000),
                    v, separators);
      }
      const std::string text = RoundTripText(v, separators);
      long double back = 0.0L;
      ASSERT_TRUE(ParseReal(text, back, separators)) << text;
      if (RoundTrips(v, separators)) {
        if (Hex(back) != Hex(v)) {
          ++failures;
          ADD_FAILURE() << Hex(v) << " written " << text << " reads " << Hex(back);
        }
        continue;
      }
      ++missed[i % 4];
      long double fourth = v;  // the fourth neighbour towards what was read
      for (int step = 0; step < 4; ++step) fourth = std::nextafter(fourth, back);
      if (std::fabs(back - v) > std::fabs(fourth - v)) {
        ++failures;
        ADD_FAILURE() << Hex(v) << " written " << text << " reads " << Hex(back);
      }
    }
    EXPECT_LT(missed[0], kRounds / 10) << decimal;
    EXPECT_EQ(missed[1], 0) << decimal;
    EXPECT_LT(missed[2], kRounds / 100) << decimal;
    EXPECT_LT(missed[3], kRounds / 200) << decimal;
    std::printf(
        "separator %s: not readable any normal %d, denormal %d, fit's range %d, "
        "short decimal %d of %d each\n",
        decimal, missed[0], missed[1], missed[2], missed[3], kRounds);
  }
}

}  // namespace
}  // namespace fit
