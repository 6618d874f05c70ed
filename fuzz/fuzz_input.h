// Helpers shared by the fuzz targets: a reader that turns the fuzzer's bytes into the
// arguments of a call, and a check that stops the run with a message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>

#include "base/extended.h"
#include "text/separators.h"

// Fails the run: libFuzzer records the input as a crash.
#define FUZZ_CHECK(cond, ...)                                                       \
  do {                                                                              \
    if (!(cond)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      std::fprintf(stderr, __VA_ARGS__);                                            \
      std::fputc('\n', stderr);                                                     \
      std::abort();                                                                 \
    }                                                                               \
  } while (0)

namespace fit::fuzz {

// Reads arguments from the front of the input; once it is used up every read gives zeros.
class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }

  std::uint16_t U16() {
    const std::uint16_t lo = Byte();
    return static_cast<std::uint16_t>(lo | (Byte() << 8));
  }

  // Ten bytes as an 80-bit pattern, little-endian as in memory: any bit pattern at all,
  // including the ones no arithmetic produces (unnormals, pseudo-denormals).
  long double AnyExtended() {
    ExtendedBits b;
    for (int i = 0; i < 8; ++i) b.Significand |= std::uint64_t{Byte()} << (8 * i);
    const std::uint16_t top = U16();
    b.Sign = (top & 0x8000) != 0;
    b.ExponentField = static_cast<std::uint16_t>(top & 0x7FFF);
    return b.Value();
  }

  // A finite value of the kind arithmetic produces: the integer bit is set exactly when
  // the exponent field is non-zero, and an all-ones field is pulled down by one.
  long double FiniteExtended() {
    ExtendedBits b = ExtendedBits::Of(AnyExtended());
    if (b.ExponentField == ExtendedBits::kMaxExponentField) --b.ExponentField;
    if (b.ExponentField == 0)
      b.Significand &= ~ExtendedBits::kIntegerBit;
    else
      b.Significand |= ExtendedBits::kIntegerBit;
    return b.Value();
  }

  // One separator, as LoadSeparators could read it: a single Unicode character in UTF-8.
  // Mostly a character that locales use or that means something in a number; otherwise
  // any scalar value, encoded from the next bytes.
  std::string Separator() {
    static constexpr const char* kCommon[] = {
        ".", ",", " ", "'", "\xC2\xA0", "\xE2\x80\xAF", "\xD9\xAB", "\xD9\xAC", "e",
        "E", "+", "-", "0", "5",        "\t",           "\x7F",
    };
    const std::uint8_t choice = Byte();
    if (choice < 0xF0) return kCommon[choice % std::size(kCommon)];
    std::uint32_t cp =
        (std::uint32_t{Byte()} | std::uint32_t{Byte()} << 8 | std::uint32_t{Byte()} << 16) %
        0x110000;
    if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF)) cp = '.';
    return Utf8(cp);
  }

  SeparatorPair Separators() {
    std::string decimal = Separator();
    std::string thousands = Separator();
    return SeparatorPair(std::move(decimal), std::move(thousands));
  }

  // Whatever is left, as text.
  std::string_view Rest() {
    std::string_view rest(reinterpret_cast<const char*>(data_) + pos_, size_ - pos_);
    pos_ = size_;
    return rest;
  }

  static std::string Utf8(std::uint32_t cp) {
    std::string s;
    if (cp < 0x80) {
      s += static_cast<char>(cp);
    } else if (cp < 0x800) {
      s += static_cast<char>(0xC0 | (cp >> 6));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      s += static_cast<char>(0xE0 | (cp >> 12));
      s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      s += static_cast<char>(0xF0 | (cp >> 18));
      s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return s;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// The bits of v as text, for messages.
inline std::string Hex(long double v) {
  return ExtendedBits::Of(v).Text();
}

inline bool SameBits(long double a, long double b) {
  return ExtendedBits::Of(a) == ExtendedBits::Of(b);
}

}  // namespace fit::fuzz
