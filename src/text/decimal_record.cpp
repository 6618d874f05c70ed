#include "text/decimal_record.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "base/extended.h"
#include "text/power_of_ten.h"
#include "text/round_to_even.h"

namespace fit {
namespace {

// x rounded to the nearest integer, ties to even, for 0 <= x < 2^63: adding 2^63 leaves no
// fraction bit, so the sum is rounded in the rounding mode in force (to nearest).
inline long double RoundToInteger(long double x) {
  return (x + 0x1p63L) - 0x1p63L;
}

constexpr std::uint64_t kTenTo18 = 1'000'000'000'000'000'000ULL;

// "00" to "99".
constexpr char kDigitPairs[201] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// v (below 10^9) as exactly nine digits.
inline void WriteNineDigits(std::uint32_t v, char* out) {
  out[0] = static_cast<char>('0' + v / 100'000'000);
  v %= 100'000'000;
  const std::uint32_t high = v / 10'000, low = v % 10'000;
  std::memcpy(out + 1, kDigitPairs + 2 * (high / 100), 2);
  std::memcpy(out + 3, kDigitPairs + 2 * (high % 100), 2);
  std::memcpy(out + 5, kDigitPairs + 2 * (low / 100), 2);
  std::memcpy(out + 7, kDigitPairs + 2 * (low % 100), 2);
}

DecimalRecord ZeroRecord(int exponent) {
  DecimalRecord r;
  r.DecimalExponent = static_cast<std::int16_t>(exponent);
  return r;
}

// D: the estimate of the number of digits before the point, as RealToDecimal makes it.
inline int DigitEstimate(int binaryExponent) {
  return ((binaryExponent * 19728) >> 16) + 1;
}

}  // namespace

bool RealToFixed(const long double& value, int decimals, FixedDecimal& out) {
  if (decimals < 0 || decimals > DecimalRecord::kMaxDigits) return false;
  const ExtendedBits bits = ExtendedBits::Of(value);
  if (!bits.IsNormal()) return false;
  const int e = bits.UnbiasedExponent();
  int dExp = DigitEstimate(e);
  // RealToDecimal multiplies by the exact power P0[s] once (s = 0 needs no product):
  // |value| * 10^s = q * 10^s * 2^(e - 63), rounded to 64 significant bits. Up to 10^19
  // the product fits in 128 bits.
  const int s = DecimalRecord::kMaxDigits - dExp;
  if (s < 0 || s > 19) return false;
  const unsigned __int128 product =
      static_cast<unsigned __int128>(bits.Significand) * kIntegerPowersOfTen[s];
  const std::uint64_t high = static_cast<std::uint64_t>(product >> 64);
  std::uint64_t scaled;  // the rounded product is scaled * 2^power2
  int power2 = e - 63;
  if (high == 0) {
    scaled = static_cast<std::uint64_t>(product);
  } else {
    const int extra = 64 - __builtin_clzll(high);  // bits beyond the 64 kept
    const unsigned __int128 half = static_cast<unsigned __int128>(1) << (extra - 1);
    const unsigned __int128 rest = product & ((half << 1) - 1);
    scaled = static_cast<std::uint64_t>(product >> extra);
    power2 += extra;
    RoundSignificandUpIf(RoundsUpToEven(rest, half, scaled), scaled, power2);
  }
  // RoundToInteger: the scaled value lies below 2^63, so it has a fraction to round away.
  if (power2 >= 0 || power2 < -63) return false;
  std::uint64_t n = ShiftRoundedToEven(scaled, -power2);
  if (n >= kTenTo18) {
    // n / 10 rounded to 64 bits keeps at least six fraction bits (n < 2^62), so only a
    // remainder of exactly 5 is a tie: then the even integer.
    const std::uint64_t a = n / 10, r = n % 10;
    n = a + RoundsUpToEven<std::uint64_t>(r, 5, a);
    ++dExp;
  }
  // Below 10^17 the 18-digit string would start with a zero: RealToDecimal's own case.
  if (n < kTenTo18 / 10) return false;
  const int k = dExp + decimals;
  if (k < 0) {
    out = {};
    return true;
  }
  if (k > DecimalRecord::kMaxDigits - 1) return false;
  // Half away from zero at digit k: the digits from k on are n mod 10^(18 - k).
  const std::uint64_t unit = kIntegerPowersOfTen[DecimalRecord::kMaxDigits - k];
  out.Units = (n + unit / 2) / unit;
  out.IsNegative = bits.Sign && out.Units != 0;
  return true;
}

DecimalRecord RealToDecimal(long double value, int decimals) {
  if (decimals < 0 || decimals > DecimalRecord::kMaxDigits)
    throw std::invalid_argument("RealToDecimal: decimals must be 0 to 18");

  ExtendedBits bits = ExtendedBits::Of(value);
  if (bits.IsZeroOrDenormal()) return ZeroRecord(0);
  if (bits.IsInfinityOrNaN()) {
    DecimalRecord r;
    // A pattern with the integer bit clear (no arithmetic makes one) writes as infinity.
    const bool infinity = bits.IsInfinity() || !bits.HasIntegerBit();
    r.DecimalExponent = infinity ? DecimalRecord::kInfinity : DecimalRecord::kNaN;
    r.IsNegative = infinity && bits.Sign;
    return r;
  }

  // An unnormal (integer bit clear; no arithmetic makes one, the x87 refuses it as an
  // operand) is written as the number its bits denote, normalised; one that falls in the
  // denormal range writes as zero, as denormals do.
  if (!bits.HasIntegerBit()) {
    const int shift = bits.Significand == 0 ? 64 : __builtin_clzll(bits.Significand);
    if (shift == 64 || bits.ExponentField <= shift) return ZeroRecord(0);
    bits.Significand <<= shift;
    bits.ExponentField = static_cast<std::uint16_t>(bits.ExponentField - shift);
    value = bits.Value();
  }

  // D estimates the number of digits before the point; 19728 / 65536 lies just below
  // log10(2). The shift of a negative product rounds towards minus infinity.
  const int e = bits.UnbiasedExponent();
  int dExp = DigitEstimate(e);

  // |value| scaled to about 18 digits lies in [0.84e17, 2.4e18), well below 2^63.
  const long double scaled = ScaleByPowerOfTen(std::fabs(value), 18 - dExp);
  std::uint64_t n = static_cast<std::uint64_t>(RoundToInteger(scaled));
  if (n >= kTenTo18) {
    n = static_cast<std::uint64_t>(RoundToInteger(static_cast<long double>(n) / 10.0L));
    ++dExp;
  }

  char digits[DecimalRecord::kMaxDigits];
  WriteNineDigits(static_cast<std::uint32_t>(n / 1'000'000'000), digits);
  WriteNineDigits(static_cast<std::uint32_t>(n % 1'000'000'000), digits + 9);

  const int k = dExp + decimals;
  if (k < 0) return ZeroRecord(0);

  DecimalRecord r;
  int kept = DecimalRecord::kMaxDigits;
  if (k < DecimalRecord::kMaxDigits) {
    kept = k;
    if (digits[k] >= '5') {
      // Round up: nines that carry over are dropped, so no trailing zero arises.
      while (kept > 0 && digits[kept - 1] == '9') --kept;
      if (kept == 0) {
        digits[0] = '1';
        kept = 1;
        ++dExp;
      } else {
        ++digits[kept - 1];
      }
      r.DecimalExponent = static_cast<std::int16_t>(dExp);
      r.IsNegative = bits.Sign;
      r.DigitCount = static_cast<std::uint8_t>(kept);
      for (int i = 0; i < kept; ++i) r.Digits[i] = digits[i];
      return r;
    }
  }
  while (kept > 0 && digits[kept - 1] == '0') --kept;
  if (kept == 0) return ZeroRecord(dExp);
  r.DecimalExponent = static_cast<std::int16_t>(dExp);
  r.IsNegative = bits.Sign;
  r.DigitCount = static_cast<std::uint8_t>(kept);
  for (int i = 0; i < kept; ++i) r.Digits[i] = digits[i];
  return r;
}

}  // namespace fit
