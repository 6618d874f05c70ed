// Leaving the data area: the line table through the real memo and a real focus change,
// the normal forms in each locale case, the batched rewrites, and the press on the
// button that a notice takes away.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QMenu>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTimer>

#include "app/app_title.h"
#include "support/window_support.h"
#include "text/normal_form.h"

namespace fit {
namespace {

using testing::DialogCloser;
using testing::ExitDataArea;
using testing::Lines;
using testing::RealDialogs;
using testing::Recorder;
using testing::ShownForm;

std::string Bad(const char* token, int position, const char* line) {
  return std::string("N:The string ") + token + " in position " + std::to_string(position) +
         " of line " + line + " is not a valid number, line will be ignored";
}

struct ExitRow {
  const char* name;
  const char* typed;  // the data area's text before the exit
  const char* shown;  // and after it
  TRealPointArray points;
  std::vector<std::string> notices;
};

TEST(DataArea, LineTable) {
  const ExitRow rows[] = {
      // Only a normal form that reads back as the same point replaces the typed text.
      {"two decimals kept", "1.23 4.56", "1.23 4.56", {{1.23L, 4.56L}}, {}},
      {"one decimal rewritten", "1.5 -2", "   1.5,  -2.0", {{1.5L, -2}}, {}},
      {"minus zero kept", "-0 1", "-0 1", {{-0.0L, 1}}, {}},
      {"plus zero rewritten", "0 1", "   0.0,   1.0", {{0, 1}}, {}},
      {"tiny value kept", "1e-4940 1", "1e-4940 1", {{1e-4940L, 1}}, {}},
      {"third number dropped", "1 2 3", "   1.0,   2.0", {{1, 2}}, {}},
      {"one number", "7", "7", {}, {}},
      {"comma joins into 12", "1,2", "1,2", {}, {}},
      {"comma before Y", "1 ,2", "   1.0,   2.0", {{1, 2}}, {}},
      // The position counts the removed comma: it is counted in the line as passed in.
      {"lone comma", "1 , 2", "1 , 2", {}, {Bad("", 5, "1 , 2")}},
      {"bad X marked", "x 1", "Err. x 1", {}, {Bad("x", 3, "x 1")}},
      {"bad Y kept", "1 y", "1 y", {}, {Bad("y", 5, "1 y")}},
      {"marked twice", "Err. x 1", "Err. Err. x 1", {}, {Bad("Err.", 6, "Err. x 1")}},
      {"untrimmed line marked as typed", "  x 1\t", "Err.   x 1\t", {}, {Bad("x", 3, "x 1")}},
      {"tab from a spreadsheet", "1\t2", "Err. 1\t2", {}, {Bad("1\t2", 5, "1\t2")}},
      {"thousands separator", "1,234 5", "1234.0,   5.0", {{1234, 5}}, {}},
      {"blank and empty lines", "\n   \n1 2\n", "\n   \n   1.0,   2.0\n", {{1, 2}}, {}},
      {"sorted by X, lines kept",
       "3 1\n1 2\n2 3",
       "   3.0,   1.0\n   1.0,   2.0\n   2.0,   3.0",
       {{1, 2}, {2, 3}, {3, 1}},
       {}},
      {"equal X in the exchange order",
       "2 1\n2 2\n2 3\n1 0\n0 0",
       "   2.0,   1.0\n   2.0,   2.0\n   2.0,   3.0\n   1.0,   0.0\n   0.0,   0.0",
       {{0, 0}, {1, 0}, {2, 3}, {2, 1}, {2, 2}},
       {}},
      {"notices in line order",
       "a 1\n1 b\n2 2",
       "Err. a 1\n1 b\n   2.0,   2.0",
       {{2, 2}},
       {Bad("a", 3, "a 1"), Bad("b", 5, "1 b")}},
      // Y fills its field; a blank after the comma keeps the two numbers apart.
      {"Y of 1000", "1 1000", "   1.0, 1000.0", {{1, 1000}}, {}},
      {"Y of -100", "1 -100", "   1.0, -100.0", {{1, -100}}, {}},
      {"no acceptable line", "x", "Err. x", {}, {Bad("x", 3, "x")}},
  };
  Recorder recorder;
  auto form = ShownForm(recorder.Messages());
  for (const ExitRow& row : rows) {
    SCOPED_TRACE(row.name);
    recorder.Log.clear();  // only this row's exit
    ExitDataArea(*form, QString::fromUtf8(row.typed));
    EXPECT_EQ(Lines(*form).toStdString(), row.shown);
    EXPECT_EQ(form->Points(), row.points);
    EXPECT_EQ(recorder.Log, row.notices);
  }
}

TEST(DataArea, SameValueOnEveryExit) {
  Recorder recorder;
  auto form = ShownForm(recorder.Messages());
  ExitDataArea(*form, "1.23 4.56\n2 5\n3 7");
  EXPECT_EQ(form->Points()[0], (TRealPoint{1.23L, 4.56L}));
  ExitDataArea(*form, Memo1(*form)->toPlainText());
  EXPECT_EQ(form->Points()[0], (TRealPoint{1.23L, 4.56L}));
  EXPECT_EQ(Lines(*form), "1.23 4.56\n   2.0,   5.0\n   3.0,   7.0");
  EXPECT_TRUE(recorder.Log.empty());
}

TEST(DataArea, DecimalCommaLocale) {
  Recorder recorder;
  auto form = ShownForm(recorder.Messages(), {",", "."});
  // The comma would stay in the first token, so a blank joins X and Y.
  ExitDataArea(*form, "1 2,1\n1,5 1000\n1.234,5 -100");
  EXPECT_EQ(Lines(*form), "   1,0    2,1\n   1,5 1000,0\n1234,5 -100,0");
  EXPECT_EQ(form->Points(), (TRealPointArray{{1, 2.1L}, {1.5L, 1000}, {1234.5L, -100}}));
  EXPECT_TRUE(recorder.Log.empty());
}

// Every normal form reads back on the next exit as the numbers it shows: no notice, no
// mark, the same text, and the same points on every exit after.
TEST(DataArea, NormalFormsReadBackInEachLocale) {
  struct Locale {
    const char* name;
    SeparatorPair separators;
  };
  const Locale locales[] = {
      {"point and comma", {".", ","}},
      {"comma and point", {",", "."}},
      {"point and apostrophe", {".", "'"}},
      {"comma and no-break space", {",", "\u00a0"}},
      {"comma and narrow no-break space", {",", "\u202f"}},
      {"point and blank", {".", " "}},
      {"comma and comma", {",", ","}},
  };
  const char* values[][2] = {
      {"1", "2.1"},     {"-1.25", "0.04"}, {"1", "1000"},      {"-100", "-100"},
      {"1000", "1000"}, {"99999.9", "-5"}, {"0.05", "-99.95"}, {"123456789.5", "1E20"},
  };
  for (const Locale& l : locales) {
    SCOPED_TRACE(l.name);
    Recorder recorder;
    auto form = ShownForm(recorder.Messages(), l.separators);
    QStringList typed;
    for (auto& v : values)
      typed << QString(QString::fromUtf8(v[0]) + ' ' + QString::fromUtf8(v[1]))
                   .replace('.', QString::fromStdString(l.separators.Decimal()));
    ExitDataArea(*form, typed.join('\n'));
    ASSERT_EQ(form->Points().size(), std::size(values));
    const QString first = Lines(*form);
    ExitDataArea(*form, first);
    const TRealPointArray second = form->Points();
    EXPECT_EQ(Lines(*form), first);
    ExitDataArea(*form, first);
    EXPECT_EQ(form->Points(), second);
    EXPECT_EQ(Lines(*form), first);
    EXPECT_TRUE(recorder.Log.empty()) << recorder.Log.front();
  }
}

// Lines the exit does not rewrite keep their exact UTF-16 text, lone surrogates and
// no-break spaces included, also when they lie between rewritten lines of one batch.
TEST(DataArea, UntouchedLinesKeepTheirExactText) {
  Recorder recorder;
  auto form = ShownForm(recorder.Messages());
  const QString loneSurrogate(QChar(0xD800));
  const QString badY = "1 y" + loneSurrogate;
  const QString noBreak = QString("1 x") + QChar(0x00A0);
  const QString badX = loneSurrogate + " 1";
  ExitDataArea(*form, "1 2\n" + badY + "\n" + noBreak + "\n3 4\n" + badX);
  ASSERT_EQ(Memo1(*form)->Lines().Count(), 5);
  EXPECT_EQ(Memo1(*form)->Lines().Line(0), "   1.0,   2.0");
  EXPECT_EQ(Memo1(*form)->Lines().Line(1), badY);
  EXPECT_EQ(Memo1(*form)->Lines().Line(2), noBreak);
  EXPECT_EQ(Memo1(*form)->Lines().Line(3), "   3.0,   4.0");
  EXPECT_EQ(Memo1(*form)->Lines().Line(4), "Err. " + badX);
  EXPECT_EQ(recorder.Log.size(), 3u);
}

// Behind each notice the data area shows every line before the bad one already rewritten,
// and the pointer is the ordinary one; the busy cursor is gone after the handler.
TEST(DataArea, NoticesSeeTheLinesRewrittenSoFar) {
  std::vector<QString> behind;
  std::vector<bool> busyAtNotice;
  std::unique_ptr<TForm1> form;
  form = ShownForm(UserMessages{.Notice =
                                    [&](std::string_view) {
                                      behind.push_back(Lines(*form));
                                      busyAtNotice.push_back(QApplication::overrideCursor() !=
                                                             nullptr);
                                    },
                                .Report = testing::StandardErrorSink()});
  ExitDataArea(*form, "1 2\nx 3\n4 5\n6 y\n7 8");
  ASSERT_EQ(behind.size(), 2u);
  EXPECT_EQ(behind[0], "   1.0,   2.0\nx 3\n4 5\n6 y\n7 8");
  EXPECT_EQ(behind[1], "   1.0,   2.0\nErr. x 3\n   4.0,   5.0\n6 y\n7 8");
  EXPECT_EQ(Lines(*form), "   1.0,   2.0\nErr. x 3\n   4.0,   5.0\n6 y\n   7.0,   8.0");
  EXPECT_EQ(busyAtNotice, (std::vector<bool>{false, false}));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A window tells only the messages it was made with, whatever other windows live beside
// it; one made without any writes its notices to standard error.
TEST(DataArea, EachWindowTellsItsOwnMessages) {
  Recorder first, second;
  auto one = ShownForm(first.Messages());
  auto two = ShownForm(second.Messages());
  ExitDataArea(*two, "x 1");
  one->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(one.get()));
  ExitDataArea(*one, "1 y");
  EXPECT_EQ(first.Log, std::vector<std::string>{Bad("y", 5, "1 y")});
  EXPECT_EQ(second.Log, std::vector<std::string>{Bad("x", 3, "x 1")});
  auto three = ShownForm();
  ::testing::internal::CaptureStderr();
  ExitDataArea(*three, "z 1");
  const std::string written = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(written.find(Bad("z", 3, "z 1").substr(2) + "\n"), std::string::npos) << written;
  EXPECT_EQ(first.Log.size() + second.Log.size(), 2u);
}

TEST(DataArea, OneUndoStepPerExit) {
  Recorder recorder;
  auto form = ShownForm(recorder.Messages());
  QStringList many;
  for (int i = 0; i < 2000; ++i) many << QString("%1 %2").arg(i).arg(2 * i);
  const QString typed = many.join('\n');
  ExitDataArea(*form, typed);
  EXPECT_EQ(Memo1(*form)->Lines().Line(1999), "1999.0, 3998.0");
  EXPECT_EQ(form->Points().size(), 2000u);
  Memo1(*form)->undo();  // the whole rewrite is one edit
  EXPECT_EQ(Memo1(*form)->toPlainText(), typed);
  EXPECT_FALSE(Memo1(*form)->document()->isUndoAvailable());
}

// Only a move of the focus to another control of the window is an exit: a context menu
// or another window taking the activation is not.
TEST(DataArea, PopupsAndOtherWindowsAreNoExit) {
  Recorder recorder;
  auto form = ShownForm(recorder.Messages());
  Memo1(*form)->setPlainText("x 1");
  Memo1(*form)->setFocus(Qt::MouseFocusReason);
  ASSERT_EQ(QApplication::focusWidget(), Memo1(*form));

  QMenu menu(Memo1(*form));
  menu.addAction("Copy");
  menu.popup(Memo1(*form)->mapToGlobal(QPoint(10, 10)));
  QApplication::processEvents();
  menu.close();
  QApplication::processEvents();

  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));

