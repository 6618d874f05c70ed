// What assistive technologies learn of the window, read back through Qt's accessibility
// interface (the one the AT-SPI bridge serves); how both text areas wrap a word wider than
// the area; and the Quit key.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <functional>

#include "canvas/calculation.h"
#include "support/window_support.h"

namespace fit {
namespace {

using testing::Recorder;
using testing::ShownForm;

QString Text(QWidget* w, QAccessible::Text which) {
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
  return iface ? iface->text(which) : QStringLiteral("<no interface>");
}

QAccessible::Role Role(QWidget* w) {
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
  return iface ? iface->role() : QAccessible::NoRole;
}

TEST(Accessibility, EveryControlHasARoleANameAndADescription) {
  auto form = ShownForm();
  TForm1& f = *form;
  struct Row {
    const char* name;
    QWidget* w;
    QAccessible::Role role;
    QString accessibleName, description;
  };
  // clang-format off
  const Row rows[] = {
      {"Form1",       &f,            QAccessible::Window,     "Linear Least Squares",  kWindowDescription},
      {"StaticText1", StaticText1(f), QAccessible::StaticText, StaticText1(f)->text(),   kCreditDescription},
      {"Panel1",      Panel1(f),      QAccessible::Pane,       "",                      ""},
      {"Image1",      Image1(f),      QAccessible::Graphic,    "Plot",                  "Empty plot"},
      {"Label1",      Label1(f),      QAccessible::StaticText, "X and Y",               kHeadingDescription},
      {"EquationLbl", EquationLbl(f), QAccessible::StaticText, "Best fit line:  y = Mx + B", kEquationDescription},
      {"RLbl",        RLbl(f),        QAccessible::StaticText, "Corelation Coefficient (R)", kRDescription},
      {"R2Lbl",       R2Lbl(f),       QAccessible::StaticText, "R Squared",             kR2Description},
      {"Memo5",       Memo5(f),       QAccessible::EditableText, "Read me",             kReadMeDescription},
      {"Memo1",       Memo1(f),       QAccessible::EditableText,
       "Data points: one X and one Y value per line",                                  kDataAreaDescription},
      {"CalcBtn",     CalcBtn(f),     QAccessible::Button,     "Calculate best fit line", kButtonDescription},
  };
  // clang-format on
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(Role(r.w), r.role);
    EXPECT_EQ(Text(r.w, QAccessible::Name), r.accessibleName);
    EXPECT_EQ(Text(r.w, QAccessible::Description), r.description);
  }
  // The two text areas are told apart by name, and both are editable text fields.
  EXPECT_NE(Text(Memo1(f), QAccessible::Name), Text(Memo5(f), QAccessible::Name));
}

// After each calculation the plot's description says how many points it shows and which
// line; the captions' names follow their texts.
TEST(Accessibility, PlotDescribedAfterEachCalculation) {
  Recorder recorder;
  auto form = ShownForm(recorder.Messages());
  TForm1& f = *form;
  QTest::mouseClick(CalcBtn(f), Qt::LeftButton);
  EXPECT_EQ(Text(Image1(f), QAccessible::Description),
            "Plot of 5 points and the best fit line Y= 2.2X - 0.3");
  EXPECT_EQ(Text(RLbl(f), QAccessible::Name), "Correlation Coefficient (R)= 0.9946");

  testing::ExitDataArea(f, "0 -1\n1 1\n2 3\n3 5");
  QTest::mouseClick(CalcBtn(f), Qt::LeftButton);
  EXPECT_EQ(Text(Image1(f), QAccessible::Description),
            "Plot of 4 points and the best fit line Y= 2.0X - 1.0");
  EXPECT_EQ(Text(EquationLbl(f), QAccessible::Name), "Best fit line Y=   2.0X -    1.0");
  EXPECT_TRUE(recorder.Log.empty());
}

TEST(Accessibility, PlotDescriptionCountsAndSqueezesTheCaption) {
  ResultCaptions c;
  // clang-format off
  const struct { std::size_t count; const char* equation; const char* want; } rows[] = {
      {5, "Best fit line Y=   2.2X -    0.3",    "Plot of 5 points and the best fit line Y= 2.2X - 0.3"},
      {1, "Best fit line Y=   0.0X +    0.0",    "Plot of 1 point and the best fit line Y= 0.0X + 0.0"},
      {0, "Best fit line Y=   0,0X +    0,0",    "Plot of 0 points and the best fit line Y= 0,0X + 0,0"},
      {2, "Best fit line Y=12345.0X - 67890.0", "Plot of 2 points and the best fit line Y=12345.0X - 67890.0"},
  };
  // clang-format on
  for (const auto& r : rows) {
    c.Equation = r.equation;
    EXPECT_EQ(PlotDescription(r.count, c), r.want) << r.equation;
  }
}

// A word wider than the area is broken at the area's edge, so the whole of it shows; a
// text of ordinary lines wraps at blanks as before.
TEST(TextAreas, WordWiderThanTheAreaWrapsAtItsEdge) {
  auto form = ShownForm();
  const QString word = QStringLiteral("1234567890abcdefghij1234567890ABCDEFGHIJ");  // 40
  ASSERT_EQ(word.size(), 40);
  for (TMemo* memo : {Memo1(*form), Memo5(*form)}) {
    SCOPED_TRACE(memo == Memo1(*form) ? "data area" : "read-me");
    memo->setPlainText(word + QStringLiteral(" 1\n2 3"));
    memo->resize(120, memo->height());  // the read-me is wide: make the word wider than it
    QApplication::processEvents();
    const QTextBlock block = memo->document()->firstBlock();
    QTextLayout* layout = block.layout();
    ASSERT_GE(layout->lineCount(), 2);
    const qreal room = memo->viewport()->width() - 2 * memo->document()->documentMargin();
    int characters = 0;
    for (int i = 0; i < layout->lineCount(); ++i) {
      const QTextLine line = layout->lineAt(i);
      EXPECT_LE(line.naturalTextWidth(), room) << "line " << i;
      characters += line.textLength();
    }
    EXPECT_EQ(characters, block.length() - 1) << "every character on some line";
    EXPECT_EQ(memo->document()->lastBlock().layout()->lineCount(), 1);
  }
}

// Selects characters from..to of `memo`'s text and deletes them with Backspace.
void SelectAndDelete(TMemo* memo, int from, int to) {
  QTextCursor cursor = memo->textCursor();
  cursor.setPosition(from);
  cursor.setPosition(to, QTextCursor::KeepAnchor);
  memo->setTextCursor(cursor);
  QTest::keyClick(memo, Qt::Key_Backspace);
}

// A line longer than kWrapAnywhereMax is held as segments, none longer than it, so words
// keep breaking at the area's edge (the layout of a segment is short), however the line
// came: set, typed past the limit, pasted, joined by a deletion; its text stays whole.
TEST(TextAreas, VeryLongLinesKeepTheFastWrap) {
  auto form = ShownForm();
  TMemo* memo = Memo1(*form);
  const QString longLine(TMemo::kWrapAnywhereMax + 1, QLatin1Char('7'));
  const QString edge(TMemo::kWrapAnywhereMax, QLatin1Char('7'));
  struct Row {
    const char* name;
    std::function<void()> step;
    QString want;  // the area's text
  };
  const Row rows[] = {
      {"set a long line", [&] { memo->setPlainText(longLine); }, longLine},
      {"one character less", [&] { memo->setPlainText(edge); }, edge},
      {"typed to the limit and past it",
       [&] {
         memo->setFocus();
         memo->moveCursor(QTextCursor::End);
         QTest::keyClick(memo, Qt::Key_8);
       },
       edge + QLatin1Char('8')},
      {"back under the limit", [&] { QTest::keyClick(memo, Qt::Key_Backspace); }, edge},
      {"pasted into a short line",
       [&] {
         memo->setPlainText(QStringLiteral("1 2\n3 4"));
         memo->moveCursor(QTextCursor::End);
         memo->InsertPlainText(longLine);
       },
       QStringLiteral("1 2\n3 4") + longLine},
      {"short lines after the long one", [&] { memo->InsertPlainText(QStringLiteral("\n5 6")); },
       QStringLiteral("1 2\n3 4") + longLine + QStringLiteral("\n5 6")},
      {"long line deleted",
       [&] {
         // From the start of the second line to the end of its last segment.
         const QTextBlock last = memo->document()->lastBlock().previous();
         SelectAndDelete(memo, 4, last.position() + last.length() - 1);
       },
       QStringLiteral("1 2\n\n5 6")},
      {"a range from the first line into the last deleted",
       [&] {
         memo->setPlainText(QStringLiteral("1 2\n") + longLine + QStringLiteral("\n3 4"));
         const int end = memo->document()->characterCount() - 1;
         SelectAndDelete(memo, 1, end - 1);
       },
       QStringLiteral("14")},
      {"two segments joined by deleting their ends",
       [&] {
         memo->setPlainText(longLine + longLine);
         const QTextBlock second = memo->document()->findBlockByNumber(1);
         ASSERT_TRUE(IsContinuation(second));
         SelectAndDelete(memo, second.position() - 2, second.position() + 1);
       },
       QString(2 * longLine.size() - 2, QLatin1Char('7'))},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    r.step();
    EXPECT_EQ(memo->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    for (QTextBlock b = memo->document()->begin(); b.isValid(); b = b.next())
      EXPECT_LE(b.length() - 1, kSegmentMax) << "block " << b.blockNumber();
    EXPECT_TRUE(memo->toPlainText() == r.want) << memo->toPlainText().size() << " characters";
  }
}

TEST(WindowKeys, ControlQClosesTheWindow) {
  auto form = ShownForm();
  for (QWidget* focus :
       {static_cast<QWidget*>(Memo1(*form)), static_cast<QWidget*>(CalcBtn(*form))}) {
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    focus->setFocus();
    QTest::keyClick(focus, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(form->isVisible());
  }
}

}  // namespace
}  // namespace fit
