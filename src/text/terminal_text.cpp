/*
 * Escaping is one left-to-right pass that copies or escapes a character at a time, and the JSON
 * form is a second pass over the escaped text. JsonString therefore depends on the exact escapes
 * TerminalText writes: a change to one needs the matching change in the other.
 */
#include "text/terminal_text.h"

#include "base/well_formed_utf8.h"

namespace fit {
namespace {

// The length of the well-formed UTF-8 character at s[i] that may be shown as it is (U+00A0
// and above), or 0.
std::size_t KeptCharacter(std::string_view s, std::size_t i) {
  const Utf8Character c = DecodeUtf8(s.substr(i));
  return c.Code >= 0xA0 ? c.Length : 0;
}

}  // namespace

std::string TerminalText(std::string_view bytes, std::size_t limit) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() < limit ? bytes.size() : limit);
  std::size_t i = 0;
  while (i < bytes.size()) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if ((c >= 0x20 && c < 0x7F) || c == '\t') {
      if (i + 1 > limit) break;
      if (c == '\\') text += '\\';
      text += static_cast<char>(c);
      ++i;
      continue;
    }
    const std::size_t kept = c >= 0x80 ? KeptCharacter(bytes, i) : 0;
    const std::size_t length = kept != 0 ? kept : 1;
    // The limit counts input bytes, not the longer escaped output. With limit 2, "a\xC3\xA9" stops
    // at i = 1 because 1 + 2 > 2, giving "a...".
    if (i + length > limit) break;
    if (kept != 0) {
      text.append(bytes.substr(i, kept));
    } else {
      text += "\\x";
      text += kHex[c >> 4];
      text += kHex[c & 0xFu];
    }
    i += length;
  }
  if (i < bytes.size()) text += "...";
  return text;
}

std::string TerminalText(std::string_view bytes) {
  return TerminalText(bytes, bytes.size());
}

std::string JsonString(std::string_view bytes) {
  const std::string safe = TerminalText(bytes);
  std::string text = "\"";
  for (std::size_t i = 0; i < safe.size(); ++i) {
    const char c = safe[i];
    // Input backslashes arrive doubled and are consumed in pairs below, so a backslash directly
    // before x here begins an escaped byte.
    if (c == '\\' && i + 1 < safe.size() && safe[i + 1] == 'x') {
      text += "\\u00";
      text += safe.substr(i + 2, 2);
      // With the loop's own ++i this passes all four characters of \xNN.
      i += 3;
    } else if (c == '\\') {
      text += "\\\\";
      ++i;  // TerminalText doubled it
    } else if (c == '"') {
      text += "\\\"";
    } else if (c == '\t') {
      text += "\\t";
    } else {
      text += c;
    }
  }
  return text + '"';
}

}  // namespace fit
