// The batch mode as a user runs it: the real executable as its own process, without any
// display, its exit status, standard output and standard error.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/extended.h"
#include "core/fit_statistics.h"
#include "core/point_order.h"
#include "datafile/data_file.h"
#include "support/built_in_points.h"
#include "support/run_linefit.h"
#include "support/temp_files.h"
#include "text/normal_form.h"

namespace {

using fit::testing::ChildOptions;
using fit::testing::ChildResult;
using fit::testing::ReadFile;
using fit::testing::RunLinefit;
using fit::testing::ScratchDir;
using fit::testing::WriteFile;

// Standard input from the file at `path`, or written by `feed` while the program runs.
ChildOptions StandardInput(const std::string& path) {
  ChildOptions options;
  options.InputPath = path;
  return options;
}
ChildOptions FedBy(std::function<void(int fd)> feed) {
  ChildOptions options;
  options.Feed = std::move(feed);
  return options;
}
// Standard output into the file at `path`, not read back.
ChildOptions StandardOutput(const std::string& path) {
  ChildOptions options;
  options.OutPath = path;
  return options;
}

// The built-in points as the window's data area shows them, "   1.0,   2.1" a line.
const std::string& BuiltInText() {
  static const std::string text = [] {
    std::string lines;
    for (const fit::TRealPoint& p : fit::testing::BuiltInPoints())
      lines += fit::NormalForm(p.X, p.Y) + '\n';
    return lines;
  }();
  return text;
}
const std::string kBuiltInCaptions =
    "Best fit line Y=   2.2X -    0.3\nCorrelation Coefficient (R)= 0.9946\nR Squared = 0.9893\n";
// The five built-in points in the default format.
const std::string kBuiltInValues = fit::testing::BuiltInResultsTable();

TEST(BatchProcess, FileStandardInputAndDashGiveTheSameCaptions) {
  const std::string file = WriteFile("builtin.txt", BuiltInText());
  for (const ChildResult& r :
       {RunLinefit({"--batch", "--format=captions", file}),
        RunLinefit({"--batch", "--format=captions"}, StandardInput(file)),
        RunLinefit({"--batch", "--format=captions", "-"}, StandardInput(file))}) {
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Out, kBuiltInCaptions);
    EXPECT_EQ(r.Err, "");
  }
}

TEST(BatchProcess, WindowRulesNoticesOneLineEach) {
  const ChildResult bad = RunLinefit({"--batch", "--window-rules", "--format=captions",
                                      WriteFile("bad.txt", "x 1\n" + BuiltInText() + "1 y\n")});
  EXPECT_EQ(bad.Status, 1);
  EXPECT_EQ(bad.Out, kBuiltInCaptions);
  EXPECT_EQ(bad.Err,
            "The string x in position 3 of line x 1 is not a valid number, line will be ignored\n"
            "The string y in position 5 of line 1 y is not a valid number, line will be ignored\n");
}

// A fit that cannot be made is one clear line and status 1, with or without the window's
// rules and whatever the format: no plot scaling runs, so no arithmetic error is reported.
TEST(BatchProcess, AFitThatCannotBeMade) {
  const std::string same = WriteFile("same.txt", "2 1\n2 5\n");
  const std::string flat = WriteFile("flat.txt", "1 2\n2 2\n3 2\n");
  const std::string one = WriteFile("one.txt", "1 2\n");
  const std::string empty = WriteFile("empty.txt", "");
  for (const std::string& file : {same, flat, one, empty}) {
    for (const std::vector<std::string>& options : std::vector<std::vector<std::string>>{
             {"--batch"}, {"--batch", "--format=tsv"}, {"--batch", "--window-rules"}}) {
      std::vector<std::string> args = options;
      args.push_back(file);
      const ChildResult r = RunLinefit(args);
      EXPECT_EQ(r.Status, 1) << file;
      EXPECT_EQ(r.Out, "");
      EXPECT_EQ(r.Err, "linefit: " + file +
                           ": the fit needs at least two different X and two different Y values\n");
    }
  }
}

