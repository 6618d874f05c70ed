// `linefit --batch --partial` on parts of the data and `linefit --merge` of their lines, as
// the built program: the merged output is byte for byte what one run over all the data
// writes, with the same status, whatever the order and however the data were split.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/run_linefit.h"
#include "support/temp_files.h"

namespace {

using fit::testing::ChildOptions;
using fit::testing::ChildResult;
using fit::testing::ReadFile;
using fit::testing::RunLinefit;
using fit::testing::ScratchDir;
using fit::testing::WriteFile;

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const char* const kFormats[] = {"--format=values", "--format=captions", "--format=tsv",
                                "--format=json"};

// A logger's file: a comment, the header, lines with a value missing now and then.
std::string LoggerLine(int i) {
  if (i % 997 == 0) return "n/a," + std::to_string(i) + "\n";
  return std::to_string(1735689600 + i) + "," + std::to_string(i % 89) + "." +
         std::to_string(i % 7) + "\n";
}

// The data as one file, and as parts cut at line ends, the header repeated in each part.
struct Split {
  std::string Whole;
  std::vector<std::string> Parts;
};

Split SplitAt(const std::string& name, const std::string& header, int lines,
              const std::vector<int>& cuts) {
  Split split;
  std::string whole = "# logger 7\n" + header, part = whole;
  std::size_t next = 0;
  for (int i = 1; i <= lines; ++i) {
    if (next < cuts.size() && i == cuts[next]) {
      split.Parts.push_back(WriteFile(name + ".part" + std::to_string(split.Parts.size()), part));
      part = header;
      ++next;
    }
    whole += LoggerLine(i);
    part += LoggerLine(i);
  }
  split.Parts.push_back(WriteFile(name + ".part" + std::to_string(split.Parts.size()), part));
  split.Whole = WriteFile(name, whole);
  return split;
}

// Runs --partial on every part; its lines, one file each.
std::vector<std::string> Partials(const std::vector<std::string>& parts,
                                  const std::vector<std::string>& reading,
                                  std::vector<ChildResult>* runs = nullptr) {
  std::vector<std::string> files;
  for (const std::string& part : parts) {
    const ChildResult r = RunLinefit(Join(Join({"--batch", "--partial"}, reading), {part}));
    EXPECT_LE(r.Status, 1) << r.Err;
    EXPECT_TRUE(r.Out.starts_with("linefit-partial/1 ")) << r.Out;
    static int made = 0;
    files.push_back(WriteFile("partial" + std::to_string(made++), r.Out));
    if (runs != nullptr) runs->push_back(r);
  }
  return files;
}

TEST(PartialMerge, PartsInAnyOrderGiveOneRunsOutputInEveryFormat) {
  const Split split = SplitAt("logger.csv", "time,volts\n", 5000, {1200, 1201, 3994});
  const std::vector<std::string> reading = {"--columns=time,volts"};
  std::vector<ChildResult> runs;
  const std::vector<std::string> partials = Partials(split.Parts, reading, &runs);
  ASSERT_EQ(partials.size(), 4u);
  // Each part names its own rejected lines, numbered in the part: line 1994 of the data is
  // line 1994 - 1200 + 1 of the third part (after its header).
  EXPECT_NE(runs[2].Err.find(split.Parts[2] + ":795: 'n/a' is not a number\n"), std::string::npos)
      << runs[2].Err;
  EXPECT_EQ(runs[1].Status, 0) << runs[1].Err;  // one line, no rejection

  std::string everyPart;
  for (const std::string& file : partials) everyPart += ReadFile(file);
  const std::string empty = WriteFile("no_parts", "");
  const std::vector<std::vector<std::string>> orders = {
      {partials[0], partials[1], partials[2], partials[3]},
      {partials[3], partials[2], empty, partials[1], partials[0]},
      {partials[2], partials[0], partials[3], partials[1]},
  };
  for (const char* format : kFormats) {
    SCOPED_TRACE(format);
    const ChildResult one = RunLinefit(Join({"--batch", format}, Join(reading, {split.Whole})));
    ASSERT_EQ(one.Status, 1) << one.Err;
    ASSERT_FALSE(one.Out.empty());
    for (const std::vector<std::string>& order : orders) {
      const ChildResult merged = RunLinefit(Join({"--merge", format}, order));
      EXPECT_EQ(merged.Out, one.Out);
      EXPECT_EQ(merged.Status, one.Status);
      EXPECT_EQ(merged.Err, "");
    }
    // All the lines in one stream.
    ChildOptions input;
    input.Feed = [&](int fd) {
      EXPECT_EQ(write(fd, everyPart.data(), everyPart.size()),
                static_cast<ssize_t>(everyPart.size()));
    };
    const ChildResult piped = RunLinefit({"--merge", format, "-"}, input);
    EXPECT_EQ(piped.Out, one.Out);
    EXPECT_EQ(piped.Status, one.Status);
  }
  const ChildResult json = RunLinefit({"--merge", "--format=json", partials[1], partials[0]});
  EXPECT_TRUE(json.Out.ends_with("\"header\": [\"time\", \"volts\"]}\n")) << json.Out;
}

// Columns by number need no header in the later parts: the first part's is the header.
// Parts with no point, or only a header, change nothing. Without rejected lines the status
// is 0, as one run's.
TEST(PartialMerge, HeadersAndEmptyParts) {
  std::string data = "x y\n";
  for (int i = 0; i < 300; ++i) data += std::to_string(i) + " " + std::to_string(i * i % 17) + "\n";
  const std::string whole = WriteFile("numbers.txt", data);
  const std::size_t cut = data.find("150 ");
  const std::vector<std::string> parts = {
      WriteFile("numbers.a", data.substr(0, cut)), WriteFile("numbers.b", data.substr(cut)),
      WriteFile("numbers.empty", ""), WriteFile("numbers.blank", "\n# nothing\n\n"),
      WriteFile("numbers.header", "x y\n")};
  const std::vector<std::string> partials = Partials(parts, {});
  const ChildResult one = RunLinefit({"--batch", "--format=json", whole});
  ASSERT_EQ(one.Status, 0) << one.Err;
  const ChildResult merged = RunLinefit({"--merge", "--format=json", partials[2], partials[1],
                                         partials[4], partials[3], partials[0]});
  EXPECT_EQ(merged.Out, one.Out);
  EXPECT_EQ(merged.Status, 0) << merged.Err;

  // Only empty parts: the fit of no point, as one run over an empty file.
  const ChildResult none = RunLinefit({"--merge", partials[2], partials[3]});
  const ChildResult emptyRun = RunLinefit({"--batch", parts[2]});
  EXPECT_EQ(none.Out, emptyRun.Out);
  EXPECT_EQ(none.Out, "");
  EXPECT_EQ(none.Status, 1);
  EXPECT_EQ(none.Err,
            "linefit: the merged parts: the fit needs at least two different X and "
            "two different Y values\n");
  const ChildResult nothing = RunLinefit({"--merge"});  // standard input: /dev/null
  EXPECT_EQ(nothing.Status, 1);
  EXPECT_EQ(nothing.Err,
            "linefit: standard input: the fit needs at least two different X and "
            "two different Y values\n");
}

// Rejected lines and the window's notices carry into the merged status; the window's rules
// go with the parts.
TEST(PartialMerge, WindowRulesAndCountsCarryOver) {
  const std::string a = WriteFile("window.a", "1 2.1\n2 3.9\nfoo\n");
  const std::string b = WriteFile("window.b", "3 6.1\n4 7.9\n5 11.0\n");
  const std::string whole = WriteFile("window.all", "1 2.1\n2 3.9\nfoo\n3 6.1\n4 7.9\n5 11.0\n");
  const std::vector<std::string> partials = Partials({a, b}, {"--window-rules"});
  for (const char* format : kFormats) {
    SCOPED_TRACE(format);
    const ChildResult one = RunLinefit({"--batch", "--window-rules", format, whole});
    const ChildResult merged = RunLinefit({"--merge", format, partials[1], partials[0]});
    EXPECT_EQ(merged.Out, one.Out);
    EXPECT_EQ(merged.Status, one.Status);
    EXPECT_EQ(merged.Status, 1);
  }
  // A file part read the other way cannot join them.
  const std::vector<std::string> other = Partials({b}, {});
  const ChildResult mixed = RunLinefit({"--merge", partials[0], other[0]});
  EXPECT_EQ(mixed.Status, 2);
  EXPECT_EQ(mixed.Out, "");
  EXPECT_EQ(mixed.Err, "linefit: " + other[0] + ":1: read otherwise than " + partials[0] + ":1\n");
}

// Each part fits nothing alone; merged, M is twice the largest finite value: one run's
// arithmetic error, status 3.
TEST(PartialMerge, AnArithmeticErrorOfTheMergedFit) {
  const std::string max = "1.18973149535723176502E4932";
  const std::string a = WriteFile("huge.a", "0 -" + max + "\n");
  const std::string b = WriteFile("huge.b", "1 " + max + "\n");
  const std::string whole = WriteFile("huge.all", "0 -" + max + "\n1 " + max + "\n");
  const std::vector<std::string> partials = Partials({a, b}, {});
  const ChildResult one = RunLinefit({"--batch", whole});
  const ChildResult merged = RunLinefit({"--merge", partials[0], partials[1]});
  EXPECT_EQ(one.Status, 3) << one.Err;
  EXPECT_EQ(one.Err, "linefit: " + whole + ": Floating point overflow.\n");
  EXPECT_EQ(merged.Status, 3);
  EXPECT_EQ(merged.Out, one.Out);
  EXPECT_EQ(merged.Err, "linefit: the merged parts: Floating point overflow.\n");
}

// Weighted parts carry the weighted sums; merged with the model and level given to --merge,
// they give one weighted run's output with those options, byte for byte. Weighted and
// unweighted parts do not mix, and the model and level go with --merge, not --partial.
TEST(PartialMerge, WeightedPartsGiveOneWeightedRun) {
  std::string data = "t,v,sigma\n";
  for (int i = 1; i <= 400; ++i)
    data += std::to_string(i) + "," + std::to_string(3 * i % 101) + ".5," +
            (i % 97 == 0 ? std::string("0") : std::to_string(i % 5 + 1) + ".25") + "\n";
  const std::size_t cut = data.find("\n151,") + 1;
  const std::string whole = WriteFile("weighted.csv", data);
  const std::vector<std::string> parts = {
      WriteFile("weighted.a", data.substr(0, cut)),
      WriteFile("weighted.b", "t,v,sigma\n" + data.substr(cut))};
  const std::vector<std::string> reading = {"--columns=t,v", "--y-errors=sigma"};
  std::vector<ChildResult> runs;
  const std::vector<std::string> partials = Partials(parts, reading, &runs);
  ASSERT_EQ(partials.size(), 2u);
  EXPECT_NE(runs[0].Out.find(" weights=y-errors:sigma "), std::string::npos) << runs[0].Out;
  EXPECT_NE(runs[0].Out.find(" weighted-sums/1 "), std::string::npos) << runs[0].Out;
  EXPECT_NE(runs[0].Err.find(parts[0] + ":98: error '0' is not positive\n"), std::string::npos)
      << runs[0].Err;
  const std::vector<std::vector<std::string>> models = {
      {}, {"--through-origin"}, {"--level=0.9"}, {"--through-origin", "--level=0.999"}};
  for (const std::vector<std::string>& model : models) {
    for (const char* format : kFormats) {
      SCOPED_TRACE(std::string(format) + (model.empty() ? "" : " " + model.back()));
      const ChildResult one =
          RunLinefit(Join(Join(Join({"--batch", format}, model), reading), {whole}));
      ASSERT_EQ(one.Status, 1) << one.Err;
      ASSERT_FALSE(one.Out.empty());
      const ChildResult merged =
          RunLinefit(Join(Join({"--merge", format}, model), {partials[1], partials[0]}));
      EXPECT_EQ(merged.Out, one.Out);
      EXPECT_EQ(merged.Status, one.Status);
      EXPECT_EQ(merged.Err, "");
    }
  }
  // The weighted fit's own values are there: chi2 after SS_res.
  const ChildResult tsv = RunLinefit({"--merge", "--format=tsv", partials[0], partials[1]});
  EXPECT_TRUE(tsv.Out.starts_with("n\tM\tB\tR\tR2\tse_M\tse_B\ts\trejected\t")) << tsv.Out;
  EXPECT_NE(tsv.Out.find("\tSS_res\tchi2\tchi2_red\n"), std::string::npos) << tsv.Out;

  const std::vector<std::string> plain = Partials({parts[1]}, {"--columns=t,v"});
  const ChildResult mixed = RunLinefit({"--merge", partials[0], plain[0]});
  EXPECT_EQ(mixed.Status, 2);
  EXPECT_EQ(mixed.Out, "");
  EXPECT_EQ(mixed.Err, "linefit: " + plain[0] + ":1: sums without weights, but " + partials[0] +
                           ":1's are weighted\n");
  const ChildResult mixedOtherWay = RunLinefit({"--merge", plain[0], partials[0]});
  EXPECT_EQ(mixedOtherWay.Status, 2);
  EXPECT_EQ(mixedOtherWay.Err,
            "linefit: " + partials[0] + ":1: weighted sums, but " + plain[0] + ":1's are not\n");
  const std::vector<std::string> weights =
      Partials({parts[1]}, {"--columns=t,v", "--weights=sigma"});
  const ChildResult otherKind = RunLinefit({"--merge", partials[0], weights[0]});
  EXPECT_EQ(otherKind.Status, 2);
  EXPECT_EQ(otherKind.Err,
            "linefit: " + weights[0] + ":1: read otherwise than " + partials[0] + ":1\n");
  for (const char* option : {"--level=0.9", "--through-origin"}) {
    SCOPED_TRACE(option);
    const ChildResult refused = RunLinefit({"--batch", "--partial", option, parts[0]});
    EXPECT_EQ(refused.Status, 2);
    EXPECT_EQ(refused.Out, "");
    EXPECT_EQ(refused.Err,
              "linefit: --partial writes the sums, which serve every model; --level and "
              "--through-origin go with --merge; try 'linefit --help'\n");
  }
  const ChildResult reading2 = RunLinefit({"--merge", "--y-errors=sigma", partials[0]});
  EXPECT_EQ(reading2.Status, 2);
  EXPECT_EQ(reading2.Err,
            "linefit: --y-errors does not combine with --merge; try 'linefit --help'\n");
}

// A line that is not a partial result, a header that disagrees, a file that cannot be read:
// status 2, no results, one line naming the file and line.
TEST(PartialMerge, BadInputIsAUsageError) {
  const std::string good =
      RunLinefit({"--batch", "--partial", WriteFile("good.txt", "1 2\n2 3\n")}).Out;
  const std::string named =
      RunLinefit({"--batch", "--partial", WriteFile("named.txt", "a b\n1 2\n2 5\n")}).Out;
  const std::string other =
      RunLinefit({"--batch", "--partial", WriteFile("other.txt", "c d\n1 2\n2 5\n")}).Out;
  ASSERT_TRUE(good.ends_with("\n"));
  struct Row {
    const char* name;
    std::string text;
    std::string error;  // after "linefit: FILE"
  };
  const Row rows[] = {
      {"garbage", "1 2\n", ":1: not a partial result (linefit --batch --partial)"},
      {"a good line, then a cut one", good + good.substr(0, good.size() / 2),
       ":2: not a partial result (linefit --batch --partial)"},
      {"a blank line between", good + "\n" + good,
       ":2: not a partial result (linefit --batch --partial)"},
      {"CRLF", good.substr(0, good.size() - 1) + "\r\n",
       ":1: not a partial result (linefit --batch --partial)"},
      {"binary", std::string("\0\x01\x02", 3),
       ":1: not a partial result (linefit --batch --partial)"},
      {"a line of 10 MB", std::string(10 << 20, 'x') + "\n" + good,
       ":1: not a partial result (linefit --batch --partial)"},
      {"two headers", named + good + other, ":3: another header than FILE:1's"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string file = WriteFile("bad.part", row.text);
    const ChildResult r = RunLinefit({"--merge", file});
    EXPECT_EQ(r.Status, 2);
    EXPECT_EQ(r.Out, "");
    std::string error = row.error;
    if (const std::size_t at = error.find("FILE"); at != std::string::npos)
      error.replace(at, 4, file);
    EXPECT_EQ(r.Err, "linefit: " + file + error + "\n");
  }
  const ChildResult missing = RunLinefit({"--merge", ScratchDir() + "/no_such.part"});
  EXPECT_EQ(missing.Status, 2);
  EXPECT_EQ(missing.Err,
            "linefit: cannot read " + ScratchDir() + "/no_such.part: No such file or directory\n");
  const ChildResult plot = RunLinefit({"--merge", "--plot", "p.png"});
  EXPECT_EQ(plot.Status, 2);
  EXPECT_EQ(plot.Err, "linefit: --plot does not combine with --merge; try 'linefit --help'\n");
}

// Without a plot no point is kept: four million points through a pipe fit in a few
// megabytes (their array alone would take 128), and the results are the same bits from a
// pipe on every core, from a file in parts on every core, and on one core.
TEST(BatchStream, MillionsOfPointsThroughAPipeInBoundedMemory) {
  // Made block by block while the program reads: the test's own memory is not the child's.
  const auto block = [](int b) {
    std::string text = b == 0 ? "t volts\n" : "";
    for (int i = b * 100000; i < (b + 1) * 100000; ++i)
      text += std::to_string(i % 100003) + ".5 " + std::to_string(i % 977) + "e-2\n";
    return text;
  };
  ChildOptions piped;
  piped.Feed = [&](int fd) {
    for (int b = 0; b < 40; ++b) {
      const std::string text = block(b);
      if (write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) break;
    }
  };
  const ChildResult stream = RunLinefit({"--batch", "--format=tsv"}, piped);
  EXPECT_EQ(stream.Status, 0) << stream.Err;
  EXPECT_TRUE(stream.Out.find("\n4000000\t") != std::string::npos) << stream.Out;
  EXPECT_LT(stream.MaxRssKb, 60 * 1024) << "peak resident set in kB";

  std::string text;
  for (int b = 0; b < 40; ++b) text += block(b);
  const std::string file = WriteFile("four_million.txt", text);
  const ChildResult parts = RunLinefit({"--batch", "--format=tsv", file});
  EXPECT_EQ(parts.Out, stream.Out);
  ChildOptions oneCore;
  oneCore.Argv = {"/usr/bin/taskset", "-c", "0", FIT_PROGRAM, "--batch", "--format=tsv", file};
  oneCore.Environment = fit::testing::WithoutDisplay();
  if (access("/usr/bin/taskset", X_OK) == 0) {
    const ChildResult one = fit::testing::RunChild(oneCore);
    EXPECT_EQ(one.Status, 0) << one.Err;
    EXPECT_EQ(one.Out, stream.Out);
  }
  unlink(file.c_str());
}

// Ten million lines cut into 15 parts by GNU parallel (--pipepart, the header repeated),
// one --partial run a part on all cores, merged: the bytes of one run over the file.
TEST(PartialMerge, TenMillionLinesSplitFifteenWaysByGnuParallel) {
  if (system("parallel --version >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "no GNU parallel (Debian package: parallel)";
  const std::string data = ScratchDir() + "/ten_million.csv";
  {
    std::ofstream out(data, std::ios::binary);
    out << "x,y\n";
    std::string block;
    unsigned state = 20270104;
    for (int i = 0; i < 10000000; ++i) {
      state = state * 1103515245u + 12345u;
      const unsigned u = state >> 8;
      block += std::to_string(1735689600 + i) + "." + std::to_string(u % 1000) + "," +
               std::to_string(static_cast<int>(u % 200001) - 100000) + "e-3\n";
      if (block.size() > (1u << 20)) {
        out << block;
        block.clear();
      }
    }
    out << block;
  }
  const std::string parts = ScratchDir() + "/ten_million.parts";
  const std::string program = FIT_PROGRAM;
  const std::string split = "parallel --will-cite --pipepart -a " + data +
                            " --header 1 --block -1 -j 15 --keep-order " + program +
                            " --batch --partial --columns=x,y > " + parts;
  ASSERT_EQ(system(split.c_str()), 0) << split;
  std::ifstream in(parts, std::ios::binary);
  int lines = 0;
  for (std::string line; std::getline(in, line);) ++lines;
  EXPECT_EQ(lines, 15);
  for (const char* format : {"--format=values", "--format=json"}) {
    SCOPED_TRACE(format);
    const ChildResult one = RunLinefit({"--batch", format, "--columns=x,y", data});
    const ChildResult merged = RunLinefit({"--merge", format, parts});
    EXPECT_EQ(one.Status, 0) << one.Err;
    EXPECT_EQ(merged.Status, 0) << merged.Err;
    EXPECT_EQ(merged.Out, one.Out);
    EXPECT_TRUE(one.Out.find("n         10000000\n") != std::string::npos ||
                one.Out.find("{\"n\": 10000000,") != std::string::npos)
        << one.Out;
  }
  unlink(data.c_str());
  unlink(parts.c_str());
}

}  // namespace