  EXPECT_TRUE(recorder.Log.empty());
  EXPECT_EQ(Memo1(*form)->toPlainText(), "x 1");
  EXPECT_EQ(form->Points().size(), 5u);
  EXPECT_EQ(QApplication::focusWidget(), Memo1(*form));
}

// Closing the window, or clearing the focus, moves the focus to no control: no exit.
TEST(DataArea, ClosingTheWindowIsNoExit) {
  Recorder recorder;
  auto form = ShownForm(recorder.Messages());
  Memo1(*form)->setPlainText("x 1");
  Memo1(*form)->setFocus(Qt::TabFocusReason);
  ASSERT_EQ(QApplication::focusWidget(), Memo1(*form));
  Memo1(*form)->clearFocus();
  Memo1(*form)->setFocus(Qt::TabFocusReason);
  form->close();
  QApplication::processEvents();
  EXPECT_TRUE(recorder.Log.empty());
  EXPECT_EQ(Memo1(*form)->toPlainText(), "x 1");
}

// A press on the button moves the focus first; when the exit then shows a notice, that
// press makes no click. The focus is on the button, so the next click calculates.
TEST(DataArea, NoticeTakesThePressAway) {
  Recorder recorder;
  auto form = ShownForm(recorder.Messages());
  QSignalSpy clicks(CalcBtn(*form), &QPushButton::clicked);
  Memo1(*form)->setPlainText("x 1\n1 2\n2 3.5\n3 5");
  Memo1(*form)->setFocus(Qt::TabFocusReason);

  QTest::mousePress(CalcBtn(*form), Qt::LeftButton);
  EXPECT_EQ(QApplication::focusWidget(), CalcBtn(*form));
  EXPECT_EQ(recorder.Log, (std::vector<std::string>{Bad("x", 3, "x 1")}));
  EXPECT_FALSE(CalcBtn(*form)->isDown());
  QTest::mouseRelease(CalcBtn(*form), Qt::LeftButton);
  EXPECT_EQ(clicks.count(), 0);
  EXPECT_EQ(EquationLbl(*form)->text(), "Best fit line:  y = Mx + B");

  QTest::mouseClick(CalcBtn(*form), Qt::LeftButton);
  EXPECT_EQ(clicks.count(), 1);
  EXPECT_EQ(recorder.Log.size(), 1u) << "no second exit";
  EXPECT_EQ(EquationLbl(*form)->text(), "Best fit line Y=   1.5X +    0.5");
}

