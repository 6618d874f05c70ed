#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "support/text_test_support.h"
#include "text/power_of_ten.h"

namespace fit {
namespace {

using testing::FromBits;
using testing::Hex;

// 10^p as an exact binary integer, rounded to 64 significant bits, ties to even: the
// extended value nearest the power, built without any floating-point arithmetic.
long double NearestPowerOfTen(int p) {
  std::vector<std::uint32_t> limbs{1};  // little-endian base 2^32
  for (int i = 0; i < p; ++i) {
    std::uint64_t carry = 0;
    for (auto& limb : limbs) {
      const std::uint64_t x = static_cast<std::uint64_t>(limb) * 10 + carry;
      limb = static_cast<std::uint32_t>(x);
      carry = x >> 32;
    }
    if (carry != 0) limbs.push_back(static_cast<std::uint32_t>(carry));
  }
  const auto bit = [&](long long i) -> unsigned {
    return i < 0 ? 0 : (limbs[static_cast<std::size_t>(i / 32)] >> (i % 32)) & 1;
  };
  long long top = static_cast<long long>(limbs.size()) * 32 - 1;
  while (bit(top) == 0) --top;
  std::uint64_t significand = 0;
  for (long long i = top; i > top - 64; --i) significand = (significand << 1) | bit(i);
  const unsigned round = bit(top - 64);
  bool sticky = false;
  for (long long i = top - 65; i >= 0 && !sticky; --i) sticky = bit(i) != 0;
  int exponent = static_cast<int>(top);
  if (round && (sticky || (significand & 1))) {
    if (++significand == 0) {  // carried out of the 64 bits
      significand = ExtendedBits::kIntegerBit;
      ++exponent;
    }
  }
  return FromBits(false, static_cast<std::uint16_t>(exponent + ExtendedBits::kBias), significand);
}

TEST(PowerOfTenTables, EveryEntryIsTheNearestExtendedValue) {
  for (int i = 0; i < 32; ++i) EXPECT_EQ(Hex(P0[i]), Hex(NearestPowerOfTen(i))) << "P0 " << i;
  for (int j = 1; j < 16; ++j) EXPECT_EQ(Hex(P1[j]), Hex(NearestPowerOfTen(32 * j))) << "P1 " << j;
  for (int k = 1; k < 10; ++k) EXPECT_EQ(Hex(P2[k]), Hex(NearestPowerOfTen(512 * k))) << "P2 " << k;
  // 10^27 is exact: 5^27 < 2^64.
  EXPECT_EQ(static_cast<unsigned __int128>(P0[27]),
            static_cast<unsigned __int128>(1'000'000'000'000'000'000ULL) * 1'000'000'000ULL);
}

TEST(ScaleByPowerOfTen, HeaderExamplesAndLimits) {
  constexpr long double kInf = std::numeric_limits<long double>::infinity();
  EXPECT_EQ(ScaleByPowerOfTen(1.5L, 2), 150.0L);
  EXPECT_EQ(ScaleByPowerOfTen(123456.0L, -3), 123.456L);
  EXPECT_EQ(Hex(ScaleByPowerOfTen(1.0L, 300)), "43E3:BF21E44003ACDD2C");
  EXPECT_EQ(Hex(1E300L), "43E3:BF21E44003ACDD2D");  // the nearest value, one unit above
  EXPECT_EQ(Hex(ScaleByPowerOfTen(1.0L, 0)), Hex(1.0L));
  EXPECT_EQ(Hex(ScaleByPowerOfTen(-0.0L, 0)), Hex(-0.0L));
  EXPECT_EQ(ScaleByPowerOfTen(1.0L, 5119), kInf);  // 1E5119 overflows by the products
  EXPECT_EQ(ScaleByPowerOfTen(1.0L, 5120), kInf);  // and from 5120 on by the rule
  EXPECT_EQ(ScaleByPowerOfTen(1.0L, 1LL << 40), kInf);
  EXPECT_EQ(ScaleByPowerOfTen(1E4000L, -5120), 0.0L);  // zero by the rule, not by size
  EXPECT_EQ(Hex(ScaleByPowerOfTen(1.0L, -5120)), Hex(0.0L));
  EXPECT_EQ(ScaleByPowerOfTen(1.0L, -(1LL << 40)), 0.0L);
  EXPECT_GT(ScaleByPowerOfTen(1E4000L, -5119), 0.0L);
  // The order of the three steps shows in the last bit: 10^543 is 10^31 * 10^0 * 10^512.
  EXPECT_EQ(Hex(ScaleByPowerOfTen(1.0L, 543)), Hex(P0[31] * P2[1]));
  EXPECT_EQ(Hex(ScaleByPowerOfTen(7.0L, -4999)), Hex(7.0L / P0[7] / P1[12] / P2[9]));
}

}  // namespace
}  // namespace fit
