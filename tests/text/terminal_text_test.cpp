#include "text/terminal_text.h"

#include <gtest/gtest.h>

#include <string>

namespace fit {
namespace {

TEST(TerminalText, WhatIsKeptAndWhatIsEscaped) {
  struct Row {
    std::string bytes, text;
  };
  const Row rows[] = {
      {"1,5 x\ty", "1,5 x\ty"},
      {"x\x1b]0;title\x07y", "x\\x1b]0;title\\x07y"},  // the terminal title sequence
      {"\x1b[2J\r\n", "\\x1b[2J\\x0d\\x0a"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"\x7f", "\\x7f"},
      {"a\\b", "a\\\\b"},
      {"a\\x41", "a\\\\x41"},  // a backslash in the input cannot fake an escape
      {"caf\xC3\xA9 \xE2\x80\xAF \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x80\xAF \xF0\x9F\x98\x80"},
      {"\xC2\x9B"
       "31m",
       "\\xc2\\x9b31m"},           // U+009B, the C1 control sequence introducer
      {"\xC2\x85", "\\xc2\\x85"},  // U+0085, next line
      {"\xC2\xA0", "\xC2\xA0"},    // U+00A0, the first kept
      {"\x9b", "\\x9b"},           // the 8-bit CSI alone
      {"\xFF", "\\xff"},
      {"\xC0\xAE", "\\xc0\\xae"},                    // overlong
      {"\xED\xA0\x80", "\\xed\\xa0\\x80"},           // a surrogate
      {"\xE2\x80", "\\xe2\\x80"},                    // cut short
      {"\xF4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},  // above U+10FFFF
  };
  for (const Row& row : rows) EXPECT_EQ(TerminalText(row.bytes), row.text) << row.text;
}

TEST(TerminalText, CutAtALimit) {
  EXPECT_EQ(TerminalText("abcdef", 3), "abc...");
  EXPECT_EQ(TerminalText("abc", 3), "abc");
  EXPECT_EQ(TerminalText("ab\xC3\xA9", 3), "ab...") << "a kept character is never split";
  EXPECT_EQ(TerminalText("ab\x1b", 3), "ab\\x1b") << "the limit counts input bytes";
  EXPECT_EQ(TerminalText(std::string(1 << 20, 'x'), 40), std::string(40, 'x') + "...");
}

// The header's examples, and the bytes TerminalText escapes, in a JSON string that any
// JSON reader reads back as their Latin-1 characters.
TEST(JsonString, EscapesWhatJsonAndTheTerminalNeed) {
  struct Row {
    std::string_view bytes;
    std::string_view json;
  };
  const Row rows[] = {
      {"x", R"("x")"},
      {"Time (s)", R"j("Time (s)")j"},
      {"a\"b\\c\t", R"("a\"b\\c\t")"},
      {"caf\xE9", R"("caf\u00e9")"},
      {"\xC3\xA9", "\"\xC3\xA9\""},
      {"\x1b[2J", R"("\u001b[2J")"},
      {"", R"("")"},
  };
  for (const Row& row : rows) EXPECT_EQ(JsonString(row.bytes), row.json) << row.json;
}

}  // namespace
}  // namespace fit
