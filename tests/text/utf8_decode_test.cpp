#include <gtest/gtest.h>

#include <string>

#include "base/well_formed_utf8.h"
#include "text/separators.h"
#include "text/terminal_text.h"

namespace fit {
namespace {

struct DecodeRow {
  const char* name;
  std::string bytes;
  std::size_t length;  // 0: not well-formed
  char32_t code;
};

// Each boundary of the rule from both sides: the last and first code point of each
// length, the overlong forms just below them, the surrogates, the end of the code space,
// lead bytes that start nothing and characters cut short.
const DecodeRow kRows[] = {
    {"U+0000", std::string("\0", 1), 1, 0x00},
    {"U+007F, the last of one byte", "\x7F", 1, 0x7F},
    {"U+0080, the first of two", "\xC2\x80", 2, 0x80},
    {"U+07FF, the last of two", "\xDF\xBF", 2, 0x7FF},
    {"U+0800, the first of three", "\xE0\xA0\x80", 3, 0x800},
    {"U+D7FF, below the surrogates", "\xED\x9F\xBF", 3, 0xD7FF},
    {"U+E000, above the surrogates", "\xEE\x80\x80", 3, 0xE000},
    {"U+FFFF, the last of three", "\xEF\xBF\xBF", 3, 0xFFFF},
    {"U+10000, the first of four", "\xF0\x90\x80\x80", 4, 0x10000},
    {"U+10FFFF, the last code point", "\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
    {"bytes after the character are not read", "\xE2\x80\xAF\xFF", 3, 0x202F},
    {"empty", "", 0, 0},
    {"overlong U+0000 in two", "\xC0\x80", 0, 0},
    {"overlong U+007F in two", "\xC1\xBF", 0, 0},
    {"overlong U+07FF in three", "\xE0\x9F\xBF", 0, 0},
    {"overlong U+FFFF in four", "\xF0\x8F\xBF\xBF", 0, 0},
    {"surrogate U+D800", "\xED\xA0\x80", 0, 0},
    {"surrogate U+DFFF", "\xED\xBF\xBF", 0, 0},
    {"U+110000, above the code space", "\xF4\x90\x80\x80", 0, 0},
    {"lead byte F5", "\xF5\x80\x80\x80", 0, 0},
    {"lead byte FF", "\xFF", 0, 0},
    {"a continuation byte alone", "\x80", 0, 0},
    {"two bytes cut to one", "\xC3", 0, 0},
    {"three bytes cut to two", "\xE2\x82", 0, 0},
    {"four bytes cut to three", "\xF0\x9F\x98", 0, 0},
    {"a continuation byte missing", "\xE2\x28\xA1", 0, 0},
};

TEST(DecodeUtf8, BoundariesOfTheRule) {
  for (const DecodeRow& row : kRows) {
    SCOPED_TRACE(row.name);
    const Utf8Character c = DecodeUtf8(row.bytes);
    EXPECT_EQ(c.Length, row.length);
    if (row.length != 0) {
      EXPECT_EQ(static_cast<unsigned>(c.Code), static_cast<unsigned>(row.code));
    }
    EXPECT_EQ(WellFormedUtf8Length(row.bytes), row.length);
  }
}

// The rules built on the decoder take its verdict: a separator is one whole character, and
// a terminal text keeps a character from U+00A0 up and escapes every byte of anything else.
TEST(DecodeUtf8, WhatTheRulesOverItMake) {
  for (const DecodeRow& row : kRows) {
    SCOPED_TRACE(row.name);
    const bool whole = row.length != 0 && row.length == row.bytes.size();
    EXPECT_EQ(IsOneUtf8Character(row.bytes), whole);
    if (row.length == 0 && !row.bytes.empty()) {
      static constexpr char kHex[] = "0123456789abcdef";
      const auto lead = static_cast<unsigned char>(row.bytes[0]);
      const std::string escaped = {'\\', 'x', kHex[lead >> 4], kHex[lead & 0xF]};
      EXPECT_TRUE(TerminalText(row.bytes).starts_with(escaped)) << TerminalText(row.bytes);
    } else if (whole && row.code >= 0xA0) {
      EXPECT_EQ(TerminalText(row.bytes), row.bytes);
    }
  }
}

}  // namespace
}  // namespace fit
