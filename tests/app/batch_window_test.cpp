// The batch mode against the window on the same texts: captions, notices and reports,
// exit status, the plot's pixels and the values the tab-separated form writes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <QImage>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/area_lines.h"
#include "app/image_plotter.h"
#include "area/data_area.h"
#include "base/extended.h"
#include "canvas/calculation.h"
#include "core/fit_statistics.h"
#include "core/least_squares.h"
#include "support/run_linefit.h"
#include "support/window_support.h"
#include "text/parse_real.h"
#include "text/round_trip_text.h"
#include "ui/import_dialog.h"

namespace fit {
namespace {

using testing::Recorder;

struct Case {
  const char* Name;
  std::string Text;
  SeparatorPair Separators;
  int Status;
};

// The row's name in test listings and failure messages, in place of gtest's byte dump.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.Name;
}

// A temporary file holding `text`, removed at the end of the scope.
class TempFile {
 public:
  explicit TempFile(const std::string& text, const char* suffix = "") {
    path_ = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
            "/linefit_batch_XXXXXX" + suffix;
    const int fd = mkstemps(path_.data(), static_cast<int>(std::strlen(suffix)));
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fd);
  }
  ~TempFile() { std::remove(path_.c_str()); }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

struct WindowRun {
  std::string Out, Err;  // what the batch mode would write for the same run
  QImage Plot;
  TRealPointArray Points;
};

// The user's path in the window: the text in the data area, the focus leaves it, a click
// on the button. The window's captions only count when the calculation completed.
WindowRun RunWindow(const std::string& text, const SeparatorPair& separators) {
  Recorder recorder;
  auto form = testing::ShownForm(recorder.Messages(), separators);
  const QString before = EquationLbl(*form)->text();
  testing::ExitDataArea(*form, QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  QTest::mouseClick(CalcBtn(*form), Qt::LeftButton);
  WindowRun run;
  bool reported = false;
  for (const std::string& entry : recorder.Log) {
    run.Err += entry.substr(2) + "\n";
    reported = reported || entry[0] == 'R';
  }
  if (!reported) {
    run.Out = EquationLbl(*form)->text().toStdString() + "\n" + RLbl(*form)->text().toStdString() +
              "\n" + R2Lbl(*form)->text().toStdString() + "\n";
  } else {
    EXPECT_EQ(EquationLbl(*form)->text(), before);
  }
  run.Plot = Image1(*form)->Picture();
  run.Points = form->Points();
  return run;
}

struct BatchRun {
  std::string Out, Err;
  int Status;
};

// The batch mode under the window's rules with `separators`, writing the window's captions
// unless told.
BatchRun RunBatchOn(const std::string& file, const SeparatorPair& separators,
                    BatchOptions options = {}) {
  options.File = file;
  options.WindowRules = true;
  options.Separators = separators;
  std::ostringstream out, err;
  BatchRun run;
  run.Status = RunBatch(options, -1, out, err);
  run.Out = out.str();
  run.Err = err.str();
  return run;
}

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"BuiltInPoints",
       "   1.0,   2.1\n   2.0,   3.9\n   3.0,   6.1\n   4.0,   7.9\n   5.0,  11.0\n",
       {".", ","},
       0},
      {"BadLines", "x 1\n1 y\n1.23 4.56\n3 1\n7\n\n1,2\n 2 3 9\n1 , 2\n5 6", {".", ","}, 1},
      {"DecimalComma", "1,5 2\n2,5 3,5\n4 1,25\n-3,75 0,5\n", {",", "."}, 0},
      {"DecimalCommaNormalFormLines", "   1,0,   2,1\n2 3\n3 5\n", {",", "."}, 1},
      {"Degenerate", "1 1\n1 2\n1 3\n", {".", ","}, 3},
      {"ArithmeticErrorInTheFit",
       "1 0.1\n2 0.1\n3 0.1\n4 0.1\n5 0.1\n6 0.1\n7 0.1\n8 0.1\n",
       {".", ","},
       3},
      {"Empty", "", {".", ","}, 3},
      // The picture as far as it was drawn: the line's left end lies past the range (the
      // wrapped X offset of tests/hostile/window_limits_test.cpp).
      {"ArithmeticErrorAfterTheDots", "4277044 0\n4277045 2E4925\n", {".", ","}, 3},
      {"LineEndsAndInvalidUtf8",
       "1 2\r\n2 3\r4 5\xE2\x80\xA9"
       "5 9\n\x80x 1\n6 \xC3\xA9\n7\t8\n",
       {".", ","},
       1},
      {"ByteOrderMarks",
       "\xEF\xBB\xBF"
       "1 2\n\xEF\xBB\xBF"
       "2 3\n\xEF\xBB\xBF\xEF\xBB\xBF"
       "4 5\n3 5\n6 \xEF\xBB\xBF"
       "1\n",
       {".", ","},
       1},
      {"UnsortedWithEqualX", "3 1\n1 2\n2 3\n1 5\n-0 4\n0 7\n", {".", ","}, 0},
      {"LargeValues", "1E300 1\n2E300 3\n1E-300 2\n", {".", ","}, 1},
  };
  return cases;
}

