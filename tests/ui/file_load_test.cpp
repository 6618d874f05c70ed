// Files opened in the window: the chunked reading that refuses a binary file at its first
// zero byte, the one notice of a load, and the loads through the window's own paths
// (OpenDataFile, Ctrl+O and its file dialog) with their progress dialog and Cancel.
#include "ui/file_load.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QProgressDialog>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <string>

#include "base/extended.h"
#include "core/point_order.h"
#include "support/window_support.h"
#include "ui/file_text.h"

namespace fit {
namespace {

using testing::Lines;
using testing::Poller;
using testing::Recorder;
using testing::ShownForm;
using testing::WriteIn;

TEST(FileRead, ChunksAndRefusals) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string big(kFileReadChunk + 100, '7');
  struct Row {
    const char* Name;
    std::string Path;
    FileRead Result;
    std::string Error;  // after "Cannot read PATH: "
    std::string Bytes;  // the chunks joined
    int Chunks;
  };
  const std::string text = WriteIn(dir, "points.txt", "1 2\n3 4\n");
  const std::string large = WriteIn(dir, "large.txt", big);
  const std::string binary = WriteIn(dir, "binary.dat", std::string("1 2\n\0\x01", 6));
  // "1 2\n" in UTF-16, little- and big-endian; the zero bytes of its code units are text.
  const std::string utf16Bytes(
      "\xFF\xFE"
      "1\0 \0"
      "2\0\n\0",
      10);
  const std::string utf16BigBytes(
      "\xFE\xFF"
      "\0"
      "1\0 \0"
      "2\0\n",
      10);
  const std::string utf16 = WriteIn(dir, "utf16.txt", utf16Bytes);
  const std::string utf16Big = WriteIn(dir, "utf16be.txt", utf16BigBytes);
  const std::string utf16Zero = WriteIn(dir, "utf16zero.txt",
                                        std::string("\xFF\xFE"
                                                    "1\0\0\0"
                                                    "2\0",
                                                    8));
  const std::string noMark = WriteIn(dir, "nomark.txt",
                                     std::string("1\0 \0"
                                                 "2\0\n\0",
                                                 8));
  const std::string missing = dir.filePath("missing.txt").toStdString();
  const std::string fifo = dir.filePath("fifo").toStdString();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const Row rows[] = {
      {"text", text, FileRead::Read, "", "1 2\n3 4\n", 1},
      {"two chunks", large, FileRead::Read, "", big, 2},
      {"empty", WriteIn(dir, "empty.txt", ""), FileRead::Read, "", "", 0},
      {"binary", binary, FileRead::Refused, "not a text file", "", 0},
      {"UTF-16 with its mark", utf16, FileRead::Read, "", utf16Bytes, 1},
      {"UTF-16 big-endian", utf16Big, FileRead::Read, "", utf16BigBytes, 1},
      {"UTF-16 with a zero code unit", utf16Zero, FileRead::Refused, "not a text file", "", 0},
      {"zero bytes without the mark", noMark, FileRead::Refused, "not a text file", "", 0},
      {"missing", missing, FileRead::Refused, "No such file or directory", "", 0},
      {"directory", dir.path().toStdString(), FileRead::Refused, "Is a directory", "", 0},
      {"device", "/dev/zero", FileRead::Refused, "not a regular file", "", 0},
      {"fifo without a writer", fifo, FileRead::Refused, "not a regular file", "", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    std::string bytes, error;
    int chunks = 0;
    const FileRead result = ReadFileChunks(
        row.Path,
        [&](std::string_view chunk, std::int64_t done, std::int64_t) {
          bytes += chunk;
          ++chunks;
          EXPECT_EQ(done, static_cast<std::int64_t>(bytes.size()));
          return true;
        },
        error);
    EXPECT_EQ(result, row.Result);
    EXPECT_EQ(error, row.Error.empty() ? "" : "Cannot read " + row.Path + ": " + row.Error);
    EXPECT_EQ(bytes, row.Bytes);
    EXPECT_EQ(chunks, row.Chunks);
  }
  // A sink that says stop ends the read after its chunk.
  std::string error;
  int chunks = 0;
  EXPECT_EQ(
      ReadFileChunks(
          large, [&](std::string_view, std::int64_t, std::int64_t) { return ++chunks > 5; }, error),
      FileRead::Cancelled);
  EXPECT_EQ(chunks, 1);
  EXPECT_EQ(error, "");
}

// A 2 GiB sparse file whose text ends after 3 chunks: refused at the chunk that holds its
// first zero byte, with 3 chunks read and handed on, never the rest.
TEST(FileRead, SparseFileIsRefusedAtItsFirstZeroByte) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  std::string lines;
  while (lines.size() < 3 * kFileReadChunk) lines += "1.25 2.5\n";
  lines.resize(3 * kFileReadChunk);
  const std::string path = WriteIn(dir, "sparse.txt", lines);
  ASSERT_EQ(truncate(path.c_str(), std::int64_t{2} << 30), 0);
  std::int64_t seen = 0, size = 0;
  std::string error;
  EXPECT_EQ(ReadFileChunks(
                path,
                [&](std::string_view, std::int64_t done, std::int64_t total) {
                  seen = done;
                  size = total;
                  return true;
                },
                error),
            FileRead::Refused);
  EXPECT_EQ(error, "Cannot read " + path + ": not a text file");
  EXPECT_EQ(seen, static_cast<std::int64_t>(3 * kFileReadChunk));
  EXPECT_EQ(size, std::int64_t{2} << 30);
}

TEST(FileLoadNotice, Texts) {
  DataFileResult none;
  DataFileResult three;
  three.LinesRejected = 3;
  three.Rejections = {{2, "'x' is not a number"},
                      {5, "too few fields (1, column 2 needed)"},
                      {9, "'a' is not a number"}};
  DataFileResult one;
  one.LinesRejected = 1;
  one.Rejections = {{4, "'1E300' reads as the not-a-number mark"}};
  DataFileResult many;
  many.LinesRejected = 12;
  for (std::uint64_t line = 1; line <= kMostReportedRejections; ++line)
    many.Rejections.push_back({line * 2, "'q' is not a number"});
  struct Row {
    const char* Name;
    const DataFileResult& Result;
    std::vector<std::size_t> Inexact;
    std::size_t FirstLine;
    std::string Text;
  };
  const Row rows[] = {
      {"nothing to say", none, {}, 1, ""},
      {"three rejected",
       three,
       {},
       1,
       "3 lines of data.csv gave no point and are left out:\n"
       "line 2: 'x' is not a number\n"
       "line 5: too few fields (1, column 2 needed)\n"
       "line 9: 'a' is not a number"},
      {"one rejected",
       one,
       {},
       1,
       "1 line of data.csv gave no point and is left out:\n"
       "line 4: '1E300' reads as the not-a-number mark"},
      {"twelve rejected",
       many,
       {},
       1,
       "12 lines of data.csv gave no point and are left out:\n"
       "line 2: 'q' is not a number\nline 4: 'q' is not a number\n"
       "line 6: 'q' is not a number\nline 8: 'q' is not a number\n"
       "line 10: 'q' is not a number\nand 7 more."},
      {"one inexact",
       none,
       {3},
       1,
       "1 point of data.csv has no text that reads back to it exactly; line 4 of the data "
       "area shows the nearest text, which the data area reads a few units in the last place "
       "away."},
      {"both, inserted at line 10",
       one,
       {0, 2},
       10,
       "1 line of data.csv gave no point and is left out:\n"
       "line 4: '1E300' reads as the not-a-number mark\n\n"
       "2 points of data.csv have no text that reads back to them exactly; lines 10, 12 of "
       "the data area show the nearest text, which the data area reads a few units in the "
       "last place away."},
  };
  for (const Row& row : rows)
    EXPECT_EQ(LoadNoticeText("data.csv", row.Result, row.Inexact, row.FirstLine), row.Text)
        << row.Name;
}

// A CSV with a header, a comment and bad lines replaces the data area: its points as
// lines that read back exactly, Points sorted as an exit sorts them, one notice naming the
// bad lines. An exit afterwards reads the same points from the lines.
TEST(OpenDataFile, CsvFillsTheDataAreaWithOneNotice) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string path = WriteIn(dir, "lab.csv",
                                   "x,y\n0.5,0.071\n1,0.128\n# repeat\nfoo,1\n0.25,0.0333\n"
                                   "2\n1.75,0.2\n");
  Recorder recorder;
  auto form = ShownForm(recorder.Messages());
  form->OpenDataFile(path);
  EXPECT_EQ(Lines(*form), "0.5 0.071\n1 0.128\n0.25 0.0333\n1.75 0.2\n");
  EXPECT_EQ(recorder.Log,
            (std::vector<std::string>{"N:2 lines of lab.csv gave no point and are left out:\n"
                                      "line 5: 'foo' is not a number\n"
                                      "line 7: too few fields (1, column 2 needed)"}));
  TRealPointArray expected = {{0.5L, 0.071L}, {1, 0.128L}, {0.25L, 0.0333L}, {1.75L, 0.2L}};
  SortPointsByX(expected);
  const auto bits = [](const TRealPointArray& points) {
    std::vector<std::string> out;
    for (const TRealPoint& p : points)
      out.push_back(ExtendedBits::Of(p.X).Text() + " " + ExtendedBits::Of(p.Y).Text());
    return out;
  };
  EXPECT_EQ(bits(form->Points()), bits(expected));