TEST(DataArea, PressWithoutNoticeClicksWithTheNewPoints) {
  Recorder recorder;
  auto form = ShownForm(recorder.Messages());
  QSignalSpy clicks(CalcBtn(*form), &QPushButton::clicked);
  Memo1(*form)->setPlainText("0 3\n1 1\n2 -1");
  Memo1(*form)->setFocus(Qt::TabFocusReason);
  QTest::mouseClick(CalcBtn(*form), Qt::LeftButton);
  EXPECT_EQ(clicks.count(), 1);
  EXPECT_TRUE(recorder.Log.empty());
  EXPECT_EQ(EquationLbl(*form)->text(), "Best fit line Y=  -2.0X +    3.0");
  EXPECT_EQ(RLbl(*form)->text(), "Correlation Coefficient (R)= -1.0000");
  EXPECT_EQ(R2Lbl(*form)->text(), "R Squared = 1.0000");
}

// The same through the real modal notice, which runs its own event loop inside the focus
// change, before Qt hands the press to the button.
TEST(DataArea, RealNoticeTakesThePressAway) {
  const QString title = QString::fromStdString(
      ApplicationTitle(QCoreApplication::applicationFilePath().toStdString()));
  RealDialogs dialogs(title);
  auto form = ShownForm(dialogs.Messages());
  QSignalSpy clicks(CalcBtn(*form), &QPushButton::clicked);
  Memo1(*form)->setPlainText("1 2\nx 1\n2 4\n3 6.5");
  Memo1(*form)->setFocus(Qt::TabFocusReason);
  {
    DialogCloser closer({DialogCloser::How::Click});
    QTest::mousePress(CalcBtn(*form), Qt::LeftButton);
    QTest::mouseRelease(CalcBtn(*form), Qt::LeftButton);
    ASSERT_EQ(closer.Seen.size(), 1u);
    EXPECT_FALSE(closer.Expired);
    const testing::SeenDialog& d = closer.Seen[0];
    EXPECT_EQ(d.Name, kNoticeDialogName);
    EXPECT_EQ(d.Title, title);
    EXPECT_EQ(d.Text.toStdString(), Bad("x", 3, "x 1").substr(2));
    EXPECT_EQ(d.Icon, QMessageBox::NoIcon);
    EXPECT_EQ(d.Buttons, QStringList{"OK"});
    EXPECT_TRUE(d.OkIsDefault && d.OkIsEscape && d.Modal);
  }
  EXPECT_EQ(clicks.count(), 0);
  EXPECT_EQ(form->focusWidget(), CalcBtn(*form));
  form->activateWindow();  // the offscreen platform does not hand the activation back
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  EXPECT_EQ(QApplication::focusWidget(), CalcBtn(*form));
  EXPECT_EQ(Lines(*form), "   1.0,   2.0\nErr. x 1\n   2.0,   4.0\n   3.0,   6.5");

  DialogCloser none;
  QTest::mouseClick(CalcBtn(*form), Qt::LeftButton);
  EXPECT_EQ(clicks.count(), 1);
  EXPECT_TRUE(none.Seen.empty());
  EXPECT_EQ(EquationLbl(*form)->text(), "Best fit line Y=   2.3X -    0.3");
}

