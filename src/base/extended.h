// The 80-bit extended real every computation of the program uses, and a view of its bits.
//
// long double must be the x87 extended format: 1 sign bit, a 15-bit exponent field with
// bias 16383, and a 64-bit significand whose top bit is the explicit integer bit.
//
//   ExtendedBits::Of(1.0L)         -> {false, 0x3FFF, 0x8000000000000000}
//   ExtendedBits::Of(-0x1p-16382L) -> {true,  0x0001, 0x8000000000000000}
//   ExtendedBits{false, 0x43E3, 0xBF21E44003ACDD2C}.Value()
//                                  -> one ulp below the extended value nearest 1E300
//   ExtendedBits::Of(-2.0L).Text() -> "-4000:8000000000000000"
//   ExtendedBits::OfBytes(p) == ExtendedBits::Of(*(long double*)p), whatever p[10..15] hold
// The value classes by the bits (the x87 unit's own, with the patterns no arithmetic makes):
//   ExponentField 0:      IsZeroOrDenormal(); IsZero() when the significand is 0 too, and
//                         IsPseudoDenormal() when its integer bit is set
//   ExponentField 7FFF:   IsInfinityOrNaN(); IsInfinity() for the significand 8000000000000000
//   ExponentField 1..7FFE: IsNormal() with the integer bit set (HasIntegerBit()), else an
//                         unnormal
//   ExtendedBits::Of(1.0L).UnbiasedExponent() -> 0;  of 0.75L -> -1
#pragma once

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace fit {

static_assert(std::numeric_limits<long double>::digits == 64,
              "long double must be the x87 80-bit extended format (64-bit significand)");
static_assert(std::numeric_limits<long double>::max_exponent == 16384);
static_assert(std::numeric_limits<long double>::has_denorm == std::denorm_present);

struct ExtendedBits {
  static constexpr int kBias = 16383;
  static constexpr std::uint16_t kMaxExponentField = 0x7FFF;
  static constexpr std::uint64_t kIntegerBit = 0x8000000000000000ULL;

  bool Sign = false;
  std::uint16_t ExponentField = 0;  // 0: zero or denormal; 0x7FFF: infinity or NaN
  std::uint64_t Significand = 0;    // explicit integer bit at bit 63

  // By reference: the bits are read where the value lies (a copy through the x87 unit
  // would make the integer loads wait for its store).
  static ExtendedBits Of(const long double& v) {
    return OfBytes(reinterpret_cast<const unsigned char*>(&v));
  }

  // The value stored at raw, its first 10 bytes; the 6 bytes of padding after them may
  // hold anything.
  static ExtendedBits OfBytes(const unsigned char* raw) {
    ExtendedBits b;
    std::memcpy(&b.Significand, raw, 8);
    std::uint16_t top;
    std::memcpy(&top, raw + 8, 2);
    b.Sign = (top & 0x8000) != 0;
    b.ExponentField = static_cast<std::uint16_t>(top & 0x7FFF);
    return b;
  }

  long double Value() const {
    unsigned char raw[sizeof(long double)] = {};
    std::memcpy(raw, &Significand, 8);
    const std::uint16_t top = static_cast<std::uint16_t>((Sign ? 0x8000 : 0) | ExponentField);
    std::memcpy(raw + 8, &top, 2);
    long double v;
    std::memcpy(&v, raw, sizeof v);
    return v;
  }

  // The bits as text, exact and readable in a message: "3FFF:8000000000000000", with a
  // '-' in front for a set sign bit.
  std::string Text() const {
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text = Sign ? "-" : "";
    for (int shift = 12; shift >= 0; shift -= 4) text += kDigits[(ExponentField >> shift) & 0xF];
    text += ':';
    for (int shift = 60; shift >= 0; shift -= 4) text += kDigits[(Significand >> shift) & 0xF];
    return text;
  }

  bool HasIntegerBit() const { return (Significand & kIntegerBit) != 0; }
  bool IsZeroOrDenormal() const { return ExponentField == 0; }
  bool IsZero() const { return ExponentField == 0 && Significand == 0; }
  bool IsPseudoDenormal() const { return ExponentField == 0 && HasIntegerBit(); }
  bool IsInfinityOrNaN() const { return ExponentField == kMaxExponentField; }
  bool IsInfinity() const { return IsInfinityOrNaN() && Significand == kIntegerBit; }
  bool IsNormal() const { return !IsZeroOrDenormal() && !IsInfinityOrNaN() && HasIntegerBit(); }
  // The power of two of the integer bit, for a normal value.
  int UnbiasedExponent() const { return static_cast<int>(ExponentField) - kBias; }

  friend bool operator==(const ExtendedBits&, const ExtendedBits&) = default;
};

}  // namespace fit
