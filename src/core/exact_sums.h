// Exact sums of extended reals and of their products: no rounding, no overflow, no
// underflow, whatever the order of the terms and however they are split and merged.
//
// An ExactSum is a fixed-point accumulator over every bit a product of up to three
// extended reals can have, from 2^-49335 (three smallest subnormals) to 2^49152, with 64
// bits of room above for up to 2^64 terms. It holds signed 32-bit digits in 64-bit limbs
// and carries lazily (every 2^30 terms), so that adding a term touches only the few limbs
// under it: no branch on the data, no search for a range.
//
//   ExactSum s;  s.Add(0.1L); s.Add(-0.1L);             -> s.IsZero()
//   s.AddProduct(0x1p-16445L, 0x1p-16445L);             -> exactly 2^-32890, s.Sign() == 1
//   s.AddProduct(0x1p16383L, 0x1p16383L, 0x1p16383L);   -> exactly 2^49149 + 2^-32890
//   ExactSum a, b; a.Add(1); b.Add(0x1p-60L); a.Merge(b); -> a holds 1 + 2^-60 exactly
//
// The text of a sum is its exact value as an odd hexadecimal integer times a power of
// two, or "0"; it reads back to the same sum, and only that text does:
//   1                  -> "0x1p0"
//   -0.75              -> "-0x3p-2"
//   0x1p-16445 squared -> "0x1p-32890"
//   FromText("0x2p0"), FromText("0x01p0"), FromText("1"), FromText("0x1p99999")
//                      -> nullopt (not the one text of a value, or beyond the range)
//
// ExactFitSums are the sufficient statistics of a straight-line fit: the count and the
// five exact sums. Add and Merge commute, so any order, any split over threads or
// machines, gives the same sums. Its text is one line, versioned by its first word:
//   (1,2), (3,4) -> "exact-sums/1 2 0x1p2 0x3p1 0x5p1 0x5p2 0x7p1"
//                    (N, Sx, Sy, Sxx, Syy, Sxy)
// FromText accepts exactly the texts ToText writes for some sums (one blank between the
// fields, nothing around them), and rejects the rest, also a negative Sxx or Syy and
// non-zero sums with N = 0.
//
// Every input must be finite (ExactFitSums::Add throws ArithError(InvalidOp) otherwise;
// ExactSum's own adders leave that check to the caller).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/extended.h"
#include "core/checked_arith.h"

namespace fit {

// An extended real as sign, integer significand and power of two: value = ±Mantissa·2^Exponent.
struct ExactTerm {
  std::uint64_t Mantissa = 0;
  int Exponent = 0;
  bool Negative = false;

  static ExactTerm Of(const long double& v) {
    const ExtendedBits b = ExtendedBits::Of(v);
    // A subnormal's significand counts from the same power as the smallest normal's.
    const int field = b.ExponentField == 0 ? 1 : b.ExponentField;
    return {b.Significand, field - ExtendedBits::kBias - 63, b.Sign};
  }
};

// An exact value as plain numbers: ±(sum of Words[i]·2^(32·i))·2^Exponent, Words from the
// lowest, neither end word zero; no words for zero.
struct ExactBinary {
  bool Negative = false;
  std::vector<std::uint32_t> Words;
  std::int64_t Exponent = 0;
};

class ExactSum {
 public:
  // The weight of bit 0 of the accumulator: three smallest subnormals multiplied.
  static constexpr int kLowestExponent = 3 * (1 - ExtendedBits::kBias - 63);
  static constexpr int kLimbs = 3082;

  ExactSum();
  ExactSum(const ExactSum& other);
  ExactSum& operator=(const ExactSum& other);
  ExactSum(ExactSum&&) noexcept = default;
  ExactSum& operator=(ExactSum&&) noexcept = default;

  void Add(long double a) { AddTerm(ExactTerm::Of(a)); }
  void AddProduct(long double a, long double b) { AddProduct(ExactTerm::Of(a), ExactTerm::Of(b)); }
  void AddProduct(long double a, long double b, long double c) {
    AddProduct(ExactTerm::Of(a), ExactTerm::Of(b), ExactTerm::Of(c));
  }

  inline void AddTerm(const ExactTerm& a);
  inline void AddProduct(const ExactTerm& a, const ExactTerm& b);
  void AddProduct(const ExactTerm& a, const ExactTerm& b, const ExactTerm& c);

  void Merge(const ExactSum& other);