// A data line is shown as typed, never read as markup.
TEST(DataArea, RealNoticeShowsTheLineAsPlainText) {
  const QString title = QString::fromStdString(
      ApplicationTitle(QCoreApplication::applicationFilePath().toStdString()));
  RealDialogs dialogs(title);
  auto form = ShownForm(dialogs.Messages());
  DialogCloser closer({DialogCloser::How::Enter});
  ExitDataArea(*form, "<b>1</b> 2");
  ASSERT_EQ(closer.Seen.size(), 1u);
  EXPECT_TRUE(closer.Seen[0].PlainText);
  EXPECT_EQ(closer.Seen[0].Text.toStdString(), Bad("<b>1</b>", 10, "<b>1</b> 2").substr(2));
  EXPECT_EQ(Lines(*form), "Err. <b>1</b> 2");
}

// A change of the system's settings reads the locale's separators again: from then on the
// exit, the lines of pasted cells and the captions are written with them.
TEST(DataArea, LocaleChangeReadsTheSeparatorsAgain) {
  struct RestoreLcAll {
    QByteArray previous = qgetenv("LC_ALL");
    ~RestoreLcAll() {
      if (previous.isNull())
        qunsetenv("LC_ALL");
      else
        qputenv("LC_ALL", previous);
    }
  } restore;
  qputenv("LC_ALL", "C");
  Recorder recorder;
  auto form = ShownForm(recorder.Messages(), {",", "."});
  ExitDataArea(*form, "1 2,5\n2 4,5");
  EXPECT_EQ(Lines(*form), "   1,0    2,5\n   2,0    4,5");
  QEvent change(QEvent::LocaleChange);
  QApplication::sendEvent(form.get(), &change);
  ExitDataArea(*form, "1 2.5\n2 4.5");
  EXPECT_EQ(Lines(*form), "   1.0,   2.5\n   2.0,   4.5");
  QTest::mouseClick(CalcBtn(*form), Qt::LeftButton);
  EXPECT_EQ(EquationLbl(*form)->text(), QStringLiteral("Best fit line Y=   2.0X +    0.5"));

  Memo1(*form)->setFocus(Qt::MouseFocusReason);
  Memo1(*form)->selectAll();
  QGuiApplication::clipboard()->setText(QStringLiteral("0.5\t1.25\n"));
  Memo1(*form)->paste();
  EXPECT_EQ(Lines(*form), "0.5 1.25");
  EXPECT_TRUE(recorder.Log.empty());
}