// M or B past the range ends the fit: status 3, one line, no results. A statistic past it
// is written as inf (null in JSON), with status 3 and a line naming it. Here Y does not
// follow X, whose values differ by 2^-10: se_M = s / 2^-10.
TEST(BatchProcess, ResultsPastTheRange) {
  const std::string slope = WriteFile("slope.txt", "0 -1.1E4932\n1 1.1E4932\n");
  const std::string intercept = WriteFile("intercept.txt", "1 1.1E4932\n2 5.5E4931\n");
  for (const std::string& file : {slope, intercept}) {
    for (const char* format : {"--format=values", "--format=json", "--format=captions"}) {
      const ChildResult r = RunLinefit({"--batch", format, file});
      EXPECT_EQ(r.Status, 3) << file;
      EXPECT_EQ(r.Out, "") << file;
      EXPECT_EQ(r.Err, "linefit: " + file + ": Floating point overflow.\n") << file;
    }
  }
  const std::string spread =
      WriteFile("spread.txt", "0 0\n0.0009765625 0\n0 1.1E4932\n0.0009765625 1.1E4932\n");
  const std::string named = "linefit: " + spread +
                            ": se_M, ci_M_low, ci_M_high, ci_B_low, ci_B_high, SS_res are beyond "
                            "the largest extended real\n";
  const ChildResult values = RunLinefit({"--batch", spread});
  EXPECT_EQ(values.Status, 3);
  EXPECT_EQ(
      values.Out,
      "n         4\nM         0\nB         5.5e+4931\nR         0\nR2        0\n"
      "se_M      inf\nse_B      5.5e+4931\ns         7.778174593052022768e+4931\n"
      "rejected  0\ndf        2\nR2_adj    -0.5\nt_M       0\np_M       1\nt_B       1\n"
      "p_B       0.42264973081037423552\nlevel     0.95\nci_M_low  -inf\nci_M_high inf\n"
      "ci_B_low  -inf\nci_B_high inf\nF         0\np_F       1\nSS_reg    0\nSS_res    inf\n");
  EXPECT_EQ(values.Err, named);
  const ChildResult json = RunLinefit({"--batch", "--format=json", spread});
  EXPECT_EQ(json.Status, 3);
  EXPECT_NE(json.Out.find("\"se_M\": null, \"se_B\": 5.5e+4931,"), std::string::npos) << json.Out;
  EXPECT_EQ(json.Err, named);
  const ChildResult tsv = RunLinefit({"--batch", "--format=tsv", spread});
  EXPECT_EQ(tsv.Status, 3);
  EXPECT_NE(tsv.Out.find("\tinf\t"), std::string::npos) << tsv.Out;
  // The captions show no statistic: nothing past the range there.
  const ChildResult captions = RunLinefit({"--batch", "--format=captions", spread});
  EXPECT_EQ(captions.Status, 0);
  EXPECT_EQ(captions.Err, "");
}

TEST(BatchProcess, TheFormats) {
  const std::string builtIn = WriteFile("formats.txt", BuiltInText());
  const std::string two = WriteFile("two.txt", "0 0\n1 1\n");
  const struct {
    const char* Name;
    std::vector<std::string> Args;
    std::string Out;
  } rows[] = {
      {"values", {"--batch", builtIn}, kBuiltInValues},
      {"tsv",
       {"--batch", "--format=tsv", builtIn},
       "n\tM\tB\tR\tR2\tse_M\tse_B\ts\trejected\tdf\tR2_adj\tt_M\tp_M\tt_B\tp_B\tlevel\t"
       "ci_M_low\tci_M_high\tci_B_low\tci_B_high\tF\tp_F\tSS_reg\tSS_res\n"
       "5\t2.18\t-0.34000000000000000006\t0.99461497619645333816\t0.9892589508742714405\t"
       "0.13114877048604001304\t0.4349712634186309094\t0.41472882706655441745\t0\t3\t"
       "0.98567860116569525395\t16.622344166253908633\t0.00047398454907343214458\t"
       "-0.7816608327818948692\t0.49143012563048411252\t0.95\t1.7626260799242007422\t"
       "2.5973739200757992578\t-1.7242726901712091257\t1.0442726901712091256\t"
       "276.3023255813953489\t0.00047398454907343214458\t47.524\t0.51599999999999999985\n"},
      {"json with the header's names",
       {"--batch", "--format=json", WriteFile("formats.csv", "\"x\",y\\1\n" + BuiltInText())},
       "{\"n\": 5, \"M\": 2.18, \"B\": -0.34000000000000000006, \"R\": 0.99461497619645333816, "
       "\"R2\": 0.9892589508742714405, \"se_M\": 0.13114877048604001304, "
       "\"se_B\": 0.4349712634186309094, \"s\": 0.41472882706655441745, \"rejected\": 0, "
       "\"df\": 3, \"R2_adj\": 0.98567860116569525395, \"t_M\": 16.622344166253908633, "
       "\"p_M\": 0.00047398454907343214458, \"t_B\": -0.7816608327818948692, "
       "\"p_B\": 0.49143012563048411252, \"level\": 0.95, "
       "\"ci_M\": [1.7626260799242007422, 2.5973739200757992578], "
       "\"ci_B\": [-1.7242726901712091257, 1.0442726901712091256], \"F\": 276.3023255813953489, "
       "\"p_F\": 0.00047398454907343214458, \"SS_reg\": 47.524, "
       "\"SS_res\": 0.51599999999999999985, \"header\": [\"x\", \"y\\\\1\"]}\n"},
      // Two points: a line, but no spread to estimate.
      {"json of two points",
       {"--batch", "--format=json", two},
       "{\"n\": 2, \"M\": 1, \"B\": 0, \"R\": 1, \"R2\": 1, \"se_M\": null, \"se_B\": null, "
       "\"s\": null, \"rejected\": 0, \"df\": 0, \"R2_adj\": null, \"t_M\": null, "
       "\"p_M\": null, \"t_B\": null, \"p_B\": null, \"level\": 0.95, \"ci_M\": [null, null], "
       "\"ci_B\": [null, null], \"F\": null, \"p_F\": null, \"SS_reg\": 0.5, \"SS_res\": 0, "
       "\"header\": []}\n"},
      {"tsv of two points",
       {"--batch", "--format=tsv", two},
       "n\tM\tB\tR\tR2\tse_M\tse_B\ts\trejected\tdf\tR2_adj\tt_M\tp_M\tt_B\tp_B\tlevel\t"
       "ci_M_low\tci_M_high\tci_B_low\tci_B_high\tF\tp_F\tSS_reg\tSS_res\n"
       "2\t1\t0\t1\t1\tnan\tnan\tnan\t0\t0\tnan\tnan\tnan\tnan\tnan\t0.95\tnan\tnan\tnan\t"
       "nan\tnan\tnan\t0.5\t0\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    const ChildResult r = RunLinefit(row.Args);
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Out, row.Out);
    EXPECT_EQ(r.Err, "");
  }
}

