// Bytes made well-formed UTF-8, for a text that is shown or read as characters: every
// well-formed character is kept as it is, and every other byte becomes one U+FFFD (EF BF
// BD). Well-formed means the shortest form of a code point up to U+10FFFF that is not a
// surrogate; noncharacters such as U+FDD0 and U+FFFE count as characters. This is the
// rule by which Qt decodes UTF-8 (QString::fromUtf8), apart from the byte order mark at
// the start of a text, which Qt drops and this keeps.
//
//   WellFormedUtf8("caf\xC3\xA9")       -> "caf\xC3\xA9"        (kept)
//   WellFormedUtf8("caf\xE9")           -> "caf\xEF\xBF\xBD"    (Latin-1 byte: one U+FFFD)
//   WellFormedUtf8("\xE2\x82")          -> two U+FFFD           (a cut character, per byte)
//   WellFormedUtf8("\xC0\xAF")          -> two U+FFFD           (overlong)
//   WellFormedUtf8("\xED\xA0\x80")      -> three U+FFFD         (a surrogate)
//   WellFormedUtf8("\xF4\x90\x80\x80")  -> four U+FFFD          (above U+10FFFF)
//
// DecodeUtf8 is that rule for the character at the start of some bytes, and the one
// decoder of the program: its length and code point, or length 0 when it is not
// well-formed. The bytes after the character are not looked at.
//
//   DecodeUtf8("a...")              -> {1, U+0061}
//   DecodeUtf8("\xE2\x80\xAF...")   -> {3, U+202F}
//   DecodeUtf8("\xF4\x8F\xBF\xBF")  -> {4, U+10FFFF}
//   DecodeUtf8("\xE0\x80\x80")      -> {0}              (overlong: U+0000 in three bytes)
//   DecodeUtf8("\xED\xBF\xBF")      -> {0}              (the surrogate U+DFFF)
//   DecodeUtf8("\xE2\x82")          -> {0}              (cut short)
//   DecodeUtf8("")                  -> {0}
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace fit {

struct Utf8Character {
  std::size_t Length = 0;  // bytes; 0: no well-formed character
  char32_t Code = 0;
};

constexpr Utf8Character DecodeUtf8(std::string_view bytes) {
  if (bytes.empty()) return {};
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {1, lead};
  std::size_t length = 0;
  char32_t code = 0, least = 0;
  if (lead < 0xC2) return {};  // a continuation byte, or the lead of an overlong pair
  if (lead < 0xE0) {
    length = 2, code = lead & 0x1F, least = 0x80;
  } else if (lead < 0xF0) {
    length = 3, code = lead & 0x0F, least = 0x800;
  } else if (lead < 0xF5) {
    length = 4, code = lead & 0x07, least = 0x10000;
  } else {
    return {};
  }
  if (bytes.size() < length) return {};
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return {};
    code = code << 6 | (byte(i) & 0x3F);
  }
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {};
  return {length, code};
}

// The length of the well-formed character at the start of `bytes`, 0 when there is none.
constexpr std::size_t WellFormedUtf8Length(std::string_view bytes) {
  return DecodeUtf8(bytes).Length;
}

inline std::string WellFormedUtf8(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  while (!bytes.empty()) {
    const std::size_t length = WellFormedUtf8Length(bytes);
    if (length == 0) {
      text += "\xEF\xBF\xBD";
      bytes.remove_prefix(1);
    } else {
      text.append(bytes.substr(0, length));
      bytes.remove_prefix(length);
    }
  }
  return text;
}

}  // namespace fit
