#include "text/shortest_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

#include "support/text_test_support.h"

namespace fit {
namespace {

using testing::FromBits;
using testing::Hex;
using ShortestTextTest = testing::TextTest;

TEST_F(ShortestTextTest, WorkedValues) {
  struct Row {
    long double value;
    const char* text;
  };
  const Row rows[] = {
      {2.18L, "2.18"},
      {-0.34L, "-0.34"},
      {0.1L, "0.1"},
      {-0.0L, "-0"},
      {1E300L, "1e+300"},
      {123456789012.0L, "123456789012"},
      {2.0L / 3, "0.6666666666666666667"},
      {std::numeric_limits<long double>::infinity(), "inf"},
      {-std::numeric_limits<long double>::infinity(), "-inf"},
      {std::numeric_limits<long double>::quiet_NaN(), "nan"},
      {-std::numeric_limits<long double>::quiet_NaN(), "nan"},
  };
  for (const Row& row : rows) EXPECT_EQ(ShortestText(row.value), row.text);
}

// Every finite value reads back through strtold (correctly rounded, C locale) to its own
// bits, and no text one digit shorter would: the digits are the fewest.
TEST_F(ShortestTextTest, ReadsBackWithStrtoldAndIsShortest) {
  std::mt19937_64 random(18);
  for (int i = 0; i < 200000; ++i) {
    // Normal values, and a denormal (no integer bit, exponent 0) now and then.
    const bool denormal = i % 50 == 0;
    const bool negative = random() & 1;
    const auto exponent = static_cast<std::uint16_t>(denormal ? 0 : 1 + random() % 0x7FFE);
    const std::uint64_t significand = denormal ? random() >> 1 : random() | (1ULL << 63);
    const long double v = FromBits(negative, exponent, significand);
    const std::string text = ShortestText(v);
    const long double back = std::strtold(text.c_str(), nullptr);
    ASSERT_EQ(Hex(back), Hex(v)) << text;
    if (i % 100 != 0) continue;
    // One digit fewer, correctly rounded, reads to another value.
    char shorter[64];
    const std::size_t digits =
        text.find_first_of("eE") == std::string::npos ? text.size() : text.find_first_of("eE");
    int significant = 0;
    bool leading = true;
    for (std::size_t k = 0; k < digits; ++k) {
      if (text[k] < '0' || text[k] > '9') continue;
      if (leading && text[k] == '0') continue;
      leading = false;
      ++significant;
    }
    // An integer's trailing zeros are not significant digits.
    if (text.find_first_of(".eE") == std::string::npos)
      for (std::size_t k = text.size(); k > 0 && text[k - 1] == '0'; --k) --significant;
    if (significant <= 1) continue;
    std::snprintf(shorter, sizeof shorter, "%.*Le", significant - 2, v);
    EXPECT_NE(Hex(std::strtold(shorter, nullptr)), Hex(v)) << text << " vs " << shorter;
  }
}

}  // namespace
}  // namespace fit