  recorder.Log.clear();
  Memo1(*form)->setFocus(Qt::MouseFocusReason);
  QTest::keyClick(Memo1(*form), Qt::Key_Tab);
  EXPECT_EQ(bits(form->Points()), bits(expected)) << "the exit reads the same points";
  EXPECT_TRUE(recorder.Log.empty());

  // One undo step gives back what the area held before the load.
  Memo1(*form)->setPlainText(QStringLiteral("9 9"));
  const auto before = Lines(*form);
  form->OpenDataFile(path);
  EXPECT_NE(Lines(*form), before);
  Memo1(*form)->undo();
  EXPECT_EQ(Lines(*form), before);
}

TEST(OpenDataFile, RefusedFileChangesNothing) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string binary = WriteIn(dir, "b.dat", std::string("1 2\n3 4\0", 8));
  Recorder recorder;
  auto form = ShownForm(recorder.Messages());
  const QString before = Lines(*form);
  form->OpenDataFile(binary);
  EXPECT_EQ(recorder.Log,
            (std::vector<std::string>{"R:Cannot read " + binary + ": not a text file."}));
  EXPECT_EQ(Lines(*form), before);
  EXPECT_EQ(form->Points().size(), 5u);
}

// A long load shows the progress dialog; Cancel there leaves the data area, its undo
// history and Points as they were.
TEST(OpenDataFile, CancelInTheProgressDialogKeepsTheDataArea) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  std::string text;
  for (int i = 0; i < 200000; ++i)
    text += std::to_string(i) + ".125 " + std::to_string(i % 7) + "\n";
  const std::string path = WriteIn(dir, "long.txt", text);
  Recorder recorder;
  // The progress dialog at once, so that Cancel can be pressed at every stage.
  auto form = ShownForm(recorder.Messages(), {.LoadProgressDelayMs = 0});
  const QString before = Lines(*form);
  // Cancel while the file is read, while its lines go in (they are undone), or not at all.
  struct Row {
    const char* Name;
    bool Cancel;
    int AtPermille;  // the dialog's value at which Cancel is pressed
  };
  for (const Row& row : {Row{"cancelled reading", true, 0}, Row{"cancelled writing", true, 700},
                         Row{"loaded", false, 0}}) {
    SCOPED_TRACE(row.Name);
    const bool cancel = row.Cancel;
    bool shown = false;
    bool busy = false;
    int cancelledAt = -1;
    Poller poller([&] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QProgressDialog*>(w); dialog && dialog->isVisible()) {
          shown = true;
          busy = QApplication::overrideCursor() &&
                 QApplication::overrideCursor()->shape() == Qt::WaitCursor;
          EXPECT_EQ(dialog->objectName(), QString::fromLatin1(kLoadProgressDialogName));
          if (!cancel) return true;
          if (dialog->value() < row.AtPermille) return false;
          cancelledAt = dialog->value();
          dialog->cancel();
          return true;
        }
      return false;
    });
    form->OpenDataFile(path);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(busy);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    if (cancel) {
      EXPECT_GE(cancelledAt, row.AtPermille);
      EXPECT_EQ(Lines(*form), before);
      EXPECT_EQ(form->Points().size(), 5u);
      EXPECT_FALSE(Memo1(*form)->document()->isUndoAvailable());
      EXPECT_FALSE(Memo1(*form)->document()->isRedoAvailable());
    } else {
      EXPECT_EQ(form->Points().size(), 200000u);
      EXPECT_EQ(Memo1(*form)->document()->blockCount(), 200001);
    }
  }
  EXPECT_TRUE(recorder.Log.empty());
}