// The values of a tsv line or a JSON object, by key, as text.
std::vector<std::string> TsvValues(const std::string& out) {
  std::vector<std::string> values;
  const std::string row = out.substr(out.find('\n') + 1);
  std::istringstream cells(row.substr(0, row.find('\n')));
  for (std::string cell; std::getline(cells, cell, '\t');) values.push_back(cell);
  return values;
}
std::string JsonValue(const std::string& out, const std::string& key) {
  const std::size_t at = out.find("\"" + key + "\": ");
  if (at == std::string::npos) return "missing";
  const std::size_t start = at + key.size() + 4;
  return out.substr(start, out.find_first_of(",}", start) - start);
}

// Every value that tsv and JSON write reads back with strtold (correctly rounded) to the
// bits the program computes; for Norris these are the NIST StRD certified values.
TEST(BatchProcess, ValuesReadBackToTheComputedBits) {
  std::string random = "# x y\n";
  unsigned long long state = 18;
  const auto next = [&] {
    return (state = state * 6364136223846793005ULL + 1442695040888963407ULL) >> 33;
  };
  for (int i = 0; i < 500; ++i)
    random += std::to_string(next() % 100000) + "." + std::to_string(next() % 1000) + "e" +
              std::to_string(static_cast<int>(next() % 7) - 3) + "\t-" +
              std::to_string(next() % 1000000) + ".5\n";
  struct FileRow {
    std::string Path;
    std::string Columns;
  };
  const FileRow files[] = {{FIT_TEST_DATA "/norris.dat", "--columns=x,y"},
                           {WriteFile("builtin_values.txt", BuiltInText()), "--columns=1,2"},
                           {WriteFile("random.tsv", random), "--columns=1,2"},
                           {WriteFile("three.txt", "0 1\n1 3\n2 5\n"), "--columns=1,2"},
                           {WriteFile("two_values.txt", "0 0\n1 1\n"), "--columns=1,2"}};
  for (const FileRow& file : files) {
    SCOPED_TRACE(file.Path);
    fit::DataFileOptions options;
    options.XColumn = file.Columns.substr(10, file.Columns.find(',') - 10);
    options.YColumn = file.Columns.substr(file.Columns.find(',') + 1);
    fit::DataFileResult data = fit::ReadDataFile(ReadFile(file.Path), options);
    fit::SortPointsByX(data.Points);
    const fit::FitStatistics s = fit::ComputeFitStatistics(data.Points);
    ASSERT_TRUE(s.Fitted);
    const long double want[] = {s.M, s.B, s.R, s.RSquared, s.SeM, s.SeB, s.S};
    const char* const keys[] = {"M", "B", "R", "R2", "se_M", "se_B", "s"};
    const ChildResult tsv = RunLinefit({"--batch", "--format=tsv", file.Columns, file.Path});
    const ChildResult json = RunLinefit({"--batch", "--format=json", file.Columns, file.Path});
    ASSERT_EQ(tsv.Status, 0) << tsv.Err;
    ASSERT_EQ(json.Status, 0) << json.Err;
    const std::vector<std::string> values = TsvValues(tsv.Out);
    ASSERT_EQ(values.size(), 24u) << tsv.Out;  // core/fit_inference.h tests the 15 after these
    EXPECT_EQ(values[0], std::to_string(data.Points.size()));
    EXPECT_EQ(JsonValue(json.Out, "n"), values[0]);
    for (int i = 0; i < 7; ++i) {
      const std::string& text = values[i + 1];
      const std::string jsonText = JsonValue(json.Out, keys[i]);
      if (std::isnan(want[i])) {
        EXPECT_EQ(text, "nan") << keys[i];
        EXPECT_EQ(jsonText, "null") << keys[i];
        continue;
      }
      EXPECT_EQ(jsonText, text) << keys[i];
      const long double back = std::strtold(text.c_str(), nullptr);
      EXPECT_EQ(fit::ExtendedBits::Of(back), fit::ExtendedBits::Of(want[i]))
          << keys[i] << " " << text;
      // No padding zeros.
      const std::string digits = text.substr(0, text.find('e'));
      EXPECT_FALSE(digits.find('.') != std::string::npos && digits.ends_with('0')) << text;
    }
  }
  const ChildResult norris =
      RunLinefit({"--batch", "--format=tsv", "--columns=x,y", FIT_TEST_DATA "/norris.dat"});
  EXPECT_EQ(norris.Status, 0);
  EXPECT_EQ(norris.Err, "");
  const std::vector<std::string> values = TsvValues(norris.Out);
  ASSERT_EQ(values.size(), 24u);
  const long double certified[] = {1.00211681802045L,      -0.262323073774029L, 0.999993745883712L,
                                   0.429796848199937E-03L, 0.232818234301152L,  0.884796396144373L};
  const int column[] = {1, 2, 4, 5, 6, 7};  // M, B, R2, se_M, se_B, s
  for (int i = 0; i < 6; ++i) {
    const long double got = std::strtold(values[column[i]].c_str(), nullptr);
    EXPECT_LT(std::fabs(static_cast<double>((got - certified[i]) / certified[i])), 5e-14)
        << values[column[i]];
  }
}