// The same visible text gives the same fit however often the area is left.
TEST(DataArea, TwoExitsGiveOneFit) {
  Recorder recorder;
  auto form = ShownForm(recorder.Messages());
  Memo1(*form)->setFocus(Qt::MouseFocusReason);
  Memo1(*form)->selectAll();
  QApplication::clipboard()->setText("1.24 2.26\n2.31 4.45\n3.37 6.04\n4.46 8.93");
  QTest::keyClick(Memo1(*form), Qt::Key_V, Qt::ControlModifier);
  QTest::keyClick(Memo1(*form), Qt::Key_Tab);
  ASSERT_EQ(form->focusWidget(), CalcBtn(*form));
  QTest::mouseClick(CalcBtn(*form), Qt::LeftButton);
  const QStringList first = {EquationLbl(*form)->text(), RLbl(*form)->text(), R2Lbl(*form)->text()};
  EXPECT_EQ(first[0], "Best fit line Y=   2.0X -    0.3");
  EXPECT_EQ(first[1], "Correlation Coefficient (R)= 0.9942");
  const QString text = Lines(*form);
  EXPECT_EQ(text, "1.24 2.26\n2.31 4.45\n3.37 6.04\n4.46 8.93");

  QTest::mouseClick(Memo1(*form)->viewport(), Qt::LeftButton);
  ASSERT_EQ(QApplication::focusWidget(), Memo1(*form));
  QTest::keyClick(Memo1(*form), Qt::Key_Tab);
  ASSERT_EQ(form->focusWidget(), CalcBtn(*form));
  QTest::mouseClick(CalcBtn(*form), Qt::LeftButton);
  EXPECT_EQ((QStringList{EquationLbl(*form)->text(), RLbl(*form)->text(), R2Lbl(*form)->text()}),
            first);
  EXPECT_EQ(Lines(*form), text);
  EXPECT_TRUE(recorder.Log.empty());
}

