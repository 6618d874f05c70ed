// Files with more than two columns through the import dialog (the real modal dialog, driven
// by keys), files and spreadsheet cells placed on lines of their own, and the paste of
// spreadsheet cells read as a file's lines are.
#include "ui/import_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QUrl>
#include <functional>
#include <string>
#include <vector>

#include "base/extended.h"
#include "core/point_order.h"
#include "datafile/data_file.h"
#include "support/window_support.h"
#include "ui/controls.h"
#include "ui/file_load.h"

namespace fit {
namespace {

using testing::DropOn;
using testing::Lines;
using testing::Poller;
using testing::Recorder;
using testing::ShownForm;

// R's write.csv(cars)'s first lines, as R writes them.
const char* const kCarsCsv =
    "\"\",\"speed\",\"dist\"\n\"1\",4,2\n\"2\",4,10\n\"3\",7,4\n\"4\",7,22\n";

// A list as one text, for comparisons whose failures show the texts.
std::string Joined(const QStringList& items) {
  return items.join(QStringLiteral(" | ")).toStdString();
}

std::string Items(const QComboBox* box) {
  QStringList items;
  for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
  return Joined(items);
}

class ImportDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  std::string Write(const char* name, const std::string& bytes) {
    return testing::WriteIn(dir_, name, bytes);
  }

  // Runs `steps` on the import dialog once it shows and is active (inside its own event
  // loop); Opened() tells whether one did.
  class OnDialog {
   public:
    explicit OnDialog(std::function<void(ImportDialog&)> steps)
        : poller_([this, steps = std::move(steps)] {
            auto* dialog = dynamic_cast<ImportDialog*>(QApplication::activeModalWidget());
            // Its mnemonics are shortcuts of the active window only.
            if (!dialog || !dialog->isVisible() || !dialog->isActiveWindow()) return false;
            opened_ = true;
            steps(*dialog);
            if (dialog->isVisible()) dialog->reject();  // a step that failed leaves it open
            return true;
          }) {}
    bool Opened() const { return opened_; }

   private:
    bool opened_ = false;
    Poller poller_;
  };