// A locale built from the system's sources into a temporary LOCPATH, so that no locale
// needs to be installed; false when it cannot be built.
bool BuildLocale(const std::string& name) {
  const std::string locales = ScratchDir() + "/locales";
  mkdir(locales.c_str(), 0755);
  const std::string built = locales + "/" + name + ".UTF-8";
  if (std::ifstream(built + "/LC_NUMERIC")) return true;
  // -c: write the locale even when localedef warns about its source.
  const std::string command =
      "localedef -c -i " + name + " -f UTF-8 '" + built + "' >/dev/null 2>&1";
  (void)std::system(command.c_str());
  return static_cast<bool>(std::ifstream(built + "/LC_NUMERIC"));
}

// Runs with LC_ALL set to `locale` ("C", or one that BuildLocale made).
ChildResult RunInLocale(const std::string& locale, const std::vector<std::string>& args) {
  setenv("LOCPATH", (ScratchDir() + "/locales").c_str(), 1);
  setenv("LC_ALL", locale.c_str(), 1);
  ChildResult r = RunLinefit(args);
  unsetenv("LC_ALL");
  unsetenv("LOCPATH");
  return r;
}

// The window's rules take the separators from the environment's locale, as the window
// reads them: here de_DE (decimal comma, thousands ".").
TEST(BatchProcess, WindowRulesFollowTheLocale) {
  if (!BuildLocale("de_DE"))
    GTEST_SKIP() << "localedef could not build de_DE.UTF-8 (Debian packages: libc-bin, locales)";
  const ChildResult r =
      RunInLocale("de_DE.UTF-8",
                  {"--batch", "--window-rules", "--format=captions",
                   WriteFile("comma.txt", "1,5 2\n2,5 3,5\n4 1.000,25\n1.5 3\n   1,0,   2,1\n")});
  const ChildResult tsv =
      RunInLocale("de_DE.UTF-8", {"--batch", "--window-rules", "--format=tsv",
                                  WriteFile("comma2.txt", "1 0,5\n2 1,75\n3 3\n")});
  // The points (1.5, 2), (2.5, 3.5), (4, 1000.25) and (15, 3): "." is the thousands
  // separator, which the reader removes; the window's own normal form of this locale is
  // not a valid line. (numpy gives M -14.862, B 337.64, R -0.18630 for these points.)
  EXPECT_EQ(r.Status, 1) << r.Err;
  EXPECT_EQ(r.Err,
            "The string 1,0, in position 6 of line 1,0,   2,1 is not a valid number, line will "
            "be ignored\n");
  EXPECT_EQ(r.Out,
            "Best fit line Y= -14,9X +  337,6\nCorrelation Coefficient (R)= -0,1863\n"
            "R Squared = 0,0347\n");
  // Values for scripts keep the decimal point: (1, 0.5), (2, 1.75), (3, 3).
  EXPECT_EQ(tsv.Status, 0) << tsv.Err;
  EXPECT_EQ(TsvValues(tsv.Out).at(0), "3") << tsv.Out;
  EXPECT_EQ(TsvValues(tsv.Out).at(1), "1.25") << tsv.Out;
  EXPECT_EQ(TsvValues(tsv.Out).at(2), "-0.75") << tsv.Out;
}

