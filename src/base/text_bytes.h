// The byte rules every reader and writer of the program's texts shares: which bytes are
// decimal digits, where a UTF-8 character starts, and whether a separator of one or more
// bytes stands at a place.
//
//   IsDecimalDigit('7') -> true;  IsDecimalDigit('a'), IsDecimalDigit('\xD9') -> false
//   StartsUtf8Character('a'), StartsUtf8Character('\xE2') -> true
//   StartsUtf8Character('\x80') -> false (a continuation byte 10xxxxxx)
//   Utf8CharacterCount("1,5") -> 3;  Utf8CharacterCount("1\xD9\xAB" "5") -> 3 (U+066B)
//   Utf8CharacterCount("\xE2\x80\xA6", 0) -> 1 counted up to a limit of 0: limit + 1 at most
//   SeparatorAt("1\xE2\x80\xAF" "5", 1, "\xE2\x80\xAF") -> true
//   SeparatorAt("1\xE2\x80", 1, "\xE2\x80\xAF") -> false (the text ends inside it)
#pragma once

#include <cstddef>
#include <cstring>
#include <limits>
#include <string_view>

namespace fit {

// Only '0' to '9': no locale, and no byte of a multi-byte character.
constexpr bool IsDecimalDigit(char c) {
  return static_cast<unsigned>(c - '0') <= 9;
}

// Every byte but a continuation byte 10xxxxxx starts a character.
constexpr bool StartsUtf8Character(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
}

// The characters of a UTF-8 text, counted up to `limit` + 1 at most: a text of megabytes
// is known to be long after a few bytes.
constexpr std::size_t Utf8CharacterCount(
    std::string_view text, std::size_t limit = std::numeric_limits<std::size_t>::max() - 1) {
  std::size_t n = 0;
  for (std::size_t at = 0; at < text.size() && n <= limit; ++at)
    n += StartsUtf8Character(text[at]) ? 1 : 0;
  return n;
}

// Whether the separator `what` (not empty) stands whole at p, before `end`.
inline bool SeparatorAt(const char* p, const char* end, std::string_view what) {
  return p != end && *p == what[0] && static_cast<std::size_t>(end - p) >= what.size() &&
         (what.size() == 1 || std::memcmp(p + 1, what.data() + 1, what.size() - 1) == 0);
}
inline bool SeparatorAt(std::string_view text, std::size_t at, std::string_view what) {
  return SeparatorAt(text.data() + at, text.data() + text.size(), what);
}

}  // namespace fit