  QTemporaryDir dir_;
};

// A key to the widget with the dialog's focus.
void Key(ImportDialog& dialog, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
  QWidget* to = dialog.focusWidget() ? dialog.focusWidget() : &dialog;
  QTest::keyClick(to, key, modifiers);
}

// What the dialog lists and offers for the first lines of the files people have.
TEST(ImportColumns, NamesAndTheReadersOwnChoice) {
  struct Row {
    const char* Name;
    std::string Head;
    char Delimiter;  // 0: detected
    QStringList Names;
    ImportChoice Offered;
  };
  const Row rows[] = {
      {"R write.csv: an empty first name over row names",
       kCarsCsv,
       0,
       {"(row names)", "speed", "dist"},
       {2, 3, ',', false}},
      {"R write.table: a header one field shorter",
       "\"speed\" \"dist\"\n\"1\" 4 2\n\"2\" 4 10\n",
       0,
       {"(row names)", "speed", "dist"},
       {2, 3, ' ', false}},
      {"pandas to_csv with its index",
       ",Ozone,Temp\n0,41.0,67\n1,,72\n",
       0,
       {"(row names)", "Ozone", "Temp"},
       {2, 3, ',', false}},
      {"R write.csv2: semicolons and the decimal comma",
       "\"\";\"Girth\";\"Height\";\"Volume\"\n\"1\";8,3;70;10,3\n\"2\";8,6;65;10,3\n",
       0,
       {"(row names)", "Girth", "Height", "Volume"},
       {2, 3, ';', true}},
      {"names with blanks, TAB-separated",
       "Time (s)\tSignal (V)\tT\n0\t1,5\t20\n1\t2,5\t21\n",
       0,
       {"Time (s)", "Signal (V)", "T"},
       {1, 2, '\t', true}},
      {"no header: columns by number",
       "1|2|3\n4|5|6\n",
       0,
       {"column 1", "column 2", "column 3"},
       {1, 2, '|', false}},
      {"repeated names by number",
       "a,b,a\n1,2,3\n",
       0,
       {"column 1", "b", "column 3"},
       {1, 2, ',', false}},
      {"blank-aligned columns with a comment",
       "# run 4\n   t      x      y\n 0.0    1.5    2.5\n",
       0,
       {"t", "x", "y"},
       {1, 2, ' ', false}},
      {"the delimiter given: one field a line",
       "a;b;c\n1;2;3\n",
       ',',
       {"a;b;c"},
       {1, 2, ',', false}},
      {"two columns", "x,y\n1,2\n", 0, {"x", "y"}, {1, 2, ',', false}},
      {"a long name cut",
       "t," + std::string(59, 'n') + "," + std::string(61, 'm') + "\n1,2,3\n",
       0,
       {"t", QString(59, 'n'), QString(59, 'm') + QChar(0x2026)},
       {1, 2, ',', false}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    const ImportColumns found = FindImportColumns(row.Head, true, row.Delimiter);
    EXPECT_EQ(Joined(QStringList(found.Names.begin(), found.Names.end())), Joined(row.Names));
    EXPECT_EQ(found.RowNames, row.Names.value(0) == QStringLiteral("(row names)"));
    EXPECT_EQ(found.Detected, row.Offered);
    if (row.Delimiter == 0) {
      EXPECT_EQ(NeedsImportDialog(row.Head, true), row.Names.size() > 2);
    }
  }
  // UTF-16 with its mark, as a spreadsheet's "Unicode text" export.
  std::string utf16 = "\xFF\xFE";
  for (const char c : std::string_view("a\tb\tc\n1\t2,5\t3\n")) utf16 += {c, '\0'};
  const ImportColumns unicode = FindImportColumns(utf16, true);
  EXPECT_EQ(Joined(QStringList(unicode.Names.begin(), unicode.Names.end())), "a | b | c");
  EXPECT_EQ(unicode.Detected, (ImportChoice{1, 2, '\t', true}));
  // The start of a longer file: its last line may be cut and is not looked at.
  EXPECT_EQ(FindImportColumns("a,b,c\n1,2,3\n4,5", false).Names.size(), 3u);
  EXPECT_EQ(FindImportColumns("a,b,c\n1,2,3\n4,5", false).Preview,
            QStringLiteral("a,b,c\n1,2,3\n"));
}

// R's default write.csv file, opened with Ctrl+O's path: the dialog offers speed and dist
// over the row names; Enter takes them. Every point of the file goes in.
TEST_F(ImportDialogTest, EnterTakesTheOfferedColumns) {
  const std::string path = Write("cars.csv", kCarsCsv);
  Recorder recorder;
  auto form = ShownForm(recorder.Messages());
  std::string xItems, yItems;
  QString title, preview, focused;
  OnDialog on([&](ImportDialog& dialog) {
    title = dialog.windowTitle();
    preview = dialog.Preview()->toPlainText();
    xItems = Items(dialog.XColumn());
    yItems = Items(dialog.YColumn());
    focused = dialog.focusWidget() ? dialog.focusWidget()->accessibleName() : QString();
    EXPECT_EQ(dialog.XColumn()->currentText(), "speed");
    EXPECT_EQ(dialog.YColumn()->currentText(), "dist");
    EXPECT_EQ(dialog.Delimiter()->currentText(), "Comma ( , )");
    EXPECT_EQ(dialog.DecimalMark()->currentText(), "Point ( . )");
    Key(dialog, Qt::Key_Return);
  });
  form->OpenDataFile(path);
  ASSERT_TRUE(on.Opened());
  EXPECT_EQ(title, "Import cars.csv");
  EXPECT_EQ(preview + QLatin1Char('\n'), QString::fromLatin1(kCarsCsv));
  EXPECT_EQ(xItems, Joined({"(row names)", "speed", "dist"}));
  EXPECT_EQ(yItems, xItems);
  EXPECT_EQ(focused, "X column") << "the focus starts on X";
  EXPECT_EQ(Lines(*form), "4 2\n4 10\n7 4\n7 22\n");
  EXPECT_TRUE(recorder.Log.empty());
  EXPECT_EQ(form->Points().size(), 4u);
}

// The exports of R, pandas, Python's csv module and LibreOffice (tests/data/exports) open
// in the window as the batch mode reads them: a file of more than two columns through the
// dialog, whose Enter takes what the reader takes on its own, so Points are the reader's.
TEST_F(ImportDialogTest, ExportsOpenAsTheBatchModeReadsThem) {
  struct Row {
    const char* File;
    bool Asks;
  } const rows[] = {
      {"csv_cars_names_with_blanks_and_notes.csv", true},
      {"csv_cars_quote_all_crlf.csv", false},
      {"csv_cars_utf16.txt", false},
      {"lo_airquality_comma.csv", true},
      {"lo_airquality_german.csv", true},
      {"lo_airquality_semicolon_point.csv", true},
      {"lo_airquality_unicode_text.txt", true},
      {"pandas_airquality_index.csv", true},
      {"pandas_airquality_na_rep.csv", true},
      {"pandas_airquality_no_index.csv", true},
      {"pandas_mtcars_semicolon_decimal_comma.csv", true},
      {"pandas_mtcars_tab.tsv", true},
      {"r_airquality_bar.txt", true},
      {"r_airquality_na.csv", true},
      {"r_airquality_na_empty.csv", true},
      {"r_cars_cr.csv", false},
      {"r_cars_no_quotes.txt", false},
      {"r_cars_write_csv.csv", true},
      {"r_cars_write_csv_crlf.csv", true},
      {"r_mtcars_col_names_na.csv", true},
      {"r_mtcars_write_table.txt", true},
      {"r_trees_tab_dec_comma.tsv", true},
      {"r_trees_write_csv2.csv", true},
  };
  Recorder recorder;
  auto form = ShownForm(recorder.Messages());
  for (const Row& row : rows) {
    SCOPED_TRACE(row.File);
    const std::string path = std::string(FIT_TEST_DATA) + "/exports/" + row.File;
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    DataFileResult batch = ReadDataFile(std::string_view(bytes.constData(), bytes.size()), {});
    ASSERT_TRUE(batch.Fatal.empty()) << batch.Fatal;
    SortPointsByX(batch.Points);
    recorder.Log.clear();  // only what this file's load tells
    OnDialog on([&](ImportDialog& dialog) { Key(dialog, Qt::Key_Return); });
    form->OpenDataFile(path);
    EXPECT_EQ(on.Opened(), row.Asks);
    ASSERT_EQ(form->Points().size(), batch.Points.size());
    for (std::size_t i = 0; i < batch.Points.size(); ++i) {
      EXPECT_EQ(ExtendedBits::Of(form->Points()[i].X), ExtendedBits::Of(batch.Points[i].X)) << i;
      EXPECT_EQ(ExtendedBits::Of(form->Points()[i].Y), ExtendedBits::Of(batch.Points[i].Y)) << i;
    }
    EXPECT_EQ(recorder.Log.empty(), batch.LinesRejected == 0);
  }
}

// The columns chosen by keys: Down on X, Alt+Y then Down twice on Y; OK reads those. Esc
// cancels: the area, its history and Points stay, with no notice.
TEST_F(ImportDialogTest, KeysChooseTheColumnsAndEscCancels) {
  const std::string path = Write("run.csv", "t,x,y\n0,1,2\n1,3,5\n2,5,9\n");
  Recorder recorder;
  auto form = ShownForm(recorder.Messages());
  const QString before = Lines(*form);
  OnDialog cancel([&](ImportDialog& dialog) { Key(dialog, Qt::Key_Escape); });
  form->OpenDataFile(path);
  ASSERT_TRUE(cancel.Opened());
  EXPECT_EQ(Lines(*form), before);
  EXPECT_EQ(form->Points().size(), 5u);
  EXPECT_FALSE(Memo1(*form)->document()->isUndoAvailable());

  OnDialog choose([&](ImportDialog& dialog) {
    EXPECT_EQ(dialog.XColumn()->currentText(), "t");
    Key(dialog, Qt::Key_Down);  // X: x
    Key(dialog, Qt::Key_Y, Qt::AltModifier);
    EXPECT_EQ(dialog.focusWidget(), dialog.YColumn()) << "Alt+Y: the label's buddy";
    Key(dialog, Qt::Key_Down);  // Y: x
    Key(dialog, Qt::Key_Down);  // Y: y
    const ImportChoice choice = dialog.Choice();
    EXPECT_EQ(choice.XColumn, 2u);
    EXPECT_EQ(choice.YColumn, 3u);
    Key(dialog, Qt::Key_Return);
  });
  form->OpenDataFile(path);
  ASSERT_TRUE(choose.Opened());
  EXPECT_EQ(Lines(*form), "1 2\n3 5\n5 9\n");
  EXPECT_TRUE(recorder.Log.empty());
}

// The last choice is offered first for the next file with the same header, not for
// another header.
TEST_F(ImportDialogTest, TheLastChoiceIsOfferedForTheSameHeader) {
  const std::string first = Write("a.csv", "t,x,y\n0,1,2\n");
  const std::string same = Write("b.csv", "t,x,y\n5,6,7\n8,9,10\n");
  const std::string other = Write("c.csv", "t,x,z\n5,6,7\n");
  auto form = ShownForm();
  OnDialog choose([&](ImportDialog& dialog) {
    dialog.XColumn()->setCurrentIndex(2);  // y
    dialog.YColumn()->setCurrentIndex(0);  // t
    Key(dialog, Qt::Key_Return);
  });
  form->OpenDataFile(first);
  ASSERT_TRUE(choose.Opened());
  ASSERT_EQ(Lines(*form), "2 0\n");
  struct Row {
    const char* Name;
    std::string Path;
    QString X, Y, Lines;
  } const rows[] = {
      {"the same header", same, "y", "t", "7 5\n10 8\n"},
      {"another header", other, "t", "x", "5 6\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    QString x, y;
    OnDialog offered([&](ImportDialog& dialog) {
      x = dialog.XColumn()->currentText();
      y = dialog.YColumn()->currentText();
      Key(dialog, Qt::Key_Return);
    });
    form->OpenDataFile(row.Path);
    ASSERT_TRUE(offered.Opened());
    EXPECT_EQ(x, row.X);
    EXPECT_EQ(y, row.Y);
    EXPECT_EQ(Lines(*form), row.Lines);
  }
}

// Keyboard and screen reader: each control has a label whose buddy it is and an accessible
// name; Tab goes through them in the order they are shown, then OK and Cancel.
TEST_F(ImportDialogTest, LabelsNamesAndTabOrder) {
  ImportDialog dialog(nullptr, QStringLiteral("cars.csv"), kCarsCsv, true,
                      FindImportColumns(kCarsCsv, true).Detected);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  QStringList buddies;
  for (const QLabel* label : dialog.findChildren<QLabel*>())
    if (label->buddy())
      buddies << label->text() + QStringLiteral(" -> ") + label->buddy()->accessibleName();
  EXPECT_EQ(Joined(buddies),
            Joined({"&Preview of the first lines: -> Preview of the first lines",
                    "&X column: -> X column", "&Y column: -> Y column", "&Delimiter: -> Delimiter",
                    "Decimal &mark: -> Decimal mark"}));
  for (QWidget* w :
       {static_cast<QWidget*>(dialog.Preview()), static_cast<QWidget*>(dialog.XColumn()),
        static_cast<QWidget*>(dialog.YColumn()), static_cast<QWidget*>(dialog.Delimiter()),
        static_cast<QWidget*>(dialog.DecimalMark())})
    EXPECT_FALSE(w->accessibleDescription().isEmpty()) << w->accessibleName().toStdString();

  dialog.Preview()->setFocus();
  QStringList order;
  for (int i = 0; i < 7; ++i) {
    QWidget* at = dialog.focusWidget();
    ASSERT_NE(at, nullptr);
    const auto* button = qobject_cast<QPushButton*>(at);
    order << (button ? button->text() : at->accessibleName());
    QTest::keyClick(at, Qt::Key_Tab);
  }
  EXPECT_EQ(Joined(order), Joined({"Preview of the first lines", "X column", "Y column",
                                   "Delimiter", "Decimal mark", "OK", "Cancel"}));
  EXPECT_EQ(dialog.focusWidget(), dialog.Preview()) << "and round again";
}

// Another delimiter splits the header again and takes the decimal mark that goes with it.
TEST_F(ImportDialogTest, AnotherDelimiterSplitsTheHeaderAgain) {
  const std::string head = "x;y,z;w\n1;2,5;3\n";
  ImportDialog dialog(nullptr, QStringLiteral("d.csv"), head, true,
                      FindImportColumns(head, true).Detected);
  EXPECT_EQ(Items(dialog.XColumn()), Joined({"x", "y,z", "w"}));
  EXPECT_EQ(dialog.DecimalMark()->currentText(), "Comma ( , )");
  dialog.Delimiter()->setCurrentIndex(dialog.Delimiter()->findText("Comma ( , )"));
  EXPECT_EQ(Items(dialog.XColumn()), Joined({"x;y", "z;w"}));
  EXPECT_EQ(dialog.DecimalMark()->currentText(), "Point ( . )");
  EXPECT_EQ(dialog.Choice(), (ImportChoice{1, 2, ',', false}));
}

// Where a file's points go at the cursor: on lines of their own, the rest of the line after
// them, in one undo step.
TEST_F(ImportDialogTest, FilePointsGoInOnLinesOfTheirOwn) {
  const std::string path = Write("p.txt", "5 6\n7 8\n");
  const std::string none = Write("none.txt", "# nothing\n");
  struct Row {
    const char* Name;
    QString Before;
    int Anchor, Position;  // the selection, offsets in Before
    std::string Path;
    QString After;
  } const rows[] = {
      {"inside a line", "1 2 3 4", 3, 3, path, "1 2\n5 6\n7 8\n 3 4"},
      {"at a line's end, lines after it", "1 2\n3 4", 3, 3, path, "1 2\n5 6\n7 8\n3 4"},
      {"at a line's start", "1 2\n3 4", 4, 4, path, "1 2\n5 6\n7 8\n3 4"},
      {"at the end", "1 2", 3, 3, path, "1 2\n5 6\n7 8"},
      {"after a last line break", "1 2\n", 4, 4, path, "1 2\n5 6\n7 8"},
      {"an empty area", "", 0, 0, path, "5 6\n7 8"},
      {"over a selection inside a line", "1 2 x 3 4", 4, 5, path, "1 2 \n5 6\n7 8\n 3 4"},
      {"over whole lines", "1 2\n3 4\n9 9", 4, 8, path, "1 2\n5 6\n7 8\n9 9"},
      {"no points: the selection goes", "1 2 x 3 4", 4, 5, none, "1 2  3 4"},
  };
  auto form = ShownForm();
  TMemo* memo = Memo1(*form);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    memo->setPlainText(row.Before);
    QTextCursor cursor = memo->textCursor();
    cursor.setPosition(row.Anchor);
    cursor.setPosition(row.Position, QTextCursor::KeepAnchor);
    memo->setTextCursor(cursor);
    ASSERT_EQ(LoadFilesIntoMemo(memo, {row.Path}, LoadPlace::AtCursor).Result,
              FileLoad::Outcome::Loaded);
    EXPECT_EQ(memo->toPlainText(), row.After);
    memo->undo();
    EXPECT_EQ(memo->toPlainText(), row.Before) << "one undo step";
  }
}

// A dropped file of three columns: the drop ends first, then the dialog asks, and the
// points go in where the file was dropped, on lines of their own; Cancel drops every file
// of the drop.
TEST_F(ImportDialogTest, ADroppedFileAsksOnceTheDropIsOver) {
  const std::string path = Write("cars.csv", kCarsCsv);
  auto form = ShownForm();
  TMemo* memo = Memo1(*form);
  memo->setPlainText(QStringLiteral("   1.0,   2.1\n   2.0,   3.9"));
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
  // The end of the first line.
  QTextCursor end(memo->document()->firstBlock());
  end.movePosition(QTextCursor::EndOfBlock);
  const QPoint at = memo->cursorRect(end).center() + QPoint(2, 0);
  OnDialog on([&](ImportDialog& dialog) { Key(dialog, Qt::Key_Return); });
  DropOn(memo, &data, at);
  EXPECT_FALSE(on.Opened()) << "not inside the drop";
  EXPECT_TRUE(QTest::qWaitFor([&] { return on.Opened(); }));
  EXPECT_EQ(Lines(*form), "   1.0,   2.1\n4 2\n4 10\n7 4\n7 22\n   2.0,   3.9");

  // Two files, the second of three columns: Esc in its dialog drops both.
  const QString before = Lines(*form);
  const std::string two = Write("two.txt", "5 6\n");
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(two)),
                QUrl::fromLocalFile(QString::fromStdString(path))});
  OnDialog cancel([&](ImportDialog& dialog) { Key(dialog, Qt::Key_Escape); });
  DropOn(memo, &data, at);
  EXPECT_TRUE(QTest::qWaitFor([&] { return cancel.Opened(); }));
  QApplication::processEvents();
  EXPECT_EQ(Lines(*form), before);
}