// Cancel while the lines go in sets the view back where it was, by either way back: with
// the area set back (no undo history) and with Qt's undo (a typed character before).
TEST(OpenDataFile, LateCancelKeepsTheView) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  std::string text;
  for (int i = 0; i < 200000; ++i) text += std::to_string(i) + ".5 1\n";
  const std::string path = WriteIn(dir, "long.txt", text);
  Recorder recorder;
  auto form = ShownForm(recorder.Messages(), {.LoadProgressDelayMs = 0});
  TMemo& memo = *Memo1(*form);
  for (const bool history : {false, true}) {
    SCOPED_TRACE(history ? "with an undo history" : "without one");
    QString lines;
    for (int i = 0; i < 300; ++i) lines += QString::number(i) + " 1\n";
    memo.setPlainText(lines);
    memo.setFocus(Qt::MouseFocusReason);
    if (history) QTest::keyClick(&memo, Qt::Key_7);  // at the start of line 1
    ASSERT_EQ(memo.document()->isUndoAvailable(), history);
    memo.verticalScrollBar()->setValue(200);  // the cursor, on the first line, is out of view
    QApplication::processEvents();
    const int top = memo.ViewTop();
    ASSERT_GT(top, 100);
    const QString before = memo.toPlainText();
    bool cancelled = false;
    Poller poller([&] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QProgressDialog*>(w);
            dialog && dialog->isVisible() && dialog->value() >= 700) {
          dialog->cancel();
          cancelled = true;
          return true;
        }
      return false;
    });
    form->OpenDataFile(path);
    ASSERT_TRUE(cancelled);
    QApplication::processEvents();
    EXPECT_EQ(memo.toPlainText(), before);
    EXPECT_EQ(memo.ViewTop(), top);
    EXPECT_EQ(memo.cursorForPosition(QPoint(5, 5)).blockNumber(), top) << "the line at the top";
  }
  EXPECT_TRUE(recorder.Log.empty());
}