// Files as labs and spreadsheets write them, each holding the five built-in points: the
// same values, status and messages in every locale, and the same values as the plain file.
TEST(BatchProcess, RealLookingFilesInEveryLocale) {
  struct FileCase {
    const char* Name;
    std::string Text;
    std::vector<std::string> Options;
    int Status = 0;
    std::string Err;  // with "FILE" for the file's path
  };
  const std::vector<FileCase> files = {
      {"csv_with_header.csv", "x,y\n1,2.1\n2,3.9\n3,6.1\n4,7.9\n5,11.0\n", {}, 0, ""},
      {"tabs.tsv", "x\ty\n1\t2.1\n2\t3.9\n3\t6.1\n4\t7.9\n5\t11.0\n", {}, 0, ""},
      {"decimal_comma.csv",
       "x;y\n1;2,1\n2;3,9\n3;6,1\n4;7,9\n5;11,0\n",
       {"--decimal-comma"},
       0,
       ""},
      {"comments.dat",
       "# run 7, 2026-12-01\n\n1 2.1 # first\n2 3.9\n# pause\n3 6.1\n4 7.9\n\n5 11\n",
       {},
       0,
       ""},
      {"three_columns_by_name.csv",
       "time,temp,volts\n1,20.5,2.1\n2,20.7,3.9\n3,20.6,6.1\n4,20.9,7.9\n5,21.0,11.0\n",
       {"--columns=time,volts"},
       0,
       ""},
      {"three_columns_by_number.txt",
       "2.1 0 1\n3.9 0 2\n6.1 0 3\n7.9 0 4\n11.0 0 5\n",
       {"--columns=3,1"},
       0,
       ""},
      {"crlf.csv", "x,y\r\n1,2.1\r\n2,3.9\r\n3,6.1\r\n4,7.9\r\n5,11.0\r\n", {}, 0, ""},
      {"bom.csv",
       "\xEF\xBB\xBFx;y\r\n1;2,1\r\n2;3,9\r\n3;6,1\r\n4;7,9\r\n5;11,0",
       {"--decimal-comma"},
       0,
       ""},
      {"scientific.txt", "1e0 2.1E0\n2.0e+00 39e-1\n3E0 0.61e1\n4 7.9\n5e0 1.10E1\n", {}, 0, ""},
      {"rejected_lines.txt",
       "x y\n1 2.1\n2 3.9\nn/a 5\n3 6.1\n4\n4 7.9\n5 11.0\n6 13 ohm\n1.2.3 4\n",
       {},
       1,
       "FILE:4: 'n/a' is not a number\nFILE:6: too few fields (1, column 2 needed)\n"
       "FILE:9: too many fields (3, 2 expected)\nFILE:10: '1.2.3' is not a number\n"
       "FILE: 5 lines gave points, 4 did not\n"},
  };
  std::vector<std::string> locales = {"C"};
  for (const char* name : {"de_DE", "fr_FR"})
    if (BuildLocale(name)) locales.push_back(std::string(name) + ".UTF-8");
  if (locales.size() < 3) ADD_FAILURE() << "localedef could not build de_DE and fr_FR";
  for (const FileCase& file : files) {
    const std::string path = WriteFile(file.Name, file.Text);
    std::string err = file.Err;
    for (std::size_t at; (at = err.find("FILE")) != std::string::npos;) err.replace(at, 4, path);
    std::string want = kBuiltInValues;
    if (file.Status != 0) want.replace(want.find("rejected  0\n"), 12, "rejected  4\n");
    for (const std::string& locale : locales) {
      SCOPED_TRACE(std::string(file.Name) + " in " + locale);
      std::vector<std::string> args = {"--batch"};
      args.insert(args.end(), file.Options.begin(), file.Options.end());
      args.push_back(path);
      const ChildResult r = RunInLocale(locale, args);
      EXPECT_EQ(r.Status, file.Status);
      EXPECT_EQ(r.Out, want);
      EXPECT_EQ(r.Err, err);
      args.insert(args.begin() + 1, "--format=captions");
      const ChildResult captions = RunInLocale(locale, args);
      EXPECT_EQ(captions.Status, file.Status);
      EXPECT_EQ(captions.Out, kBuiltInCaptions) << "the point, not the comma";
      EXPECT_EQ(captions.Err, err);
    }
  }
}

// One clear line naming the file and the system's reason, status 2, nothing on stdout.
TEST(BatchProcess, FilesThatCannotBeRead) {
  const std::string dir = ScratchDir() + "/a_directory";
  mkdir(dir.c_str(), 0755);
  struct ShapeRow {
    std::string Path, Reason;
  };
  std::vector<ShapeRow> rows = {{ScratchDir() + "/missing.txt", "No such file or directory"},
                                {dir, "Is a directory"}};
  if (geteuid() != 0) {
    const std::string locked = WriteFile("locked.txt", BuiltInText());
    chmod(locked.c_str(), 0);
    rows.push_back({locked, "Permission denied"});
  } else {
    // Permissions do not stop root; a file whose read fails does: a process's own memory
    // at offset 0 is not mapped.
    rows.push_back({"/proc/self/mem", "Input/output error"});
  }
  for (const ShapeRow& row : rows) {
    const ChildResult r = RunLinefit({"--batch", row.Path});
    EXPECT_EQ(r.Status, 2) << row.Path;
    EXPECT_EQ(r.Out, "");
    EXPECT_EQ(r.Err, "linefit: cannot read " + row.Path + ": " + row.Reason + "\n");
  }
}