// Cells copied from a spreadsheet (a TAB between the fields of every line) are read as a
// file's lines are: the header left out, the comma of a TAB file the decimal mark, bad rows
// told of in one notice, all of it one undo step on lines of its own. Text of any other
// form keeps the data area's rules.
TEST_F(ImportDialogTest, SpreadsheetCellsPasteAsAFilesLines) {
  EXPECT_TRUE(IsSpreadsheetText("x\ty\n1\t2\n\n3\t4\n"));
  EXPECT_TRUE(IsSpreadsheetText("1\t2\r\n  \r\n3\t4"));
  EXPECT_FALSE(IsSpreadsheetText("1\t2\n3 4"));
  EXPECT_FALSE(IsSpreadsheetText("1 2\n3 4"));
  EXPECT_FALSE(IsSpreadsheetText(" \n\t\n"));
  EXPECT_FALSE(IsSpreadsheetText(""));

  struct Row {
    const char* Name;
    QString Clipboard;
    QString Lines;
    std::vector<std::string> Log;
  } const rows[] = {
      {"cells with a header", "x\ty\n0,5\t1,25\n2\t3\n", "   1.0,   2.1\n0.5 1.25\n2 3", {}},
      {"a bad row",
       "1\t2\nfoo\t3\n4\t5",
       "   1.0,   2.1\n1 2\n4 5",
       {"N:1 line of the pasted text gave no point and is left out:\n"
        "line 2: 'foo' is not a number"}},
      {"a line without a TAB: typed text", "1\t2\n3 4", "   1.0,   2.11\t2\n3 4", {}},
  };
  Recorder recorder;
  auto form = ShownForm(recorder.Messages());
  TMemo* memo = Memo1(*form);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    memo->setPlainText(QStringLiteral("   1.0,   2.1"));
    memo->moveCursor(QTextCursor::End);
    memo->setFocus();
    recorder.Log.clear();  // only what this paste tells
    QApplication::clipboard()->setText(row.Clipboard);
    QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
    QApplication::processEvents();  // the notice comes after the paste
    EXPECT_EQ(Lines(*form), row.Lines);
    EXPECT_EQ(recorder.Log, row.Log);
    memo->undo();
    EXPECT_EQ(Lines(*form), "   1.0,   2.1") << "one undo step";
  }

  // Three columns of cells: the dialog asks first.
  memo->setPlainText(QString());
  QApplication::clipboard()->setText(QStringLiteral("t\tx\ty\n0\t1\t2\n"));
  OnDialog on([&](ImportDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "Import the pasted text");
    EXPECT_EQ(dialog.Delimiter()->currentText(), "Tab");
    Key(dialog, Qt::Key_Y, Qt::AltModifier);
    Key(dialog, Qt::Key_Down);
    Key(dialog, Qt::Key_Return);
  });
  QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
  ASSERT_TRUE(on.Opened());
  EXPECT_EQ(Lines(*form), "0 2");
}

}  // namespace
}  // namespace fit
