#include "text/round_trip_text.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "base/extended.h"
#include "base/text_bytes.h"
#include "text/parse_real.h"
#include "text/separators.h"

namespace fit {
namespace {

using Digits = unsigned __int128;

// Significant digits tried before trailing zeros: 21 digits resolve every 80-bit value,
// but the reader rounds several times and cannot reach every value with every exponent.
constexpr int kMostDigits = 21;
// Trailing zeros change the reader's chain of scalings (more digits accumulated, another
// power of ten to divide or multiply by), reaching values that one chain skips: the last
// rounding of a chain skips some values, whatever came before it. Up to 63 zeros change
// the first power; beyond, steps of 32 change the second.
constexpr int kMostZeros = 544;

Digits PowerOfTen(int k) {
  Digits p = 1;
  while (k-- > 0) p *= 10;
  return p;
}

// The k digits of d (leading zeros kept) and z zeros, with the value d * 10^(z + n), in
// the presentation the header describes. Every presentation of one digit string and
// power reads the same: ParseReal accumulates the same digits and scales by the same
// power of ten.
std::string DigitsAsText(bool negative, Digits d, int k, int z, int n, const std::string& point) {
  std::string digits(static_cast<std::size_t>(k + z), '0');
  for (int i = k - 1; i >= 0; --i, d /= 10) digits[i] = static_cast<char>('0' + d % 10);
  const int count = k + z;
  std::string text = negative ? "-" : "";
  const int e = n + count;  // the value is 0.digits * 10^e
  if (e > 0 && e <= 21 && n <= 0) {
    text.append(digits, 0, static_cast<std::size_t>(e));
    if (e < count) {
      text += point;
      text.append(digits, static_cast<std::size_t>(e));
    }
  } else if (e <= 0 && e > -5) {
    text += '0';
    text += point;
    text.append(static_cast<std::size_t>(-e), '0');
    text += digits;
  } else {
    text += digits[0];
    if (count > 1) {
      text += point;
      text.append(digits, 1);
    }
    text += 'E';
    text += std::to_string(e - 1);
  }
  return text;
}

// A well-formed text fails to read only by overflow: it counts as above every value.
long double Read(const std::string& text, const SeparatorPair& separators) {
  long double v = 0.0L;
  return ParseReal(text, v, separators) ? v : std::numeric_limits<long double>::infinity();
}

bool SameBits(long double a, long double b) {
  return ExtendedBits::Of(a) == ExtendedBits::Of(b);
}

// The correctly rounded k-digit decimal of `magnitude` (k <= 21): its digits, and in
// `exponent` the power of ten of the first digit.
Digits NearestDigits(long double magnitude, int k, int& exponent) {
  char buffer[64];
  const char* const end =
      std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, k - 1)
          .ptr;  // d.ddd...e±x
  Digits digits = 0;
  const char* p = buffer;
  for (; *p != 'e'; ++p)
    if (IsDecimalDigit(*p)) digits = digits * 10 + static_cast<unsigned>(*p - '0');
  if (*++p == '+') ++p;  // from_chars takes a minus sign only
  std::from_chars(p, end, exponent);
  return digits;
}

// The k-digit text, followed by z zeros, that reads back to `magnitude`, if there is one.
bool Search(long double magnitude, int k, int z, std::string& text,
            const SeparatorPair& separators) {
  int exponent = 0;
  const Digits nearest = NearestDigits(magnitude, k, exponent);
  const int n = exponent - (k - 1) - z;

  const auto read = [&](Digits d) {
    return Read(DigitsAsText(false, d, k, z, n, separators.Decimal()), separators);
  };
  Digits found = nearest;
  if (!SameBits(read(nearest), magnitude)) {
    // With fewer than 18 digits the decimals lie far apart compared with the reader's
    // error, and only the nearest one can read back.
    if (k < 18) return false;
    // For one digit count and power the value read never decreases as the digits grow,
    // so the smallest digits reading at least `magnitude` are the only candidate. The
    // reader is off by a few units in the last place, some 1e-18 of the value: the
    // candidates lie within 1e-16 of it.
    const Digits first = PowerOfTen(k - 1), last = PowerOfTen(k) - 1;
    // Each trailing zero accumulated may round once more.
    const Digits window = nearest / PowerOfTen(z == 0 ? 16 : 13) + 16;
    Digits lo = nearest - first > window ? nearest - window : first;
    Digits hi = last - nearest > window ? nearest + window : last;
    if (read(lo) > magnitude || read(hi) < magnitude) return false;
    while (lo < hi) {  // read(hi) >= magnitude throughout
      const Digits mid = lo + (hi - lo) / 2;
      if (read(mid) < magnitude)
        lo = mid + 1;
      else
        hi = mid;
    }
    if (!SameBits(read(lo), magnitude)) return false;
    found = lo;
  }
  text = DigitsAsText(false, found, k, z, n, separators.Decimal());
  return true;
}

}  // namespace

std::string RoundTripText(long double value, const SeparatorPair& separators) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  const bool negative = std::signbit(value);
  if (value == 0.0L) return negative ? "-0" : "0";
  const long double magnitude = std::fabs(value);

  std::string text;
  for (int k = 1; k <= kMostDigits; ++k)
    if (Search(magnitude, k, 0, text, separators)) return negative ? "-" + text : text;
  for (int z = 1; z <= kMostZeros; z += z < 64 ? 1 : 32)
    for (int k = 19; k <= kMostDigits; ++k)
      if (Search(magnitude, k, z, text, separators)) return negative ? "-" + text : text;
  // No text reads back: the 21-digit text that reads nearest.
  int exponent = 0;
  Digits digits = NearestDigits(magnitude, kMostDigits, exponent);
  const int n = exponent - (kMostDigits - 1);
  const auto distance = [&](Digits d) {
    return std::fabs(
        Read(DigitsAsText(false, d, kMostDigits, 0, n, separators.Decimal()), separators) -
        magnitude);
  };
  for (int step = 0; step < 4096; ++step) {  // the reader is off by a few units at most
    if (distance(digits + 1) < distance(digits))
      ++digits;
    else if (distance(digits - 1) < distance(digits))
      --digits;
    else
      break;
  }
  return DigitsAsText(negative, digits, kMostDigits, 0, n, separators.Decimal());
}

bool RoundTrips(long double value, const SeparatorPair& separators) {
  long double back = 0.0L;
  return ParseReal(RoundTripText(value, separators), back, separators) && SameBits(back, value);
}

}  // namespace fit
