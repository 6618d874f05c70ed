// Editing the data area as a user does: pastes through the clipboard, the context menu and
// a drop (dropped files included), undo around pastes and exits, and the exit's leaving
// alone the lines it would only rewrite with their own text.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QUrl>

#include "support/window_support.h"

namespace fit {
namespace {

using testing::Lines;
using testing::Recorder;
using testing::ShownForm;

// The data area holds `text` with an empty undo history and the focus; the cursor at the
// end of the text.
void Ready(TForm1& form, const QString& text) {
  Memo1(form)->setPlainText(text);
  Memo1(form)->moveCursor(QTextCursor::End);
  Memo1(form)->setFocus(Qt::MouseFocusReason);
  ASSERT_EQ(QApplication::focusWidget(), Memo1(form));
}

// A real exit: the focus goes from the data area to the button by Tab.
void TabOut(TForm1& form) {
  Memo1(form)->setFocus(Qt::MouseFocusReason);
  testing::LeaveDataArea(form);
}

void CtrlKey(QWidget* w, Qt::Key key) {
  QTest::keyClick(w, key, Qt::ControlModifier);
}

// What one exit gave: the area's lines, the notices in order, the points.
struct ExitResult {
  QString Lines;
  std::vector<std::string> Log;
  TRealPointArray Points;
  bool operator==(const ExitResult&) const = default;
};

// `recorder` is the window's; it keeps only this exit's notices.
ExitResult ExitOnce(TForm1& form, Recorder& recorder) {
  recorder.Log.clear();
  TabOut(form);
  return {Lines(form), recorder.Log, form.Points()};
}

// After one exit every accepted line is in normal form, so a second exit without edits
// changes no line: the same lines, notices and points, and (without bad X, which every
// exit marks again) not even the undo history. That the skip changes no result is the
// area rule's own test (DataArea.SkippingUnchangedLinesChangesNoResult).
TEST(DataAreaEdit, SkippingUnchangedLinesChangesNoResult) {
  struct Row {
    const char* name;
    const char* text;
    bool settles;  // no bad X, which every exit marks again
  };
  const Row rows[] = {
      {"already normal", "   1.0,   2.1\n   2.0,   3.9\n  -3.0, 100.0\n1234.0,   5.0", true},
      {"mixed", "   1.0,   2.0\n1.25 3\n   4.0,   5.0\n6 7 8\n   1.0,  2.0\n 1.0,   2.0", true},
      {"bad lines", "x 1\n   1.0,   2.0\n1 y\nErr. x 1\n   3.0,   4.0\n7\n1 , 2", false},
      {"blank lines", "\n   \n   1.0,   2.0\n\t\n\n5 6\n", true},
      {"untrimmed normal form", "   1.0,   2.0 \n\t   3.0,   4.0", true},
      {"beyond ASCII", "   1.0,   2.0\xc2\xa0\n\xc3\xa9 1\n   1.0,   2.0", false},
      {"beyond ASCII after Y", "   1.0,   2.0\xc3\xa9\n   1.0,   2.0", true},
  };
  Recorder recorder;
  auto form = ShownForm(recorder.Messages());
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Ready(*form, QString::fromUtf8(row.text));
    const ExitResult first = ExitOnce(*form, recorder);
    const int revision = Memo1(*form)->document()->revision();
    const ExitResult second = ExitOnce(*form, recorder);
    if (row.settles) {
      EXPECT_EQ(second, first);
      EXPECT_EQ(Memo1(*form)->document()->revision(), revision);
    } else {
      EXPECT_EQ(second.Points, first.Points);
    }
  }
  Ready(*form, QString::fromUtf8(rows[0].text));
  const int revision = Memo1(*form)->document()->revision();
  TabOut(*form);
  EXPECT_EQ(Memo1(*form)->document()->revision(), revision) << "an area in normal form";
}

// In a decimal-comma locale the normal form joins X and Y by a blank: the skip compares
// with that form, not with the point-and-comma one.
TEST(DataAreaEdit, SkippingUnchangedLinesUnderADecimalComma) {
  Recorder recorder;
  auto form = ShownForm(recorder.Messages(), {",", "."});
  Ready(*form, "1 2,1\n   1,0    2,1\n   1.0,   2.1\n1.234,5 -100");
  const ExitResult first = ExitOnce(*form, recorder);
  const int revision = Memo1(*form)->document()->revision();
  EXPECT_EQ(ExitOnce(*form, recorder), first);
  EXPECT_EQ(Memo1(*form)->document()->revision(), revision);
  EXPECT_EQ(first.Lines.toStdString(),
            "   1,0    2,1\n   1,0    2,1\n  10,0   21,0\n1234,5 -100,0");
}

// Each way in for a paste, from a clipboard that also offers rich text: the plain text
// goes in at the cursor (replacing the selection), with no formatting, and one Ctrl+Z
// gives the area back exactly.
TEST(DataAreaEdit, PasteInsertsPlainTextAsOneUndoStep) {
  const QString before = "   1.0,   2.1\n   2.0,   3.9";
  const QString pasted = "5 6\r\n7 8\n\n9 10\r11 12";
  const QString after = "   1.0,   2.1\n   2.0,   5 6\n7 8\n\n9 10\n11 12";
  struct Way {
    const char* name;
    std::function<void(TMemo*)> paste;
  };
  const Way ways[] = {
      {"Ctrl+V", [](TMemo* m) { CtrlKey(m, Qt::Key_V); }},
      {"context menu",
       [](TMemo* m) {
         std::unique_ptr<QMenu> menu(m->createStandardContextMenu());
         QAction* paste = nullptr;
         for (QAction* a : menu->actions())
           if (a->text().remove('&').startsWith("Paste")) paste = a;
         ASSERT_NE(paste, nullptr);
         ASSERT_TRUE(paste->isEnabled());
         paste->trigger();
       }},
      {"paste()", [](TMemo* m) { m->paste(); }},
  };
  auto form = ShownForm();
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    auto* data = new QMimeData;
    data->setText(pasted);
    data->setHtml("<b>5 6</b>");
    QApplication::clipboard()->setMimeData(data);
    Ready(*form, before);
    // The selection "3.9" on line 2 is replaced.
    QTextCursor cursor = Memo1(*form)->textCursor();
    cursor.setPosition(before.indexOf("3.9"));
    cursor.setPosition(before.indexOf("3.9") + 3, QTextCursor::KeepAnchor);
    Memo1(*form)->setTextCursor(cursor);
    way.paste(Memo1(*form));
    EXPECT_EQ(Lines(*form), after);
    for (QTextBlock b = Memo1(*form)->document()->begin(); b.isValid(); b = b.next())
      for (auto f = b.begin(); !f.atEnd(); ++f)
        EXPECT_FALSE(f.fragment().charFormat().font().bold()) << "no rich text";
    EXPECT_EQ(Memo1(*form)->textCursor().position(), after.size()) << "the cursor after the paste";
    CtrlKey(Memo1(*form), Qt::Key_Z);
    EXPECT_EQ(Lines(*form), before);
    EXPECT_FALSE(Memo1(*form)->document()->isUndoAvailable());
  }
}

