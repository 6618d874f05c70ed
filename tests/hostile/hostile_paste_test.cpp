// Hostile pastes into the data area of the real window, then leaving the area. Whatever the
// text, the program does not crash or hang, each line ends up as exactly one of its three
// documented rewrites, the notices come one per bad number in line order, and Points holds
// exactly the accepted lines.
#include <gtest/gtest.h>

#include <QString>
#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "area/data_area.h"
#include "base/extended.h"
#include "support/window_fixture.h"

namespace fit::testing {
namespace {

// What leaving the data area makes of `lines`, by the area's rule run without the window:
// each line rewritten or marked as its edit says, the notices in line order, the points.
struct Expectation {
  QStringList lines;
  std::vector<std::string> notices;
  TRealPointArray points;
};

Expectation Expect(const QStringList& lines, const SeparatorPair& separators) {
  DataAreaOptions options;
  options.Separators = separators;
  std::vector<QByteArray> bytes;
  bytes.reserve(static_cast<std::size_t>(lines.size()));
  for (const QString& line : lines) bytes.push_back(line.toUtf8());
  const DataAreaResult read = ReadDataArea(
      bytes.size(),
      [&](std::size_t j) {
        const QByteArray& b = bytes[j];
        // A lone surrogate does not survive UTF-8: that line is not its own normal form.
        const bool faithful = QString::fromUtf8(b) == lines[static_cast<qsizetype>(j)];
        return AreaLine{std::string_view(b.constData(), static_cast<std::size_t>(b.size())),
                        faithful};
      },
      options);
  Expectation e;
  e.lines = lines;
  for (const LineEdit& edit : read.Edits) {
    QString& line = e.lines[static_cast<qsizetype>(edit.Line)];
    line = edit.Kind == LineEditKind::Mark ? QStringLiteral("Err. ") + line
                                           : QString::fromStdString(edit.Text);
  }
  for (const AreaNotice& notice : read.Notices) e.notices.push_back(notice.Text);
  e.points = read.Points;
  return e;
}

// The points ordered by their bits, to compare two lists as multisets.
TRealPointArray ByBits(TRealPointArray p) {
  auto key = [](const TRealPoint& q) {
    const ExtendedBits x = ExtendedBits::Of(q.X), y = ExtendedBits::Of(q.Y);
    return std::tuple(x.Sign, x.ExponentField, x.Significand, y.Sign, y.ExponentField,
                      y.Significand);
  };
  std::sort(p.begin(), p.end(), [&](const auto& a, const auto& b) { return key(a) < key(b); });
  return p;
}

std::string Shown(const QString& s, int max = 80) {
  QString t = s.left(max);
  std::string out;
  for (QChar c : t) {
    if (c.unicode() >= 32 && c.unicode() < 127) {
      out += static_cast<char>(c.unicode());
    } else {
      char buf[12];
      std::snprintf(buf, sizeof buf, "\\u%04X", c.unicode());
      out += buf;
    }
  }
  return s.size() > max ? out + "..." : out;
}

class HostilePaste : public WindowTest {
 protected:
  // Pastes `text`, checks that the data area holds `pasted` lines (when given), leaves the
  // area and checks every invariant; returns what was expected.
  Expectation PasteAndLeave(const QString& text) {
    Paste(text);
    const QStringList before = Lines();
    Expectation want = Expect(before, separators);
    notices.clear();
    LeaveDataArea();
    CheckOutcome(want);
    return want;
  }

