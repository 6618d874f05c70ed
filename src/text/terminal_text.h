// Bytes of the input made safe to echo in a message on a terminal: no byte of the input
// can start an escape sequence, ring the bell, move the cursor or end the message's line.
// Printable ASCII, the tab and well-formed UTF-8 characters from U+00A0 up are kept;
// every other byte is written as "\x" and two lower-case hex digits: the other C0
// controls, DEL, the C1 controls (also when encoded in UTF-8) and the bytes of ill-formed
// sequences. A backslash is doubled, so the escaped text reads back to the bytes without
// ambiguity.
//
//   TerminalText("1,5")            -> "1,5"
//   TerminalText("x\x1b]0;t\x07y") -> "x\\x1b]0;t\\x07y"
//   TerminalText("a\\b")           -> "a\\\\b"
//   TerminalText("\xC3\xA9")       -> "\xC3\xA9" (é kept)
//   TerminalText("\xC2\x9B")       -> "\\xc2\\x9b" (U+009B, the C1 CSI)
//   TerminalText("\xFF")           -> "\\xff"
//
// JsonString writes the same safe text as a JSON string: each byte TerminalText escapes
// becomes \u00XX (the Latin-1 character of that byte), quotes and backslashes are escaped.
//
//   JsonString("x")                -> "\"x\""
//   JsonString("Time (s)")         -> "\"Time (s)\""
//   JsonString("a\"b\\c\t")         -> "\"a\\\"b\\\\c\\t\""
//   JsonString("caf\xE9")          -> "\"caf\\u00e9\""
#pragma once

#include <string>
#include <string_view>

namespace fit {

std::string TerminalText(std::string_view bytes);

// TerminalText of at most the first `limit` bytes, with "..." after it when bytes were cut
// (a cut never splits a kept UTF-8 character).
std::string TerminalText(std::string_view bytes, std::size_t limit);

std::string JsonString(std::string_view bytes);

}  // namespace fit
