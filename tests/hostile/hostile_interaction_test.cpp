// What a user does with large texts, through the real window and the real dialogs (closed
// by a timer as a user would close them): copying out of both text areas through the
// clipboard, typing into a line of a megabyte, the notice of such a line, many notices in
// one exit, and values whose normal form comes close to the not-a-number mark. A hang
// fails by ctest's limit for each case (tests/hostile/CMakeLists.txt).
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/extended.h"
#include "support/window_support.h"
#include "text/parse_real.h"
#include "ui/dialog_text.h"

namespace fit::testing {
namespace {

const std::string kBadEnd = " is not a valid number, line will be ignored";

// The real dialogs, with every notice also recorded whole on its way to them.
class HostileInteraction : public ::testing::Test {
 protected:
  void SetUp() override {
    dialogs_ = std::make_unique<RealDialogs>(QStringLiteral("Hostile_test"), &notices);
    form = ShownForm(dialogs_->Messages());
  }
  void TearDown() override {
    form.reset();
    dialogs_.reset();
  }

  // Ctrl+A and Ctrl+C in `area`, then what another program reading the clipboard gets.
  static const QMimeData* CopyAll(QWidget* area) {
    area->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(area, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(area, Qt::Key_C, Qt::ControlModifier);
    return QGuiApplication::clipboard()->mimeData();
  }

  // Tab out of the data area, which has the focus.
  void Tab() { LeaveDataArea(*form); }

  std::unique_ptr<TForm1> form;
  std::vector<std::string> notices;

 private:
  std::unique_ptr<RealDialogs> dialogs_;
};

TEST_F(HostileInteraction, CopyOffersOnlyThePlainTextOfEitherArea) {
  DialogCloser closer;
  // A megabyte line marked bad, between lines of other kinds: no-break spaces, a lone
  // surrogate and an empty line are copied as they stand.
  const QString big(1 << 20, QLatin1Char('7'));
  const QString text = QStringLiteral("1 2\n") + big + QStringLiteral("\n\n1\u00a0x ") +
                       QChar(0xD800) + QStringLiteral("\n3 4");
  Memo1(*form)->setPlainText(text);
  Memo1(*form)->setFocus(Qt::MouseFocusReason);
  Tab();
  ASSERT_EQ(closer.Seen.size(), 2u);
  const QString marked = Lines(*form);
  ASSERT_TRUE(marked.startsWith(QStringLiteral("   1.0,   2.0\nErr. 777")));

  const QMimeData* data = CopyAll(Memo1(*form));
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->formats(), QStringList{QStringLiteral("text/plain")});
  EXPECT_EQ(data->text(), marked);

  // The read-me area: its nine lines.
  data = CopyAll(Memo5(*form));
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->formats(), QStringList{QStringLiteral("text/plain")});
  QStringList readMe;
  for (const char* line : kReadMeLines) readMe << QString::fromLatin1(line);
  EXPECT_EQ(data->text(), readMe.join(QLatin1Char('\n')));

  // A part of a line, from the keyboard's selection.
  Memo1(*form)->setFocus(Qt::MouseFocusReason);
  Memo1(*form)->moveCursor(QTextCursor::Start);
  for (int i = 0; i < 6; ++i) QTest::keyClick(Memo1(*form), Qt::Key_Right, Qt::ShiftModifier);
  QTest::keyClick(Memo1(*form), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("   1.0"));
}

TEST_F(HostileInteraction, CopyOfManyLinesIsTheirText) {
  QStringList lines;
  for (int j = 0; j < 200000; ++j) lines << QStringLiteral("%1.5 -%2").arg(j).arg(j % 977);
  const QString text = lines.join(QLatin1Char('\n'));
  Memo1(*form)->setPlainText(text);
  const QMimeData* data = CopyAll(Memo1(*form));
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->formats(), QStringList{QStringLiteral("text/plain")});
  EXPECT_TRUE(data->text() == text);

