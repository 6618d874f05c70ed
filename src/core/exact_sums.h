// Exact sums of extended reals and of their products: no rounding, no overflow, no
// underflow, whatever the order of the terms and however they are split and merged.
//
// An ExactSum is a fixed-point accumulator over every bit a product of up to three
// extended reals can have, from 2^-49335 (three smallest subnormals) to 2^49152, with 64
// bits of room above for up to 2^64 terms. It holds 64-bit words, and beside them the
// carries still to be added into each word: a term is added with carry into the two to
// four words under it, and its carry out (with its sign) goes into the next word's count,
// so that adding a term touches only a few words, with no branch on the data and no search
// for a range; the counts are added into the words only when the value is read. A sum
// holds 24 KiB (zeroed when made, copied whole); reading it (Sign, Value, the text, ==)
// passes over all of it.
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
// ExactSum's own adders leave that check to the caller). A merged count past 2^64 - 1
// throws ArithError(Overflow).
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

  static ExactTerm Of(const long double& v) { return Of(ExtendedBits::Of(v)); }
  static ExactTerm Of(const ExtendedBits& b) {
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
  static constexpr int kWords = 1542;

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
  std::uint64_t* Words() const { return store_.get(); }
  std::uint64_t* Carries() const { return store_.get() + kWords; }

  // Words 0 .. kWords-2 unsigned, word kWords-1 signed (two's complement), after the
  // carries (counted modulo 2^64, read as signed) have been added in.
  std::vector<std::uint64_t> Carried() const;

  // kWords words, then kWords carry counts.
  std::unique_ptr<std::uint64_t[]> store_;
};

struct ExactFitSums {
  std::uint64_t N = 0;
  ExactSum Sx, Sy, Sxx, Syy, Sxy;

  inline void Add(long double x, long double y);
  void Merge(const ExactFitSums& other);

  std::string ToText() const;
  static std::optional<ExactFitSums> FromText(std::string_view text);

  friend bool operator==(const ExactFitSums& a, const ExactFitSums& b) {
    return a.N == b.N && a.Sx == b.Sx && a.Sy == b.Sy && a.Sxx == b.Sxx && a.Syy == b.Syy &&
           a.Sxy == b.Sxy;
  }
};

// The hot adders, inline for the loops of the fit and the batch mode. A term's bits land
// at position Exponent - kLowestExponent: word pos/64, shifted by pos%64. A negative term
// is added as its two's complement over its words, with -1 (and the complement's own
// carry) into the count above them. (w >> 1) >> (63 - s) is the part of w that a shift
// left by s moves out of its word, 0 for s = 0.
namespace exact_detail {

// x0..x(n-1) added at words w, or subtracted (mask all ones): w + ~x + 1 with its carry
// out c is w - x + (c - 1)·2^(64n), so the count above takes c - 1 then, c otherwise. One
// chain of add-with-carry into memory, the carry in set from the mask.
inline void AddWords(std::uint64_t* w, std::uint64_t* c, std::uint64_t x0, std::uint64_t x1,
                     std::uint64_t mask) {
  asm("btl $0, %k[m]\n\t"
      "adcq %[y0], %[w0]\n\t"
      "adcq %[y1], %[w1]\n\t"
      "adcq %[m], %[c]"
      : [w0] "+m"(w[0]), [w1] "+m"(w[1]), [c] "+m"(*c)
      : [y0] "r"(x0 ^ mask), [y1] "r"(x1 ^ mask), [m] "r"(mask)
      : "cc");
}
inline void AddWords(std::uint64_t* w, std::uint64_t* c, std::uint64_t x0, std::uint64_t x1,
                     std::uint64_t x2, std::uint64_t mask) {
  asm("btl $0, %k[m]\n\t"
      "adcq %[y0], %[w0]\n\t"
      "adcq %[y1], %[w1]\n\t"
      "adcq %[y2], %[w2]\n\t"
      "adcq %[m], %[c]"
      : [w0] "+m"(w[0]), [w1] "+m"(w[1]), [w2] "+m"(w[2]), [c] "+m"(*c)
      : [y0] "r"(x0 ^ mask), [y1] "r"(x1 ^ mask), [y2] "r"(x2 ^ mask), [m] "r"(mask)
      : "cc");
}
inline void AddWords(std::uint64_t* w, std::uint64_t* c, std::uint64_t x0, std::uint64_t x1,
                     std::uint64_t x2, std::uint64_t x3, std::uint64_t mask) {
  asm("btl $0, %k[m]\n\t"
      "adcq %[y0], %[w0]\n\t"
      "adcq %[y1], %[w1]\n\t"
      "adcq %[y2], %[w2]\n\t"
      "adcq %[y3], %[w3]\n\t"
      "adcq %[m], %[c]"
      : [w0] "+m"(w[0]), [w1] "+m"(w[1]), [w2] "+m"(w[2]), [w3] "+m"(w[3]), [c] "+m"(*c)
      : [y0] "r"(x0 ^ mask), [y1] "r"(x1 ^ mask), [y2] "r"(x2 ^ mask), [y3] "r"(x3 ^ mask),
        [m] "r"(mask)
      : "cc");
}

}  // namespace exact_detail

inline void ExactSum::AddTerm(const ExactTerm& a) {
  const int pos = a.Exponent - kLowestExponent;
  const int word = pos >> 6;
  const unsigned shift = static_cast<unsigned>(pos & 63);
  exact_detail::AddWords(Words() + word, Carries() + word + 2, a.Mantissa << shift,
                         (a.Mantissa >> 1) >> (63 - shift),
                         -static_cast<std::uint64_t>(a.Negative));
}

inline void ExactSum::AddProduct(const ExactTerm& a, const ExactTerm& b) {
  const int pos = a.Exponent + b.Exponent - kLowestExponent;
  const int word = pos >> 6;
  const unsigned shift = static_cast<unsigned>(pos & 63);
  const unsigned __int128 p = static_cast<unsigned __int128>(a.Mantissa) * b.Mantissa;
  const std::uint64_t lo = static_cast<std::uint64_t>(p), hi = static_cast<std::uint64_t>(p >> 64);
  exact_detail::AddWords(Words() + word, Carries() + word + 3, lo << shift,
                         (hi << shift) | ((lo >> 1) >> (63 - shift)), (hi >> 1) >> (63 - shift),
                         -static_cast<std::uint64_t>(a.Negative != b.Negative));
}

inline void ExactFitSums::Add(long double x, long double y) {
  const ExtendedBits bx = ExtendedBits::Of(x), by = ExtendedBits::Of(y);
  if (bx.IsInfinityOrNaN() || by.IsInfinityOrNaN()) RaiseArithError(ArithErrorKind::InvalidOp);
  const ExactTerm tx = ExactTerm::Of(bx), ty = ExactTerm::Of(by);
  ++N;
  Sx.AddTerm(tx);
  Sy.AddTerm(ty);
  Sxx.AddProduct(tx, tx);
  Syy.AddProduct(ty, ty);
  Sxy.AddProduct(tx, ty);
}

}  // namespace fit