// A file name is the bytes given on the command line, UTF-8 or not; a message shows an
// ill-formed byte escaped.
TEST(BatchProcess, FileNamesAreTheBytesGiven) {
  const std::string latin1 = WriteFile("caf\xE9.txt", BuiltInText());  // not UTF-8
  const std::string utf8 = WriteFile("caf\xC3\xA9.txt", BuiltInText());
  for (const std::string& file : {latin1, utf8}) {
    const ChildResult r = RunLinefit({"--batch", "--format=captions", file});
    EXPECT_EQ(r.Status, 0) << file;
    EXPECT_EQ(r.Out, kBuiltInCaptions);
    EXPECT_EQ(r.Err, "");
  }
  const ChildResult rejected = RunLinefit(
      {"--batch", "--format=captions", WriteFile("bad\xE9.txt", BuiltInText() + "n/a 5\n")});
  EXPECT_EQ(rejected.Status, 1);
  EXPECT_EQ(rejected.Out, kBuiltInCaptions);
  EXPECT_EQ(rejected.Err, ScratchDir() + "/bad\\xe9.txt:6: too few fields (1, column 2 needed)\n" +
                              ScratchDir() + "/bad\\xe9.txt: 5 lines gave points, 1 did not\n");
  // The plot's name too: the file is there under those very bytes.
  const std::string plot = ScratchDir() + "/plot\xE9.png";
  const ChildResult plotted = RunLinefit({"--batch", "--plot", plot, latin1});
  EXPECT_EQ(plotted.Status, 0);
  EXPECT_EQ(plotted.Err, "");
  EXPECT_TRUE(ReadFile(plot).starts_with("\x89PNG")) << "no PNG named " << plot;
  const ChildResult missing = RunLinefit({"--batch", ScratchDir() + "/missing\xE9.txt"});
  EXPECT_EQ(missing.Status, 2);
  EXPECT_EQ(missing.Err, "linefit: cannot read " + ScratchDir() +
                             "/missing\\xe9.txt: No such file or directory\n");
}

// A NUL byte refuses the input as a whole, at once: /dev/zero ends at its first byte.
TEST(BatchProcess, BinaryFilesAreRefused) {
  std::string binary;
  for (int i = 0; i < 4096; ++i) binary += static_cast<char>((i * 131 + i / 7 + 1) & 0xFF);
  const std::string file = WriteFile("binary.dat", "1 2\n2 3\n3 5\n" + binary);
  for (const std::string& path : {file, std::string("/dev/zero")}) {
    const ChildResult r = RunLinefit({"--batch", path});
    EXPECT_EQ(r.Status, 2);
    EXPECT_EQ(r.Out, "");
    EXPECT_EQ(r.Err, "linefit: " + path + ": not a text file\n");
    EXPECT_LT(r.MaxRssKb, 60 * 1024) << "peak resident set in kB";
  }
}

// What the input holds reaches the terminal only escaped: a title sequence, a bell, a
// clear-screen and C1 controls stay text.
TEST(BatchProcess, InputEchoedOnStandardErrorCannotDriveTheTerminal) {
  const std::string file = WriteFile("hostile.txt",
                                     "0 1\nx\033]0title\007y 1\n1 2\n\033[2J 1\n2 3\n\xC2\x9B"
                                     "5 6\n3 5\n");
  const ChildResult r = RunLinefit({"--batch", "--format=tsv", file});
  EXPECT_EQ(r.Status, 1);
  EXPECT_EQ(r.Err, file + ":2: 'x\\x1b]0title\\x07y' is not a number\n" + file +
                       ":4: '\\x1b[2J' is not a number\n" + file +
                       ":6: '\\xc2\\x9b5' is not a number\n" + file +
                       ": 4 lines gave points, 3 did not\n");
  // A notice under the window's rules quotes the whole line, escaped as well.
  const ChildResult window =
      RunLinefit({"--batch", "--window-rules", "--format=captions",
                  WriteFile("hostile2.txt", "x\033]0;t\007 1\n1 2\n2 3\n3 5\n")});
  EXPECT_EQ(window.Status, 1);
  EXPECT_EQ(window.Err,
            "The string x\\x1b]0;t\\x07 in position 9 of line x\\x1b]0;t\\x07 1 is not a valid "
            "number, line will be ignored\n");
}

// Past ten rejections only their number is told, and every line is counted.
TEST(BatchProcess, ManyRejectedLines) {
  std::string text = "1 2\n2 3\n3 5\n";
  for (int i = 0; i < 25; ++i) text += "bad\n";
  const std::string file = WriteFile("many.txt", text);
  const ChildResult r = RunLinefit({"--batch", "--format=tsv", file});
  EXPECT_EQ(r.Status, 1);
  std::string want;
  for (int line = 4; line < 14; ++line)
    want += file + ":" + std::to_string(line) + ": too few fields (1, column 2 needed)\n";
  want += file + ": 15 more lines gave no point\n" + file + ": 3 lines gave points, 25 did not\n";
  EXPECT_EQ(r.Err, want);
  EXPECT_EQ(TsvValues(r.Out).at(8), "25") << r.Out;
}

