/*
 * Checks that ShortenForDialog bounds a message by two limits: a word over 48 characters keeps its
 * first and last 20 around a mark, and a text still over 600 keeps its first and last 300.
 * Expected strings are built from repeated pieces, so their lengths can be counted from the repeat
 * arguments.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/text_bytes.h"
#include "ui/dialog_text.h"

namespace fit {
namespace {

std::string Repeat(std::string_view s, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += s;
  return out;
}

// The ellipsis U+2026 in UTF-8: three bytes, but one character wherever lengths are counted.
const std::string kDots = "\xE2\x80\xA6";

TEST(ShortenForDialog, HeaderExamples) {
  const std::string sevens = Repeat("7", 100), cut = Repeat("7", 20) + kDots + Repeat("7", 20);
  // Only the word limit acts here: the whole message stays under 600 characters.
  EXPECT_EQ(ShortenForDialog("The string " + sevens + " in position 102 of line " + sevens +
                             " is not a valid number, line will be ignored"),
            "The string " + cut + " in position 102 of line " + cut +
                " is not a valid number, line will be ignored");
  // Only the total limit acts: 803 characters of short words. Each side keeps 300, here 2 + 149 *
  // 2 characters.
  EXPECT_EQ(ShortenForDialog("x " + Repeat("1 ", 400) + "2"),
            "x " + Repeat("1 ", 149) + kDots + Repeat(" 1", 149) + " 2");
  EXPECT_EQ(ShortenForDialog("Floating point overflow."), "Floating point overflow.");
}

TEST(ShortenForDialog, LimitsCountCodePointsAndCutsNoneApart) {
  // Rows sit in pairs on both sides of a limit; the blanks hold no word, so only the total limit
  // can cut them.
  const struct {
    const char* name;
    std::string text, shown;
  } rows[] = {
      {"word of 48 kept", Repeat("a", 48), Repeat("a", 48)},
      {"word of 49 cut", Repeat("a", 49), Repeat("a", 20) + kDots + Repeat("a", 20)},
      // 48 two-byte characters are 96 bytes but 48 characters: kept.
      {"48 two-byte characters kept", Repeat("\xC3\xA9", 48), Repeat("\xC3\xA9", 48)},
      {"four-byte characters cut whole", Repeat("\xF0\x9F\x98\x80", 60),
       Repeat("\xF0\x9F\x98\x80", 20) + kDots + Repeat("\xF0\x9F\x98\x80", 20)},
      {"600 characters kept", Repeat("ab ", 200), Repeat("ab ", 200)},
      {"601 characters cut", std::string("c") + Repeat("ab ", 200),
       std::string("c") + Repeat("ab ", 99) + "ab" + kDots + Repeat("ab ", 100)},
      {"blanks only", Repeat(" ", 1000), Repeat(" ", 300) + kDots + Repeat(" ", 300)},
      {"empty", "", ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(ShortenForDialog(r.text), r.shown);
  }
}

// A notice naming a line of 50 MB twice, one of many short words, and one long word among
// many short ones: each shown text keeps the start, the end and a bounded length.
TEST(ShortenForDialog, HugeTextsKeepTheirStartAndEnd) {
  // The closing x proves that the tail comes from the word's real end: 19 sevens and the x make up
  // its 20 characters.
  const std::string token = std::string(50 << 20, '7') + "x";
  const std::string end = " is not a valid number, line will be ignored";
  const std::string notice = "The string " + token + " in position 52428803 of line " + token + end;
  EXPECT_EQ(ShortenForDialog(notice), "The string " + Repeat("7", 20) + kDots + Repeat("7", 19) +
                                          "x in position 52428803 of line " + Repeat("7", 20) +
                                          kDots + Repeat("7", 19) + "x" + end);

  const std::string words = "x " + Repeat("12 ", 1 << 20) + "y" + end;
  const std::string shown = ShortenForDialog(words);
  // 300 + 1 + 300, the mark counting as one.
  EXPECT_EQ(Utf8CharacterCount(shown), 601u);
  EXPECT_EQ(shown.substr(0, 5), "x 12 ");
  EXPECT_EQ(shown.substr(shown.size() - end.size() - 5), " 12 y" + end);

  // The nines lie wholly in the dropped middle, so a single mark remains and no piece of the long
  // word shows.
  const std::string mixed = Repeat("1 ", 500) + Repeat("9", 1000) + Repeat(" 2", 500);
  const std::string cut = ShortenForDialog(mixed);
  EXPECT_EQ(cut, Repeat("1 ", 150) + kDots + Repeat(" 2", 150));
}

}  // namespace
}  // namespace fit
