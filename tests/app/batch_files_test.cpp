// `linefit --batch FILE...` as a user runs it: the built program over several files, each
// file's output checked against the program's own run on that file alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/built_in_points.h"
#include "support/run_linefit.h"
#include "support/temp_files.h"

namespace {

using fit::testing::ChildResult;
using fit::testing::RunLinefit;
using fit::testing::ScratchDir;
using fit::testing::WriteFile;

std::vector<std::string> Args(const std::vector<std::string>& options,
                              const std::vector<std::string>& files) {
  std::vector<std::string> args = {"--batch"};
  args.insert(args.end(), options.begin(), options.end());
  args.insert(args.end(), files.begin(), files.end());
  return args;
}

// The first line of a tsv output, its newline included, and the rest.
std::string FirstLine(const std::string& text) {
  return text.substr(0, text.find('\n') + 1);
}
std::string AfterFirstLine(const std::string& text) {
  return text.substr(text.find('\n') + 1);
}

// Each format over three files gives each file's own results, in the order given, marked
// with its name; the marks are built here from the single runs.
TEST(BatchFiles, EachFileOnItsOwnInOrder) {
  const std::string a = WriteFile("a.txt", "0 0\n1 1\n2 2.5\n");
  const std::string b = WriteFile("b.txt", "time volts\n0.5 0.071\n1 0.128\n1.5 0.190\n");
  const std::string c = WriteFile("c.txt", "1 3\n2 1\n3 -2\n4 -7\n");
  const std::vector<std::string> files = {b, a, c};
  const struct {
    const char* Name;
    std::vector<std::string> Options;
  } rows[] = {
      {"values", {}},
      {"captions", {"--format=captions"}},
      {"tsv", {"--format=tsv"}},
      {"json", {"--format=json"}},
      {"window rules", {"--window-rules", "--format=captions"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    std::string expected;
    int status = 0;
    for (const std::string& file : files) {
      const ChildResult alone = RunLinefit(Args(row.Options, {file}));
      status = std::max(status, alone.Status);
      ASSERT_FALSE(alone.Out.empty());
      if (row.Options.empty() || row.Options.back() == "--format=captions") {
        if (!expected.empty()) expected += '\n';
        expected += "==> " + file + " <==\n" + alone.Out;
      } else if (row.Options.back() == "--format=tsv") {
        if (expected.empty()) expected = "file\t" + FirstLine(alone.Out);
        expected += file + '\t' + AfterFirstLine(alone.Out);
      } else {
        expected += "{\"file\": \"" + file + "\", " + alone.Out.substr(1);
      }
    }
    const ChildResult r = RunLinefit(Args(row.Options, files));
    EXPECT_EQ(r.Status, status);
    EXPECT_EQ(r.Out, expected);
  }
}

// The exact forms of the marks: the tsv header, and a JSON object a line whose first key
// is the file's name, escaped as JSON escapes it.
TEST(BatchFiles, TheFileColumnAndTheFileKey) {
  const std::string a = WriteFile("exact_a.txt", "0 0\n1 1\n");
  const std::string b = WriteFile("exact \"b\"\\.txt", "0 1\n1 3\n2 5\n");
  const ChildResult tsv = RunLinefit({"--batch", "--format=tsv", a, b});
  EXPECT_EQ(tsv.Status, 0);
  EXPECT_EQ(FirstLine(tsv.Out),
            "file\tn\tM\tB\tR\tR2\tse_M\tse_B\ts\trejected\tdf\tR2_adj\tt_M\tp_M\tt_B\tp_B\t"
            "level\tci_M_low\tci_M_high\tci_B_low\tci_B_high\tF\tp_F\tSS_reg\tSS_res\n");
  EXPECT_TRUE(FirstLine(AfterFirstLine(tsv.Out)).starts_with(a + "\t2\t1\t0\t")) << tsv.Out;
  // A name's backslash doubled, as in every message that quotes a name.
  const std::string bInTsv = ScratchDir() + "/exact \"b\"\\\\.txt";
  EXPECT_TRUE(AfterFirstLine(AfterFirstLine(tsv.Out)).starts_with(bInTsv + "\t3\t2\t1\t"))
      << tsv.Out;
  const ChildResult json = RunLinefit({"--batch", "--format=json", a, b});
  EXPECT_EQ(json.Status, 0);
  EXPECT_EQ(json.Err, "");
  const std::string first = FirstLine(json.Out);
  const std::string second = AfterFirstLine(json.Out);
  EXPECT_TRUE(first.starts_with("{\"file\": \"" + a + "\", \"n\": 2, \"M\": 1, \"B\": 0, "))
      << first;
  EXPECT_TRUE(first.ends_with(", \"header\": []}\n")) << first;
  const std::string escapedB = ScratchDir() + "/exact \\\"b\\\"\\\\.txt";
  EXPECT_TRUE(second.starts_with("{\"file\": \"" + escapedB + "\", \"n\": 3, \"M\": 2, \"B\": 1, "))
      << second;
  EXPECT_EQ(std::count(json.Out.begin(), json.Out.end(), '\n'), 2) << json.Out;
}

// A file that gives no results is reported and skipped; the run goes on, and the status is
// the highest of the files' (0 clean, 1 rejected lines or no fit, 2 not read).
TEST(BatchFiles, AFileWithoutResultsIsReportedAndTheRunGoesOn) {
  const std::string good = WriteFile("good.txt", "0 0\n1 1\n2 2.5\n");
  const std::string rejected = WriteFile("rejected.txt", "0 0\n1 1\nx 3\n2 2.5\n");
  const std::string flat = WriteFile("flat.txt", "1 2\n2 2\n");
  const std::string missing = ScratchDir() + "/missing.txt";
  const std::string binary = WriteFile("binary.txt", std::string("0 0\n\0\n", 6));
  const std::string good2 = "==> " + good + " <==\n";
  const struct {
    const char* Name;
    std::vector<std::string> Files;
    int Status;
    std::string Blocks;  // the names of the blocks written, in order
  } rows[] = {
      {"all clean", {good, good}, 0, good2 + good2},
      {"rejected lines", {good, rejected}, 1, good2 + "==> " + rejected + " <==\n"},
      {"no fit", {flat, good}, 1, good2},
      {"missing between two", {good, missing, good}, 2, good2 + good2},
      {"missing after rejected lines", {rejected, missing}, 2, "==> " + rejected + " <==\n"},
      {"binary", {binary, good}, 2, good2},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    const ChildResult r = RunLinefit(Args({"--format=captions"}, row.Files));
    EXPECT_EQ(r.Status, row.Status) << r.Err;
    std::string blocks;
    std::istringstream lines(r.Out);
    for (std::string line; std::getline(lines, line);)
      if (line.starts_with("==> ")) blocks += line + '\n';
    EXPECT_EQ(blocks, row.Blocks);
    for (const std::string& file : row.Files) {
      const ChildResult alone = RunLinefit(Args({"--format=captions"}, {file}));
      EXPECT_NE(r.Err.find(alone.Err), std::string::npos) << file << ": " << r.Err;
    }
  }
  const ChildResult r = RunLinefit({"--batch", good, missing});
  EXPECT_EQ(r.Err, "linefit: cannot read " + missing + ": No such file or directory\n");
}

// One FILE writes exactly what it always did: no name, no file column, no file key.
TEST(BatchFiles, OneFileIsWrittenAsAlone) {
  const std::string a = WriteFile("alone.txt", "0 0\n1 1\n2 2.5\n");
  for (const char* format : {"values", "captions", "tsv", "json"}) {
    SCOPED_TRACE(format);
    const ChildResult r = RunLinefit({"--batch", std::string("--format=") + format, a});
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Out.find(a), std::string::npos) << r.Out;
    EXPECT_EQ(r.Out.find("file"), std::string::npos) << r.Out;
  }
}

// Standard input among the files is named as head names it.
TEST(BatchFiles, StandardInputAmongTheFiles) {
  const std::string a = WriteFile("stdin_a.txt", "0 0\n1 1\n2 2.5\n");
  fit::testing::ChildOptions options;
  options.InputPath = a;
  const ChildResult r = RunLinefit({"--batch", "--format=tsv", a, "-"}, options);
  EXPECT_EQ(r.Status, 0);
  const std::string first = FirstLine(AfterFirstLine(r.Out));
  const std::string second = AfterFirstLine(AfterFirstLine(r.Out));
  ASSERT_TRUE(first.starts_with(a + '\t')) << r.Out;
  ASSERT_TRUE(second.starts_with("standard input\t")) << r.Out;
  EXPECT_EQ(first.substr(a.size()), second.substr(14));
}

// The help's three examples run as given on the example files that are installed with
// the program, and give results from every line.
TEST(BatchFiles, TheHelpsExamplesRunOnTheExampleFiles) {
  const ChildResult help = RunLinefit({"--help"});
  std::istringstream lines(help.Out);
  int examples = 0;
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("  linefit ")) continue;
    ++examples;
    std::vector<std::string> args;
    std::istringstream words(line.substr(10));
    for (std::string word; words >> word;) {
      if (!word.starts_with("-")) {
        // norris.dat is the tests' copy, installed as an example; the others are examples.
        word = (word == "norris.dat" ? std::string(FIT_TEST_DATA) : std::string(FIT_EXAMPLES)) +
               "/" + word;
      }
      args.push_back(word);
    }
    SCOPED_TRACE(line);
    const ChildResult r = RunLinefit(args);
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_FALSE(r.Out.empty());
  }
  EXPECT_EQ(examples, 3) << help.Out;
  for (const char* status : {"\n  0  ", "\n  1  ", "\n  2  ", "\n  3  "})
    EXPECT_NE(help.Out.find(status), std::string::npos) << status;
}

}  // namespace