// A file named on the command line is read in parts on every core, standard input as one
// stream: the same results and the same messages, line numbers of rejections in late
// parts included.
TEST(BatchProcess, AFileReadInPartsAsOneStream) {
  std::string text = "# made by a logger\nt,volts\n";
  for (int i = 1; i <= 400000; ++i) {
    text += i % 40009 == 0 ? "n/a," + std::to_string(i) + "\n"
                           : std::to_string(i % 977) + "." + std::to_string(i % 13) + "," +
                                 std::to_string(i % 101) + ".25\n";
  }
  const std::string file = WriteFile("parts.csv", text);
  ASSERT_GT(text.size(), 4u << 20);
  const ChildResult parts = RunLinefit({"--batch", "--format=tsv", file});
  const ChildResult stream = RunLinefit({"--batch", "--format=tsv"}, FedBy([&](int fd) {
                                          EXPECT_EQ(write(fd, text.data(), text.size()),
                                                    static_cast<ssize_t>(text.size()));
                                        }));
  EXPECT_EQ(parts.Status, 1);
  EXPECT_EQ(parts.Out, stream.Out);
  std::string err = stream.Err;
  for (std::size_t at; (at = err.find("standard input")) != std::string::npos;)
    err.replace(at, std::strlen("standard input"), file);
  EXPECT_EQ(parts.Err, err);
  EXPECT_NE(parts.Err.find(file + ":360083: 'n/a' is not a number\n"), std::string::npos)
      << parts.Err;
}

// A usage or file error: status 2, nothing on standard output but what was written before
// the error, and one line on standard error.
TEST(BatchProcess, UsageErrors) {
  const std::string file = WriteFile("usage.txt", BuiltInText());
  const std::string inPng = WriteFile("in.png", BuiltInText());
  const std::string columns = WriteFile("columns.csv", "x,y\n1,2\n2,3\n");
  const std::string nowhere = ScratchDir() + "/no/such/dir/p.png";
  const std::string fullPng = ScratchDir() + "/full.png";
  unlink(fullPng.c_str());
  ASSERT_EQ(symlink("/dev/full", fullPng.c_str()), 0);
  const std::string kTry = "; try 'linefit --help'\n";
  struct UsageRow {
    const char* Name;
    std::vector<std::string> Args;
    std::string Err;
    std::string Out;  // what the results had written before the error
    ChildOptions Options;
  };
  const UsageRow rows[] = {
      {"unknown option", {"--bogus"}, "linefit: unknown option '--bogus'" + kTry, "", {}},
      {"unknown format",
       {"--batch", "--format=csv", file},
       "linefit: unknown format 'csv' (values, captions, tsv or json)" + kTry,
       "",
       {}},
      {"plot not PNG",
       {"--batch", "--plot", "p.jpg", file},
       "linefit: the plot is written as PNG; its name must end in .png: p.jpg\n",
       "",
       {}},
      {"plot named only png",
       {"--batch", "--plot", "png", file},
       "linefit: the plot is written as PNG; its name must end in .png: png\n",
       "",
       {}},
      {"plot over the input file",
       {"--batch", "--plot", inPng, ScratchDir() + "/in.png"},
       "linefit: the plot would overwrite the input " + inPng + "\n",
       "",
       {}},
      {"plot over standard input",
       {"--batch", "--plot", inPng},
       "linefit: the plot would overwrite the input " + inPng + "\n",
       "",
       StandardInput(inPng)},
      {"unknown column in a header",
       {"--batch", "--columns=z,y", columns},
       "linefit: " + columns + ": no column named 'z' (the columns: x, y)\n",
       "",
       {}},
      {"no header to name a column",
       {"--batch", "--columns=x,y", file},
       "linefit: " + file + ": no column named 'x' (no header)\n",
       "",
       {}},
      {"plot without its name",
       {"--batch", file, "--plot"},
       "linefit: missing value after '--plot'" + kTry,
       "",
       {}},
      {"scale not a number",
       {"--batch", "--scale", "abc", "--plot", "x.png", file},
       "linefit: the scale 'abc' is not a number from 0.25 to 16" + kTry,
       "",
       {}},
      {"scale zero",
       {"--batch", "--scale=0", "--plot", "x.png", file},
       "linefit: the scale '0' is not a number from 0.25 to 16" + kTry,
       "",
       {}},
      {"scale too large",
       {"--batch", "--scale=100", "--plot", "x.png", file},
       "linefit: the scale '100' is not a number from 0.25 to 16" + kTry,
       "",
       {}},
      {"a plot of two files",
       {"--batch", "--plot", "x.png", file, file},
       "linefit: --plot takes one FILE, 2 given" + kTry,
       "",
       {}},
      {"plot without --batch",
       {"--plot", "x.png", file},
       "linefit: --plot needs --batch" + kTry,
       "",
       {}},
      {"results to a full device",
       {"--batch", file},
       "linefit: cannot write the results: No space left on device\n",
       "",
       StandardOutput("/dev/full")},
      {"plot into a missing directory",
       {"--batch", "--plot", nowhere, file},
       "linefit: cannot write " + nowhere + ": No such file or directory\n",
       kBuiltInValues,
       {}},
      // A device is written in place, never renamed over: through a link with a .png name.
      {"plot through a link to a full device",
       {"--batch", "--plot", fullPng, file},
       "linefit: cannot write " + fullPng + ": No space left on device\n",
       kBuiltInValues,
       {}},
  };
  for (const UsageRow& row : rows) {
    SCOPED_TRACE(row.Name);
    const ChildResult r = RunLinefit(row.Args, row.Options);
    EXPECT_EQ(r.Status, 2);
    EXPECT_EQ(r.Out, row.Out);
    EXPECT_EQ(r.Err, row.Err);
  }
}