  // From inside the first line to inside the last one, with the keyboard.
  Memo1(*form)->moveCursor(QTextCursor::Start);
  for (int i = 0; i < 2; ++i) QTest::keyClick(Memo1(*form), Qt::Key_Right);
  QTest::keyClick(Memo1(*form), Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
  QTest::keyClick(Memo1(*form), Qt::Key_Left, Qt::ShiftModifier);
  QTest::keyClick(Memo1(*form), Qt::Key_C, Qt::ControlModifier);
  EXPECT_TRUE(QGuiApplication::clipboard()->text() == text.mid(2, text.size() - 3));
}

// Typing into a line of a megabyte, its notice in the real dialog (shortened there, whole
// for the sink), and the exits after.
TEST_F(HostileInteraction, TypingIntoALineOfAMegabyte) {
  DialogCloser closer({DialogCloser::How::Enter});
  const QString zeros(1 << 20, QLatin1Char('0'));
  Memo1(*form)->setPlainText(QStringLiteral("0.") + zeros + QStringLiteral("1"));
  Memo1(*form)->setFocus(Qt::MouseFocusReason);
  Memo1(*form)->moveCursor(QTextCursor::End);
  QTest::keyClicks(Memo1(*form), QStringLiteral(" 2"));
  Tab();
  EXPECT_TRUE(closer.Seen.empty());
  EXPECT_EQ(Lines(*form), QStringLiteral("   0.0,   2.0"));
  EXPECT_EQ(form->Points(), (TRealPointArray{{0, 2}}));

  // Typed in front of the line's megabyte: a bad X, shown and marked.
  const QString line = QStringLiteral("0.") + zeros + QStringLiteral("1 2");
  Memo1(*form)->setPlainText(line);
  Memo1(*form)->setFocus(Qt::MouseFocusReason);
  Memo1(*form)->moveCursor(QTextCursor::Start);
  QTest::keyClicks(Memo1(*form), QStringLiteral("y"));
  Tab();
  const std::string typed = (QStringLiteral("y") + line).toStdString();
  const std::string whole = "The string " + typed.substr(0, typed.size() - 2) + " in position " +
                            std::to_string(typed.size()) + " of line " + typed + kBadEnd;
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_TRUE(notices[0] == whole) << "the sink did not receive the whole text";
  ASSERT_EQ(closer.Seen.size(), 1u);
  const QString shown = closer.Seen[0].Text;
  EXPECT_EQ(shown, QString::fromStdString(ShortenForDialog(whole)));
  EXPECT_TRUE(shown.startsWith(QStringLiteral("The string y0.000")));
  EXPECT_TRUE(shown.contains(QStringLiteral(" in position %1 of line y0.000").arg(typed.size())));
  EXPECT_TRUE(shown.endsWith(QStringLiteral("0001 2") + QString::fromStdString(kBadEnd)));
  EXPECT_LE(shown.size(), 601);
  EXPECT_EQ(Lines(*form), QStringLiteral("Err. ") + QString::fromStdString(typed));
  EXPECT_TRUE(form->Points().empty());
}

// Many notices in one exit, each through the real dialog, in line order, with the lines
// before each already rewritten behind it.
TEST_F(HostileInteraction, ManyNoticesInALargeArea) {
  DialogCloser closer(
      {DialogCloser::How::Escape, DialogCloser::How::Enter, DialogCloser::How::Click});
  QStringList lines;
  std::vector<std::string> want;
  for (int j = 0; j < 20000; ++j) {
    if (j % 100 == 50) {
      lines << QStringLiteral("x%1 1").arg(j);
      const std::string token = QStringLiteral("x%1").arg(j).toStdString();
      want.push_back("The string " + token + " in position " + std::to_string(token.size() + 2) +
                     " of line " + token + " 1" + kBadEnd);
    } else {
      lines << QStringLiteral("%1 %2.5").arg(j).arg(j % 7);
    }
  }
  Memo1(*form)->setPlainText(lines.join(QLatin1Char('\n')));
  Memo1(*form)->setFocus(Qt::MouseFocusReason);
  Tab();
  EXPECT_FALSE(closer.Expired);
  EXPECT_EQ(notices, want);
  ASSERT_EQ(closer.Seen.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i)
    ASSERT_EQ(closer.Seen[i].Text.toStdString(), want[i]);
  const QStringList after = Lines(*form).split(QLatin1Char('\n'));
  ASSERT_EQ(after.size(), 20000);
  EXPECT_EQ(after[50], QStringLiteral("Err. x50 1"));
  EXPECT_EQ(after[51], QStringLiteral("  51.0,   2.5"));
  EXPECT_EQ(after[19999], QStringLiteral("19999.0,   0.5"));
  EXPECT_EQ(form->Points().size(), 20000u - want.size());
}

// A value whose normal form would read back as the not-a-number mark, or as any other
// value, keeps its typed line, which reads back to the same value, on this exit and every
// one after; a neighbour whose normal form reads back is rewritten.
TEST_F(HostileInteraction, EveryWrittenLineReadsBack) {
  DialogCloser closer;
  const auto read = [](const char* text) {
    long double v = 0;
    EXPECT_TRUE(ParseReal(text, v)) << text;
    return v;
  };
  const char* const close = "1.00000000000000000000E300";
  const long double nearMark = read(close);
  const QString c = QString::fromLatin1(close);
  const QStringList typed = {c + " 5", "5 " + c, "1E299 2", "-" + c + " 3"};
  // "-1E300" would read as a neighbour of -nearMark: that line keeps its text too.
  const QStringList shown = {typed[0], typed[1], " 1E299,   2.0", typed[3]};
  const TRealPointArray points = {{-nearMark, 3}, {5, nearMark}, {read("1E299"), 2}, {nearMark, 5}};
  const auto bits = [](const TRealPointArray& p) {
    std::vector<std::pair<ExtendedBits, ExtendedBits>> out;
    for (const TRealPoint& q : p) out.emplace_back(ExtendedBits::Of(q.X), ExtendedBits::Of(q.Y));
    return out;
  };
  Memo1(*form)->setPlainText(typed.join(QLatin1Char('\n')));
  for (int exit = 0; exit < 3; ++exit) {
    SCOPED_TRACE(exit);
    Memo1(*form)->setFocus(Qt::MouseFocusReason);
    Tab();
    EXPECT_EQ(Lines(*form), shown.join(QLatin1Char('\n')));
    EXPECT_EQ(bits(form->Points()), bits(points));
  }
  EXPECT_TRUE(closer.Seen.empty());
  EXPECT_TRUE(notices.empty());
}

}  // namespace
}  // namespace fit::testing