// A drop from another program on the data area at `at`, and what it starts once it is over.
void Drop(TMemo* memo, QMimeData* data, QPoint at) {
  ASSERT_TRUE(testing::DropOn(memo, data, at)) << "the area takes the drag";
  QApplication::processEvents();  // a report of the drop comes once it is over
}

// The point at the start of line `line` of the data area.
QPoint LineStart(TMemo* memo, int line) {
  const QTextBlock block = memo->document()->findBlockByNumber(line);
  QTextCursor cursor(block);
  return memo->cursorRect(cursor).center();
}

// A dropped text goes in at the drop point as one undo step; so do the points of dropped
// local files, read as data files (a header and a comment left out, a bad line told of in
// one notice). A file that cannot be read, or holds a zero byte, inserts nothing (of any
// file of the drop) and gives the error report naming it.
TEST(DataAreaEdit, DropInsertsTextAndFilesAtTheDropPoint) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const auto write = [&](const char* name, const QByteArray& bytes) {
    QFile f(dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return f.fileName();
  };
  const QString points = write("points.txt", "7 8\n9 10\n");
  const QString noEnd = write("no_end.txt", "11 12");
  const QString csv = write("lab.csv", "x,y\n# run 2\n0.5,0.071\nx,1\n1.25,1e-3\n");
  const QString binary = write("binary.dat", QByteArray("1 2\n\0\x01", 6));
  const QString missing = dir.filePath("missing.txt");
  struct Row {
    const char* name;
    QString text;       // a plain text dropped, or
    QStringList files;  // files
    QString lines;      // the area afterwards
    std::vector<std::string> log;
  };
  const QString before = "   1.0,   2.1\n   2.0,   3.9";
  const std::string cannot = "R:Cannot read ";
  const Row rows[] = {
      {"text", "5 6\n", {}, "   1.0,   2.1\n5 6\n   2.0,   3.9", {}},
      {"a file", {}, {points}, "   1.0,   2.1\n7 8\n9 10\n   2.0,   3.9", {}},
      {"two files", {}, {noEnd, points}, "   1.0,   2.1\n11 12\n7 8\n9 10\n   2.0,   3.9", {}},
      {"a csv file",
       {},
       {csv},
       "   1.0,   2.1\n0.5 0.071\n1.25 0.001\n   2.0,   3.9",
       {"N:1 line of lab.csv gave no point and is left out:\nline 4: 'x' is not a number"}},
      {"a binary file",
       {},
       {points, binary},
       before,
       {cannot + binary.toStdString() + ": not a text file."}},
      {"a missing file",
       {},
       {missing},
       before,
       {cannot + missing.toStdString() + ": No such file or directory."}},
      {"a directory",
       {},
       {dir.path()},
       before,
       {cannot + dir.path().toStdString() + ": Is a directory."}},
  };
  Recorder recorder;
  auto form = ShownForm(recorder.Messages());
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Ready(*form, before);
    recorder.Log.clear();  // only what the drop tells
    QMimeData data;
    if (row.files.isEmpty()) {
      data.setText(row.text);
    } else {
      QList<QUrl> urls;
      for (const QString& f : row.files) urls << QUrl::fromLocalFile(f);
      data.setUrls(urls);
      data.setText(row.files.join('\n'));  // a file manager offers the paths as text too
    }
    Drop(Memo1(*form), &data, LineStart(Memo1(*form), 1));
    EXPECT_EQ(Lines(*form), row.lines);
    EXPECT_EQ(recorder.Log, row.log);
    if (row.lines != before) {
      Memo1(*form)->undo();
      EXPECT_EQ(Lines(*form), before) << "one undo step";
    }
  }
}