class BatchMatchesWindow : public ::testing::TestWithParam<Case> {};

TEST_P(BatchMatchesWindow, CaptionsNoticesStatusAndPlot) {
  const Case& c = GetParam();
  const WindowRun window = RunWindow(c.Text, c.Separators);
  const TempFile input(c.Text);
  const TempFile plot("", ".png");
  BatchOptions options;
  options.Format = BatchFormat::Captions;
  options.Plot = plot.Path();
  const BatchRun batch = RunBatchOn(input.Path(), c.Separators, options);
  EXPECT_EQ(batch.Status, c.Status);
  EXPECT_EQ(batch.Out, window.Out);
  EXPECT_EQ(batch.Err, window.Err);
  // The batch writes a picture exactly when the window has one.
  const QImage written(QString::fromStdString(plot.Path()));
  ASSERT_EQ(written.isNull(), window.Plot.isNull());
  if (!written.isNull()) {
    EXPECT_EQ(written.size(), QSize(659, 271));
    EXPECT_EQ(written.convertToFormat(QImage::Format_RGB32),
              window.Plot.convertToFormat(QImage::Format_RGB32));
  }

  // Without a plot no scaling or drawing runs, and the captions are the same.
  if (c.Status <= 1) {
    BatchOptions captions;
    captions.Format = BatchFormat::Captions;
    const BatchRun unplotted = RunBatchOn(input.Path(), c.Separators, captions);
    EXPECT_EQ(unplotted.Status, c.Status);
    EXPECT_EQ(unplotted.Out, window.Out);
    EXPECT_EQ(unplotted.Err, window.Err);
  }

  // The tab-separated values read back, with a correctly rounded reader, to the values
  // behind the window's captions and to the exact R².
  if (c.Status <= 1) {
    BatchOptions tsv;
    tsv.Format = BatchFormat::Tsv;
    const BatchRun values = RunBatchOn(input.Path(), c.Separators, tsv);
    EXPECT_EQ(values.Status, c.Status);
    QImage scratch(659, 271, QImage::Format_RGB32);
    TCanvas canvas(&scratch);
    TPointArray screen;
    ResultCaptions expected;
    expected = RunCalculation(
        window.Points, 659, 271, [&]() -> TCanvas& { return canvas; }, screen,
        [](std::string_view) {});
    std::istringstream lines(values.Out);
    std::string header, row;
    std::getline(lines, header);
    std::getline(lines, row);
    // Scripts find the first nine values at their places; the statistics follow them.
    EXPECT_TRUE(header.starts_with("n\tM\tB\tR\tR2\tse_M\tse_B\ts\trejected\tdf\t")) << header;
    std::vector<std::string> fields;
    std::istringstream cells(row);
    for (std::string cell; std::getline(cells, cell, '\t');) fields.push_back(cell);
    ASSERT_EQ(fields.size(),
              static_cast<std::size_t>(std::count(header.begin(), header.end(), '\t') + 1))
        << row;
    EXPECT_EQ(fields[0], std::to_string(window.Points.size()));
    // R2 is the exact R² rounded once, which the caption's R·R need not be.
    const long double want[4] = {expected.M, expected.B, expected.RValue,
                                 ComputeFitStatistics(window.Points).RSquared};
    for (int i = 0; i < 4; ++i) {
      const long double back = std::strtold(fields[i + 1].c_str(), nullptr);
      EXPECT_EQ(ExtendedBits::Of(back), ExtendedBits::Of(want[i])) << fields[i + 1];
    }
    // The lines that gave no point, as leaving the data area counts them.
    const std::vector<std::string> areaLines = AreaLines(c.Text);
    const std::vector<std::string_view> views(areaLines.begin(), areaLines.end());
    DataAreaOptions quietArea;
    quietArea.Separators = c.Separators;
    quietArea.Edits = false;
    quietArea.OnNotice = [](const AreaNotice&, std::span<const LineEdit>) {
      return NoticeAnswer::Continue;
    };
    EXPECT_EQ(fields[8], std::to_string(ReadDataArea(views, quietArea).LinesRejected));
  }
}

INSTANTIATE_TEST_SUITE_P(Texts, BatchMatchesWindow, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.Name); });

std::string FirstLine(const std::string& text) {
  return text.substr(0, text.find('\n'));
}