QString ManyBadLines(int n) {
  QStringList lines;
  for (int j = 0; j < n; ++j) lines << QStringLiteral("bad%1 1").arg(j);
  return lines.join(QLatin1Char('\n'));
}

// "Skip the rest" from the second notice on ends the notices, not the exit's work.
TEST(DataArea, SkipTheRestOfTenThousandNotices) {
  RealDialogs dialogs(QStringLiteral("Linefit"));
  auto form = ShownForm(dialogs.Messages());
  Memo1(*form)->setPlainText(ManyBadLines(10000));
  Memo1(*form)->setFocus(Qt::MouseFocusReason);
  {
    DialogCloser closer({DialogCloser::How::Enter, DialogCloser::How::SkipRest});
    QTest::keyClick(Memo1(*form), Qt::Key_Tab);
    EXPECT_FALSE(closer.Expired);
    ASSERT_EQ(closer.Seen.size(), 2u);
    EXPECT_EQ(closer.Seen[0].Buttons, QStringList{"OK"});
    EXPECT_EQ(closer.Seen[1].Buttons, (QStringList{"OK", "Skip the rest"}));
    EXPECT_TRUE(closer.Seen[1].OkIsDefault && closer.Seen[1].OkIsEscape);
    EXPECT_TRUE(closer.Seen[1].Text.startsWith("The string bad1 in position 6"));
  }
  const QStringList after = Lines(*form).split(QLatin1Char('\n'));
  ASSERT_EQ(after.size(), 10000);
  for (int j = 0; j < 10000; ++j) ASSERT_EQ(after[j], QStringLiteral("Err. bad%1 1").arg(j)) << j;
  EXPECT_TRUE(form->Points().empty());

  // The next exit shows its notices again, the first one with OK only.
  form->activateWindow();  // the offscreen platform does not hand the activation back
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  DialogCloser again({DialogCloser::How::Escape, DialogCloser::How::SkipRest});
  Memo1(*form)->setFocus(Qt::MouseFocusReason);
  QTest::keyClick(Memo1(*form), Qt::Key_Tab);
  ASSERT_EQ(again.Seen.size(), 2u);
  EXPECT_EQ(again.Seen[0].Buttons, QStringList{"OK"});
  EXPECT_EQ(Lines(*form).split(QLatin1Char('\n'))[9999], QStringLiteral("Err. Err. bad9999 1"));
}

// Closing the window while a notice is open ends the exit there: no further dialog.
TEST(DataArea, ClosingTheWindowEndsTheNotices) {
  RealDialogs dialogs(QStringLiteral("Linefit"));
  auto form = ShownForm(dialogs.Messages());
  const TRealPointArray before = form->Points();
  Memo1(*form)->setPlainText(ManyBadLines(10000));
  Memo1(*form)->setFocus(Qt::MouseFocusReason);
  int dialogs_seen = 0;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (!qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) return;
    ++dialogs_seen;
    form->close();
  });
  poll.start(5);
  QTest::keyClick(Memo1(*form), Qt::Key_Tab);
  poll.stop();
  EXPECT_EQ(dialogs_seen, 1);
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(form->Points(), before) << "an exit that was ended leaves the points";
  // The area as the one notice showed it: the exit went no further than the first line.
  EXPECT_EQ(Lines(*form), ManyBadLines(10000));
}

}  // namespace
}  // namespace fit