// The exits' rewrites keep one undo level: the user's typing and pastes are undoable up to
// the exit; after it one Ctrl+Z gives back the area as the user left it, and nothing
// more. Exits without edits leave the history as it is, however many.
TEST(DataAreaEdit, ExitsKeepOneUndoLevel) {
  Recorder recorder;
  auto form = ShownForm(recorder.Messages());
  Ready(*form, "");
  QStringList many;
  for (int i = 0; i < 300; ++i) many << QString("%1.5 %2").arg(i).arg(i % 7 ? "3" : "y");
  QApplication::clipboard()->setText(many.join('\n'));
  CtrlKey(Memo1(*form), Qt::Key_V);
  QTest::keyClicks(Memo1(*form), "9");
  const QString typed = Lines(*form);
  CtrlKey(Memo1(*form), Qt::Key_Z);
  EXPECT_EQ(Lines(*form), many.join('\n')) << "typing undone before the exit";
  CtrlKey(Memo1(*form), Qt::Key_Z);
  EXPECT_EQ(Lines(*form), "") << "and the paste";
  Memo1(*form)->redo();
  Memo1(*form)->redo();
  ASSERT_EQ(Lines(*form), typed);

  TabOut(*form);
  ASSERT_EQ(recorder.Log.size(), 43u) << "one notice per bad Y";
  ASSERT_NE(Lines(*form), typed);
  const QString rewritten = Lines(*form);
  const int steps = Memo1(*form)->document()->availableUndoSteps();
  for (int i = 0; i < 10; ++i) TabOut(*form);
  EXPECT_EQ(Memo1(*form)->document()->availableUndoSteps(), steps);
  EXPECT_EQ(Lines(*form), rewritten);

  Memo1(*form)->setFocus(Qt::MouseFocusReason);
  CtrlKey(Memo1(*form), Qt::Key_Z);
  EXPECT_EQ(Lines(*form), typed) << "the exit's rewrite, flushed at each notice, is one step";
  EXPECT_FALSE(Memo1(*form)->document()->isUndoAvailable()) << "and the only one";

  // Typing after an exit is undoable again until the next exit that rewrites it.
  Ready(*form, "   1.0,   2.0");
  TabOut(*form);
  EXPECT_FALSE(Memo1(*form)->document()->isUndoAvailable()) << "a normal-form area is left alone";
  Memo1(*form)->setFocus(Qt::MouseFocusReason);
  Memo1(*form)->moveCursor(QTextCursor::End);
  QTest::keyClicks(Memo1(*form), "0");
  ASSERT_EQ(Lines(*form), "   1.0,   2.00");
  TabOut(*form);
  EXPECT_EQ(Lines(*form), "   1.0,   2.0");
  Memo1(*form)->undo();
  EXPECT_EQ(Lines(*form), "   1.0,   2.00");
  EXPECT_FALSE(Memo1(*form)->document()->isUndoAvailable());
}

// Start-up writes the built-in lines as the program's own text: nothing to undo.
TEST(DataAreaEdit, StartUpLeavesNothingToUndo) {
  auto form = ShownForm();
  EXPECT_FALSE(Memo1(*form)->document()->isUndoAvailable());
}

}  // namespace
}  // namespace fit