// The options' separators serve the window's rules alone: a data file is read and its
// captions written with ".", whatever the pair; a merge writes the captions of parts read
// by the window's rules with the merge's pair, and those of other parts with ".".
TEST(BatchSeparators, OnlyTheWindowsRulesTakeTheOptionsPair) {
  const TempFile input("1 2.5\n2 4.5\n");
  const SeparatorPair comma{",", "."};
  struct Row {
    const char* name;
    bool windowRules;
    const char* equation;
  } rows[] = {
      // The thousands separator "." is removed: the points (1, 25) and (2, 45).
      {"window's rules", true, "Best fit line Y=  20,0X +    5,0"},
      {"data file", false, "Best fit line Y=   2.0X +    0.5"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    BatchOptions options;
    options.File = input.Path();
    options.Format = BatchFormat::Captions;
    options.WindowRules = row.windowRules;
    options.Separators = comma;
    std::ostringstream out, err;
    EXPECT_EQ(RunBatch(options, -1, out, err), 0) << err.str();
    EXPECT_EQ(FirstLine(out.str()), row.equation);

    // The same file as a part read with the default pair, merged under the comma's.
    options.Format = BatchFormat::Values;
    options.Partial = true;
    options.Separators = SeparatorPair();
    std::ostringstream part, partErr;
    ASSERT_EQ(RunBatch(options, -1, part, partErr), 0) << partErr.str();
    const TempFile partFile(part.str());
    MergeOptions merge;
    merge.Files = {partFile.Path()};
    merge.Format = BatchFormat::Captions;
    merge.Separators = comma;
    std::ostringstream merged, mergeErr;
    EXPECT_EQ(RunMerge(merge, -1, merged, mergeErr), 0) << mergeErr.str();
    EXPECT_EQ(FirstLine(merged.str()), row.windowRules ? "Best fit line Y=   2,0X +    0,5"
                                                       : "Best fit line Y=   2.0X +    0.5");
  }
}

std::string FileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The picture a PNG holds, null for no PNG, in one format for comparing.
QImage Decoded(const std::string& png) {
  return QImage::fromData(reinterpret_cast<const uchar*>(png.data()), static_cast<int>(png.size()),
                          "png")
      .convertToFormat(QImage::Format_RGB32);
}

// The program draws with the plotter of its window module, which holds its own notice
// channel and is handed the separators: its run, as a process without a display in the C
// locale (the separators "." and ","), gives what the plotter in process gives, the same
// picture at two scales and with the PNG on standard output. (The PNGs' bytes differ in
// the resolution they record: this test has an application object, the program none.)
TEST(BatchPlotInTheProgram, MatchesThePlotterInProcess) {
  for (const Case& c : Cases()) {
    if (c.Separators != SeparatorPair()) continue;
    SCOPED_TRACE(c.Name);
    const TempFile input(c.Text);
    for (const char* scale : {"1", "1.5"}) {
      SCOPED_TRACE(scale);
      const TempFile inProcess("", ".png"), byProgram("", ".png");
      BatchOptions options;
      options.Format = BatchFormat::Captions;
      options.Plot = inProcess.Path();
      options.Scale = std::stod(scale);
      const BatchRun batch = RunBatchOn(input.Path(), c.Separators, options);
      testing::ChildOptions environment;
      environment.Environment = testing::WithoutDisplay();
      environment.Environment.push_back("LC_ALL=C");
      const testing::ChildResult run =
          testing::RunLinefit({"--batch", "--window-rules", "--format=captions", "--scale", scale,
                               "--plot", byProgram.Path(), input.Path()},
                              environment);
      EXPECT_EQ(run.Status, batch.Status);
      EXPECT_EQ(run.Out, batch.Out);
      EXPECT_EQ(run.Err, batch.Err);
      const QImage picture = Decoded(FileBytes(inProcess.Path()));
      EXPECT_EQ(picture.isNull(),
                c.Status == 3 && c.Name != std::string("ArithmeticErrorAfterTheDots"));
      EXPECT_EQ(Decoded(FileBytes(byProgram.Path())), picture);
      if (std::string(scale) == "1") {
        const testing::ChildResult piped = testing::RunLinefit(
            {"--batch", "--window-rules", "--plot", "-", input.Path()}, environment);
        EXPECT_EQ(piped.Status, batch.Status);
        EXPECT_EQ(Decoded(piped.Out), picture) << "the PNG alone on standard output";
      }
    }
  }
}

// `linefit FILE` in the window: once the window runs, the file is read as the batch mode
// reads it (a header, a comment, a bad line, a third column, which the import dialog asks
// about first), its points fill the data area, the first click calculates the same M and B as
// `linefit --batch` on the file, bit for bit, and "Copy results" holds the batch mode's default
// output. An exit of the data area reads the same points back from the lines, under the German
// separators too.
TEST(StartWithFile, CsvCalculatesAsTheBatchModeDoes) {
  const std::string text =
      "time,signal,flag\n0.5,0.071,1\n1,0.128\nbad,1\n# dark frame\n1.5,0.1893\n"
      "2.0,2.541e-1\n2.5,0.3101 # late\n0.1,-0.0047\n";
  const TempFile input(text, ".csv");
  BatchOptions fileRules;
  fileRules.File = input.Path();
  std::ostringstream out, err;
  ASSERT_EQ(RunBatch(fileRules, -1, out, err), 1);  // one rejected line
  std::string m, b;
  {
    std::istringstream values(out.str());
    for (std::string line; std::getline(values, line);) {
      if (line.rfind("M ", 0) == 0) m = line.substr(line.find_last_of(' ') + 1);
      if (line.rfind("B ", 0) == 0) b = line.substr(line.find_last_of(' ') + 1);
    }
  }
  ASSERT_FALSE(m.empty());
  ASSERT_FALSE(b.empty());
  // The batch mode's texts are the shortest that strtold reads back exactly.
  const long double batchM = std::strtold(m.c_str(), nullptr);
  const long double batchB = std::strtold(b.c_str(), nullptr);

  for (const SeparatorPair& separators : {SeparatorPair{".", ","}, SeparatorPair{",", "."}}) {
    SCOPED_TRACE(separators.Decimal());
    Recorder recorder;
    TForm1 form(recorder.Messages(), {.Separators = separators});
    form.StartWithFile(input.Path());
    EXPECT_TRUE(recorder.Log.empty()) << "nothing is read before the window runs";
    // Three columns: the import dialog asks first, and Enter takes the columns it offers,
    // the batch mode's.
    bool asked = false;
    const testing::Poller accept([&] {
      QWidget* dialog = QApplication::activeModalWidget();
      if (!dialog || dialog->objectName() != QLatin1String(kImportDialogName)) return false;
      asked = true;
      QTest::keyClick(dialog, Qt::Key_Return);
      return true;
    });
    form.show();
    // The load runs once the window shows; its one notice says it is done.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !recorder.Log.empty(); }, 10000));
    EXPECT_TRUE(asked);
    const std::string lines = separators.Decimal() == "."
                                  ? "0.5 0.071\n1 0.128\n1.5 0.1893\n2 0.2541\n2.5 0.3101\n"
                                    "0.1 -0.0047\n"
                                  : "0,5 0,071\n1 0,128\n1,5 0,1893\n2 0,2541\n2,5 0,3101\n"
                                    "0,1 -0,0047\n";
    EXPECT_EQ(testing::MemoText(form).toStdString(), lines);
    EXPECT_EQ(recorder.Log, (std::vector<std::string>{
                                "N:1 line of " + input.Path().substr(input.Path().rfind('/') + 1) +
                                " gave no point and is left out:\nline 4: 'bad' is not "
                                "a number"}));
    for (const bool afterExit : {false, true}) {
      SCOPED_TRACE(afterExit ? "after an exit" : "as loaded");
      if (afterExit) {
        // The offscreen platform does not give the activation back after the dialog.
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        Memo1(form)->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(Memo1(form), Qt::Key_Tab);
      }
      QTest::mouseClick(CalcBtn(form), Qt::LeftButton);
      long double windowM = 0.0L, windowB = 0.0L, windowR = 0.0L;
      ASSERT_TRUE(FitLine(form.Points(), windowM, windowB, windowR));
      EXPECT_EQ(ExtendedBits::Of(windowM), ExtendedBits::Of(batchM)) << m;
      EXPECT_EQ(ExtendedBits::Of(windowB), ExtendedBits::Of(batchB)) << b;
      // The exit read every line as a point: none rejected then.
      std::string expected = out.str();
      if (afterExit) expected.replace(expected.rfind("rejected  1"), 11, "rejected  0");
      EXPECT_EQ(form.ResultsText(), expected);
    }
  }
}

TEST(StartWithFile, UnreadableFileReportsAndKeepsTheBuiltInPoints) {
  Recorder recorder;
  TForm1 form(recorder.Messages());
  form.StartWithFile("/nonexistent/points.txt");
  form.show();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !recorder.Log.empty(); }, 10000));
  EXPECT_EQ(recorder.Log,
            (std::vector<std::string>{
                "R:Cannot read /nonexistent/points.txt: No such file or directory."}));
  EXPECT_EQ(form.Points().size(), 5u);
  EXPECT_EQ(testing::MemoText(form),
            "   1.0,   2.1\n   2.0,   3.9\n   3.0,   6.1\n   4.0,   7.9\n   5.0,  11.0");
}

}  // namespace
}  // namespace fit
