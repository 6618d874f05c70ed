#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <string>

#include "base/text_bytes.h"
#include "support/notice_recorder.h"
#include "support/window_support.h"
#include "ui/dialog_text.h"
#include "ui/dialogs.h"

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

// With the dialog's own measure: only a word that does not fit is cut, and then to what
// fits, down to one character at each end.
TEST(ShortenForDialog, CutsOnlyWordsThatDoNotFit) {
  const auto atMost = [](std::size_t n) {
    return [n](std::string_view word) { return Utf8CharacterCount(word) <= n; };
  };
  const std::string sevens = Repeat("7", 100);
  const std::string notice = "The string " + sevens + " in position 102 of line " + sevens +
                             " is not a valid number, line will be ignored";
  const struct {
    const char* name;
    std::string text;
    std::size_t fits;  // the widest word in characters
    std::string shown;
  } rows[] = {
      {"every word fits", notice, 120, notice},
      {"the word of 100 does not", notice, 99,
       "The string " + Repeat("7", 20) + kDots + Repeat("7", 20) + " in position 102 of line " +
           Repeat("7", 20) + kDots + Repeat("7", 20) +
           " is not a valid number, line will be ignored"},
      {"a word of 60 that fits", Repeat("a", 60), 60, Repeat("a", 60)},
      {"a narrow dialog: fewer at each end", "x " + Repeat("b", 30) + " y", 11,
       "x " + Repeat("b", 5) + kDots + Repeat("b", 5) + " y"},
      {"narrower still: one at each end", Repeat("c", 30), 1, "c" + kDots + "c"},
      {"a word too short to cut stays", "abc", 1, "abc"},
      {"a short word in a narrow dialog keeps more than it loses", Repeat("d", 9), 5,
       "dd" + kDots + "dd"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(ShortenForDialog(r.text, atMost(r.fits)), r.shown);
  }
}

// A word of megabytes is never handed to the measure, which could take as long as laying
// it out: it is cut without asking.
TEST(ShortenForDialog, NeverMeasuresAWordLongerThanAnyDialog) {
  std::size_t longestAsked = 0;
  const auto fitsAll = [&](std::string_view word) {
    longestAsked = std::max(longestAsked, Utf8CharacterCount(word));
    return true;
  };
  const std::string word(8 << 20, '9');
  EXPECT_EQ(ShortenForDialog("x " + word + " y", fitsAll),
            "x " + Repeat("9", 20) + kDots + Repeat("9", 20) + " y");
  EXPECT_EQ(longestAsked, 2 * kDialogWordKept + 1) << "only the cut was measured";
  // One of the longest length still measured is asked about, and fits.
  const std::string longest = " " + std::string(kDialogWordMeasuredMax, '8');
  EXPECT_EQ(ShortenForDialog(longest, fitsAll).substr(0, 300), longest.substr(0, 300));
  EXPECT_EQ(longestAsked, kDialogWordMeasuredMax);
}

// What the real notice dialog shows: a word wider than 48 characters that fits its width
// stays whole and is seen whole; one wider than the dialog is cut to a word it shows.
TEST(NoticeDialog, CutsOnlyAWordWiderThanItCanShow) {
  struct Seen {
    QString text;
    int labelWidth = 0;
    QFont font;
  };
  const auto show = [](const std::string& text) {
    Seen seen;
    testing::Poller poller([&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible()) return false;
      auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
      seen = {box->text(), label ? label->contentsRect().width() : 0,
              label ? label->font() : QFont()};
      QTest::keyClick(box, Qt::Key_Escape);
      return true;
    });
    ShowNoticeDialog(QStringLiteral("Linefit"), text);
    return seen;
  };
  const std::string fitting = Repeat("7", 70), wide = Repeat("7", 400);
  const std::string end = " is not a valid number, line will be ignored";
  const Seen whole = show("The string " + fitting + end);
  EXPECT_EQ(whole.text.toStdString(), "The string " + fitting + end);
  EXPECT_LE(QFontMetrics(whole.font).horizontalAdvance(QString::fromStdString(fitting)),
            whole.labelWidth)
      << "the word is seen whole";

  const Seen cut = show("The string " + wide + end);
  const QString cutWord = cut.text.section(' ', 2, 2);
  EXPECT_TRUE(cutWord.contains(QChar(0x2026))) << cut.text.toStdString();
  EXPECT_GT(QFontMetrics(cut.font).horizontalAdvance(QString::fromStdString(wide)), cut.labelWidth);
  EXPECT_LE(QFontMetrics(cut.font).horizontalAdvance(cutWord), cut.labelWidth);
  EXPECT_TRUE(cut.text.endsWith(QString::fromStdString(end)));
}

}  // namespace
}  // namespace fit