  void CheckOutcome(const Expectation& want) {
    const QStringList after = Lines();
    EXPECT_EQ(after.size(), want.lines.size());
    int mismatches = 0;
    for (qsizetype j = 0; j < std::min(after.size(), want.lines.size()); ++j) {
      if (after[j] == want.lines[j]) continue;
      if (++mismatches <= 5)
        ADD_FAILURE() << "line " << j << ": '" << Shown(after[j]) << "', want '"
                      << Shown(want.lines[j]) << "'";
    }
    EXPECT_EQ(mismatches, 0);

    EXPECT_EQ(notices.size(), want.notices.size());
    for (std::size_t i = 0; i < std::min(notices.size(), want.notices.size()); ++i) {
      if (notices[i] != want.notices[i]) {
        ADD_FAILURE() << "notice " << i << ": " << notices[i].substr(0, 120) << "\nwant "
                      << want.notices[i].substr(0, 120);
        break;
      }
    }
    EXPECT_TRUE(reports.empty()) << reports.front();

    ASSERT_EQ(form->Points().size(), want.points.size());
    EXPECT_TRUE(std::is_sorted(form->Points().begin(), form->Points().end(),
                               [](const auto& a, const auto& b) { return a.X < b.X; }));
    EXPECT_TRUE(ByBits(form->Points()) == ByBits(want.points)) << "Points differ from the lines";
  }
};

TEST_F(HostilePaste, OneLineOfAMegabyteOfDigits) {
  const QString digits(1 << 20, QLatin1Char('7'));
  // Too large a number: the notice names the whole megabyte twice; the line is marked.
  Expectation e = PasteAndLeave(digits);
  ASSERT_EQ(e.notices.size(), 1u);
  EXPECT_EQ(e.lines, QStringList{QStringLiteral("Err. ") + digits});

  // Behind "0." the fraction digits overflow the same accumulator: bad as well.
  e = PasteAndLeave(QStringLiteral("0.") + digits + QStringLiteral(" 5"));
  EXPECT_EQ(e.notices.size(), 1u);

  // A megabyte of fraction zeros: the value scales to zero.
  e = PasteAndLeave(QStringLiteral("0.") + QString(1 << 20, QLatin1Char('0')) +
                    QStringLiteral("1 2"));
  EXPECT_EQ(e.lines, QStringList{QStringLiteral("   0.0,   2.0")});
}

TEST_F(HostilePaste, TenThousandBadLinesInARow) {
  QStringList lines;
  std::vector<std::string> want;
  for (int j = 0; j < 10000; ++j) {
    lines << QStringLiteral("bad%1 1").arg(j);
    const std::string token = "bad" + std::to_string(j);
    want.push_back("The string " + token + " in position " + std::to_string(token.size() + 2) +
                   " of line " + token + " 1 is not a valid number, line will be ignored");
  }
  const Expectation e = PasteAndLeave(lines.join(QLatin1Char('\n')));
  EXPECT_EQ(notices, want);
  ASSERT_EQ(Lines().size(), 10000);
  EXPECT_EQ(Lines()[9999], QStringLiteral("Err. bad9999 1"));
  EXPECT_TRUE(form->Points().empty());

  // A marked line stays bad: the next exit reports each again and marks it twice.
  notices.clear();
  Memo1(*form)->setFocus(Qt::MouseFocusReason);
  LeaveDataArea();
  EXPECT_EQ(notices.size(), 10000u);
  EXPECT_EQ(Lines()[0], QStringLiteral("Err. Err. bad0 1"));
}

// Lines built from fragments of numbers, bad tokens, separators, control characters and
// characters beyond ASCII, with good lines among them.
QString Garbage(int count, unsigned seed) {
  static const char16_t* const kFragments[] = {
      u"1",          u"-2.5",    u"3e2",
      u".5",         u"1E-4999", u"0.000",
      u"1,000",      u"1e0500",  u"12345678901234567890123",
      u"x",          u"1.2.3",   u"--1",
      u"1e5000",     u"1E300",   u"Err.",
      u"+",          u"nan",     u"inf",
      u"0x1p3",      u",",       u".",
      u",,",         u" , ",     u" ",
      u"  ",         u"\t",      u"\v",
      u"\f",         u"\x01",    u"\x1F",
      u"\x7F",       u"\u00E9",  u"\u20AC",
      u"\u00A0",     u"\uFEFF",  u"\uFFFD",
      u"\U0001F600", u"E",       u"e-",
      u"5",          u"-0",
  };
  std::mt19937 rng(seed);
  QStringList lines;
  for (int j = 0; j < count; ++j) {
    QString line;
    const int parts = static_cast<int>(rng() % 6);
    for (int k = 0; k < parts; ++k) {
      if (k > 0 && rng() % 2) line += QLatin1Char(' ');
      line += QString::fromUtf16(kFragments[rng() % std::size(kFragments)]);
    }
    lines << line;
  }
  return lines.join(QLatin1Char('\n'));
}

TEST_F(HostilePaste, AHundredThousandLinesOfMixedGarbage) {
  const QString text = Garbage(100000, 2026);
  Paste(text);
  ASSERT_EQ(Lines(), text.split(QLatin1Char('\n'))) << "the paste changed the text";
  const Expectation want = Expect(Lines(), separators);
  // Enough of each kind for the run to mean something.
  ASSERT_GT(want.points.size(), 1000u);
  ASSERT_GT(want.notices.size(), 1000u);
  notices.clear();
  LeaveDataArea();
  CheckOutcome(want);
}

TEST_F(HostilePaste, GarbageUnderOtherSeparators) {
  const struct {
    const char* decimal;
    const char* thousands;
  } pairs[] = {
      {",", "."},
      {".", " "},                // the blank as thousands separator
      {"\xD9\xAB", "\xD9\xAC"},  // Arabic decimal and thousands separators
  };
  for (const auto& p : pairs) {
    SCOPED_TRACE(p.decimal);
    ShowForm({p.decimal, p.thousands});
    Memo1(*form)->setFocus(Qt::MouseFocusReason);
    PasteAndLeave(Garbage(20000, 7));
  }
}

TEST_F(HostilePaste, NulCharacters) {
  const QChar nul(u'\0');
  const QStringList lines = {
      QString(nul) + QStringLiteral(" 1 2"),              // trimmed away at the start
      QStringLiteral("1 2") + nul,                        // and at the end
      QStringLiteral("5") + nul + QStringLiteral("9 6"),  // the number ends at the NUL: 5
      QStringLiteral("x") + nul + QStringLiteral(" 1"),   // marked, the NUL kept
      QStringLiteral("1 y") + nul,                        // bad Y: unchanged
      QString(3, nul),
  };
  Paste(lines.join(QLatin1Char('\n')));
  ASSERT_EQ(Lines(), lines) << "the paste changed the text";
  const Expectation e = PasteAndLeave(lines.join(QLatin1Char('\n')));
  EXPECT_EQ(e.lines, (QStringList{QStringLiteral("   1.0,   2.0"), QStringLiteral("   1.0,   2.0"),
                                  QStringLiteral("   5.0,   6.0"),
                                  QStringLiteral("Err. ") + lines[3], lines[4], lines[5]}));
  EXPECT_EQ(e.notices.size(), 2u);
}

TEST_F(HostilePaste, CharactersUtf8CannotCarry) {
  const QChar high(char16_t(0xD800)), low(char16_t(0xDC00));
  const QStringList lines = {
      QString(high) + QStringLiteral(" 1"),              // bad X: marked, kept as is
      QStringLiteral("1 2") + low,                       // bad Y: unchanged
      QStringLiteral("1 2 ") + low + high,               // third token ignored
      QStringLiteral("3") + low + QStringLiteral(" 4"),  // bad X
      QString(low) + QString(high) + QStringLiteral(" ") + QString(high),
  };
  Paste(lines.join(QLatin1Char('\n')));
  ASSERT_EQ(Lines(), lines) << "the paste changed the text";
  const Expectation e = PasteAndLeave(lines.join(QLatin1Char('\n')));
  EXPECT_EQ(
      e.lines,
      (QStringList{QStringLiteral("Err. ") + lines[0], lines[1], QStringLiteral("   1.0,   2.0"),
                   QStringLiteral("Err. ") + lines[3], QStringLiteral("Err. ") + lines[4]}));
  EXPECT_EQ(e.notices.size(), 4u);
}

TEST_F(HostilePaste, VeryLongExponents) {
  const QString zeros(100000, QLatin1Char('0'));
  const QStringList lines = {
      QStringLiteral("1E") + zeros + QStringLiteral("5 2"),        // leading zeros are free
      QStringLiteral("1E-") + zeros + QStringLiteral("4999 3"),    // scales to zero
      QStringLiteral("1E+") + zeros + QStringLiteral("4999 4"),    // overflow: bad
      QStringLiteral("2 1e") + QString(100000, QLatin1Char('9')),  // bad Y
      QStringLiteral("1E5000 5"),                                  // above 4999: bad
  };
  const Expectation e = PasteAndLeave(lines.join(QLatin1Char('\n')));
  EXPECT_EQ(e.lines,
            (QStringList{QStringLiteral("100000.0,   2.0"), QStringLiteral("   0.0,   3.0"),
                         QStringLiteral("Err. ") + lines[2], lines[3],
                         QStringLiteral("Err. ") + lines[4]}));
}

TEST_F(HostilePaste, TabsAndLinesOfOnlySeparators) {
  const QStringList lines = {
      QStringLiteral("1\t2"),     // one token with a tab inside: bad X
      QStringLiteral("\t1 2\t"),  // tabs at the ends are trimmed
      QStringLiteral("1 \t2"),    // the tab before Y is trimmed with the blank
      QStringLiteral("\t\t\t"),   // nothing: ignored
      QStringLiteral(",,,,"),     // separators removed: an empty token, bad
      QStringLiteral("...."),     // bad
      QStringLiteral("."),        // reads as zero, but no Y: unchanged
      QStringLiteral(". ."),      // two zeros
      QStringLiteral(", , ,"),    // bad
      QStringLiteral("      "),   // ignored
  };
  const Expectation e = PasteAndLeave(lines.join(QLatin1Char('\n')));
  EXPECT_EQ(e.lines,
            (QStringList{QStringLiteral("Err. 1\t2"), QStringLiteral("   1.0,   2.0"),
                         QStringLiteral("   1.0,   2.0"), lines[3], QStringLiteral("Err. ,,,,"),
                         QStringLiteral("Err. ...."), lines[6], QStringLiteral("   0.0,   0.0"),
                         QStringLiteral("Err. , , ,"), lines[9]}));
  EXPECT_EQ(e.notices.size(), 4u);
}

}  // namespace
}  // namespace fit::testing