// Ctrl+O opens the file dialog; the chosen file is loaded as OpenDataFile loads it.
TEST(OpenDataFile, CtrlOChoosesTheFileInADialog) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string path = WriteIn(dir, "tab.tsv", "t\tv\n1\t2\n3\t5\n");
  Recorder recorder;
  auto form = ShownForm(recorder.Messages());
  for (const bool accept : {false, true}) {
    bool seen = false;
    Poller poller([&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!dialog || !dialog->isVisible()) return false;
      seen = true;
      EXPECT_EQ(dialog->objectName(), QString::fromLatin1(kOpenFileDialogName));
      EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
      auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
      EXPECT_NE(edit, nullptr);
      if (!accept || !edit) {
        dialog->reject();
        return true;
      }
      // The name typed into the dialog's own field, then Enter.
      edit->setText(QString::fromStdString(path));
      QTest::keyClick(edit, Qt::Key_Return);
      return true;
    });
    // The offscreen platform does not give the activation back after a dialog.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::keySequence(form->windowHandle(), QKeySequence::Open);
    EXPECT_TRUE(seen);
    EXPECT_EQ(Lines(*form).toStdString(),
              accept ? "1 2\n3 5\n"
                     : "   1.0,   2.1\n   2.0,   3.9\n   3.0,   6.1\n   4.0,   7.9\n   5.0,  11.0");
  }
  EXPECT_EQ(form->Points().size(), 2u);
  EXPECT_TRUE(recorder.Log.empty());
}

}  // namespace
}  // namespace fit