// A plot that does not fit on its file system: one line, status 2, and no file, neither
// the plot nor a temporary one; the captions are written all the same.
TEST(BatchProcess, PlotToAFullFileSystem) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
  const std::string dir = ScratchDir() + "/full_fs";
  mkdir(dir.c_str(), 0700);
  if (mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=4k") != 0)
    GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
  {
    std::ofstream filler(dir + "/filler", std::ios::binary);
    filler << std::string(4096, 'f');  // the one page the file system has
  }
  const ChildResult r =
      RunLinefit({"--batch", "--plot", dir + "/p.png", WriteFile("full.txt", BuiltInText())});
  std::vector<std::string> left;
  if (DIR* d = opendir(dir.c_str())) {
    while (const dirent* e = readdir(d))
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
        left.push_back(e->d_name);
    closedir(d);
  }
  umount(dir.c_str());
  rmdir(dir.c_str());
  EXPECT_EQ(r.Status, 2);
  EXPECT_EQ(r.Out, kBuiltInValues);
  EXPECT_EQ(r.Err, "linefit: cannot write " + dir + "/p.png: No space left on device\n");
  EXPECT_EQ(left, std::vector<std::string>{"filler"});
}

TEST(BatchProcess, PlotAtAScale) {
  const std::string png = ScratchDir() + "/scaled.png";
  const ChildResult r =
      RunLinefit({"--batch", "--plot", png, "--scale", "1.5", WriteFile("s.txt", BuiltInText())});
  EXPECT_EQ(r.Status, 0);
  EXPECT_EQ(r.Out, kBuiltInValues);
  EXPECT_EQ(r.Err, "");
  const std::string bytes = ReadFile(png);
  ASSERT_GT(bytes.size(), 24u);
  ASSERT_EQ(bytes.substr(1, 3), "PNG");
  auto be32 = [&](std::size_t at) {
    return (static_cast<unsigned char>(bytes[at]) << 24) |
           (static_cast<unsigned char>(bytes[at + 1]) << 16) |
           (static_cast<unsigned char>(bytes[at + 2]) << 8) |
           static_cast<unsigned char>(bytes[at + 3]);
  };
  EXPECT_EQ(be32(16), 989);  // round(659 * 1.5)
  EXPECT_EQ(be32(20), 407);  // round(271 * 1.5) = round(406.5)
}

TEST(BatchProcess, PlotToStandardOutput) {
  const std::string file = WriteFile("stdout.txt", BuiltInText());
  const std::string png = ScratchDir() + "/same.png";
  ASSERT_EQ(RunLinefit({"--batch", "--plot", png, file}).Status, 0);
  const ChildResult r = RunLinefit({"--batch", "--plot", "-", file});
  EXPECT_EQ(r.Status, 0);
  EXPECT_EQ(r.Err, "");
  EXPECT_EQ(r.Out, ReadFile(png)) << "the PNG alone, as the named file holds it";
}

// A line longer than 1 MiB streams past and is rejected; nothing holds it whole.
TEST(BatchProcess, OverlongLineIsRejectedWhileItStreams) {
  const ChildResult r = RunLinefit(
      {"--batch"}, FedBy([&](int fd) {
        const std::string start = "1 2\n";
        EXPECT_EQ(write(fd, start.data(), start.size()), 4);
        const std::string block(1 << 20, '7');
        for (int i = 0; i < 200; ++i)
          if (write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size())) break;
        const std::string end = " 1\n2 3\n3 5";
        EXPECT_EQ(write(fd, end.data(), end.size()), static_cast<ssize_t>(end.size()));
      }));
  EXPECT_EQ(r.Status, 1);
  EXPECT_EQ(r.Err,
            "standard input:2: line longer than 1048576 bytes\n"
            "standard input: 3 lines gave points, 1 did not\n");
  EXPECT_TRUE(r.Out.starts_with("n         3\n")) << r.Out;
  EXPECT_LT(r.MaxRssKb, 60 * 1024) << "peak resident set in kB";
}

// Memory follows the points, not the text: 10^7 lines of one number each (each rejected,
// counted, not kept), 120 MB streamed through a pipe.
TEST(BatchProcess, TenMillionLinesStreamInSmallMemory) {
  const ChildResult r = RunLinefit(
      {"--batch"}, FedBy([&](int fd) {
        std::string block;
        for (int i = 0; i < 10000; ++i) block += "12345678901\n";
        for (int i = 0; i < 1000; ++i)
          if (write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size())) break;
      }));
  EXPECT_EQ(r.Status, 1);
  EXPECT_TRUE(
      r.Err.ends_with("standard input: 9999990 more lines gave no point\n"
                      "standard input: 0 lines gave points, 10000000 did not\n"
                      "linefit: standard input: the fit needs at least two different X "
                      "and two different Y values\n"))
      << r.Err.substr(r.Err.size() > 400 ? r.Err.size() - 400 : 0);
  EXPECT_LT(r.MaxRssKb, 60 * 1024) << "peak resident set in kB";
}

}  // namespace