  bool IsZero() const { return Sign() == 0; }
  int Sign() const;  // -1, 0 or 1
  ExactBinary Value() const;

  std::string ToText() const;
  static std::optional<ExactSum> FromText(std::string_view text);

  friend bool operator==(const ExactSum& a, const ExactSum& b);

 private:
  // Limbs 0 .. kLimbs-2 in [0, 2^32) and the top limb signed, after Normalize.
  void Normalize() const;
  inline void Spend() {
    if (--budget_ == 0) Normalize();
  }
  static constexpr std::uint32_t kBudget = std::uint32_t{1} << 30;

  std::unique_ptr<std::int64_t[]> limbs_;
  mutable std::uint32_t budget_ = kBudget;
};

struct ExactFitSums {
  std::uint64_t N = 0;
  ExactSum Sx, Sy, Sxx, Syy, Sxy;

  inline void Add(long double x, long double y);
  void Merge(const ExactFitSums& other);

  std::string ToText() const;
  static std::optional<ExactFitSums> FromText(std::string_view text);

  friend bool operator==(const ExactFitSums& a, const ExactFitSums& b) = default;
};

// The hot adders, inline for the loops of the fit and the batch mode. A term's bits land
// at position Exponent - kLowestExponent: limb pos/32, shifted by pos%32, as 32-bit digits
// added (or subtracted, by the sign mask) to the limbs from there up.
inline void ExactSum::AddTerm(const ExactTerm& a) {
  const int pos = a.Exponent - kLowestExponent;
  std::int64_t* limb = limbs_.get() + (pos >> 5);
  const int shift = pos & 31;
  const unsigned __int128 v = static_cast<unsigned __int128>(a.Mantissa) << shift;
  const std::int64_t s = -static_cast<std::int64_t>(a.Negative);
  constexpr std::uint64_t kDigit = 0xFFFFFFFFu;
  limb[0] += (static_cast<std::int64_t>(static_cast<std::uint64_t>(v) & kDigit) ^ s) - s;
  limb[1] += (static_cast<std::int64_t>(static_cast<std::uint64_t>(v >> 32) & kDigit) ^ s) - s;
  limb[2] += (static_cast<std::int64_t>(static_cast<std::uint64_t>(v >> 64)) ^ s) - s;
  Spend();
}

inline void ExactSum::AddProduct(const ExactTerm& a, const ExactTerm& b) {
  const int pos = a.Exponent + b.Exponent - kLowestExponent;
  std::int64_t* limb = limbs_.get() + (pos >> 5);
  const unsigned shift = static_cast<unsigned>(pos & 31);
  const unsigned __int128 p = static_cast<unsigned __int128>(a.Mantissa) * b.Mantissa;
  const unsigned __int128 low = p << shift;
  // The bits shifted out of the top; (p >> 1) >> (127 - shift) is 0 for shift 0.
  const std::uint64_t high = static_cast<std::uint64_t>((p >> 1) >> (127 - shift));
  const std::int64_t s = -static_cast<std::int64_t>(a.Negative != b.Negative);
  constexpr std::uint64_t kDigit = 0xFFFFFFFFu;
  const std::uint64_t w0 = static_cast<std::uint64_t>(low);
  const std::uint64_t w1 = static_cast<std::uint64_t>(low >> 64);
  limb[0] += (static_cast<std::int64_t>(w0 & kDigit) ^ s) - s;
  limb[1] += (static_cast<std::int64_t>(w0 >> 32) ^ s) - s;
  limb[2] += (static_cast<std::int64_t>(w1 & kDigit) ^ s) - s;
  limb[3] += (static_cast<std::int64_t>(w1 >> 32) ^ s) - s;
  limb[4] += (static_cast<std::int64_t>(high) ^ s) - s;
  Spend();
}

inline void ExactFitSums::Add(long double x, long double y) {
  const ExtendedBits bx = ExtendedBits::Of(x), by = ExtendedBits::Of(y);
  if (bx.IsInfinityOrNaN() || by.IsInfinityOrNaN()) RaiseArithError(ArithErrorKind::InvalidOp);
  const ExactTerm tx = ExactTerm::Of(x), ty = ExactTerm::Of(y);
  ++N;
  Sx.AddTerm(tx);
  Sy.AddTerm(ty);
  Sxx.AddProduct(tx, tx);
  Syy.AddProduct(ty, ty);
  Sxy.AddProduct(tx, ty);
}

}  // namespace fit
