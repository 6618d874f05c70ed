// The statistics of the batch mode as a user gets them from the real executable: the
// NIST StRD certified values, the names of every form, the residuals, weights, the
// level, and the degenerate fits.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_linefit.h"
#include "support/temp_files.h"

namespace {

using fit::testing::ChildResult;
using fit::testing::RunLinefit;
using fit::testing::WriteFile;

// Every use appends "/" and a file name, so the path is taken without a trailing slash.
const std::string kData = FIT_TEST_DATA;

// Empty fields inside the line are kept, but std::getline gives none after a trailing separator:
// "a\n\nb\n" makes the three fields "a", "" and "b". The row counts and row indexes in the tests
// below rest on this.
std::vector<std::string> Split(const std::string& line, char separator) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  for (std::string field; std::getline(in, field, separator);) fields.push_back(field);
  return fields;
}

// The final line end adds no empty row, so a tsv header and one row of values count as 2 lines.
std::vector<std::string> Lines(const std::string& text) {
  return Split(text, '\n');
}

// The values table: each label and its text.
std::map<std::string, std::string> Values(const std::string& out) {
  // A map sorts its labels, so a test of their order has to split the output itself.
  std::map<std::string, std::string> values;
  for (const std::string& line : Lines(out)) {
    if (line.empty()) break;  // the residuals follow
    const std::size_t blank = line.find(' ');
    // The label ends at the first blank and the value starts after the padding. A line with no
    // blank makes substr throw std::out_of_range, which fails the test.
    values[line.substr(0, blank)] = line.substr(line.find_first_not_of(' ', blank));
  }
  return values;
}

// The JSON object's top-level keys in order, and each value's text as written.
std::vector<std::pair<std::string, std::string>> JsonFields(const std::string& json) {
  std::vector<std::pair<std::string, std::string>> fields;
  // A small scanner for the program's own layout, one object with ": " after a key and ", "
  // between members. For {"n": 7, "M": 2} the first key is at 2, its value at 6, the comma at 7,
  // and the next round starts at 9.
  std::size_t at = 1;  // after "{"
  while (at < json.size() && json[at] != '}') {
    const std::size_t keyStart = json.find('"', at) + 1;
    const std::size_t keyEnd = json.find('"', keyStart);
    std::size_t valueStart = keyEnd + 3;  // past '": '
    std::size_t end = valueStart;
    // Counts the open brackets, so the comma inside an interval such as [low, high] or between the
    // residual objects does not end the value.
    int depth = 0;
    for (; end < json.size(); ++end) {
      const char c = json[end];
      if (c == '[' || c == '{') ++depth;
      if (c == ']' || c == '}') {
        // A closing bracket at depth 0 belongs to the outer object, so the last value ends before
        // it.
        if (depth == 0) break;
        --depth;
      }
      if (c == ',' && depth == 0) break;
    }
    fields.emplace_back(json.substr(keyStart, keyEnd - keyStart),
                        json.substr(valueStart, end - valueStart));
    // After a comma the scan steps over ", " to the next key. At the closing brace it stays where
    // it is, which ends the outer loop.
    at = end + (json[end] == ',' ? 2 : 0);
  }
  return fields;
}

// Parsed as long double because rounding to double would add an error of its own to the
// comparison. "nan" and "inf" are read as such, and a text that is no number gives 0.
long double Number(const std::string& text) {
  return std::strtold(text.c_str(), nullptr);
}

// certified: to 15 significant digits, as NIST StRD gives them.
void ExpectCertified(const std::map<std::string, std::string>& values, const char* name,
                     long double certified, long double relative = 1e-14L) {
  // ASSERT leaves this helper alone, not the calling test, so a missing name is reported and the
  // checks after the call still run.
  ASSERT_TRUE(values.count(name)) << name;
  const long double got = Number(values.at(name));
  // The error is relative, so one bound serves 4.3E-04 and 5.4 million alike; the certified value
  // must not be 0. Rounding to 15 digits costs at most 5e-15 relative, half the default bound. A
  // nan fails, as it is less than nothing.
  EXPECT_LT(std::fabs((got - certified) / certified), relative) << name << " " << values.at(name);
}

// R works in double: its last digits carry its own rounding.
void ExpectBesideR(const std::map<std::string, std::string>& values, const char* name,
                   long double r) {
  ExpectCertified(values, name, r, 5e-14L);
}

// The order counts: the lists are compared element by element with what the program writes. A pair
// _low and _high must stay adjacent, since the json form joins the two into one interval.
const std::vector<std::string> kNames = {
    "n",        "M",         "B",        "R",         "R2",  "se_M", "se_B",   "s",
    "rejected", "df",        "R2_adj",   "t_M",       "p_M", "t_B",  "p_B",    "level",
    "ci_M_low", "ci_M_high", "ci_B_low", "ci_B_high", "F",   "p_F",  "SS_reg", "SS_res"};

// NIST StRD's certified values, through the program as a user runs it.
TEST(BatchStatistics, NistCertifiedValues) {
  const ChildResult norris = RunLinefit({"--batch", "--columns=x,y", kData + "/norris.dat"});
  ASSERT_EQ(norris.Status, 0) << norris.Err;
  const auto n = Values(norris.Out);
  ExpectCertified(n, "M", 1.00211681802045L);
  ExpectCertified(n, "se_M", 4.29796848199937E-04L);
  ExpectCertified(n, "B", -0.262323073774029L);
  ExpectCertified(n, "se_B", 0.232818234301152L);
  ExpectCertified(n, "s", 0.884796396144373L);
  ExpectCertified(n, "R2", 0.999993745883712L);
  ExpectCertified(n, "SS_reg", 4255954.13232369L);
  ExpectCertified(n, "SS_res", 26.6173985294224L);
  ExpectCertified(n, "F", 5436385.54079785L);
  // Norris has 36 points, and two fitted parameters leave 34.
  EXPECT_EQ(n.at("df"), "34");

  struct Certified {
    const char* file;
    long double m, seM, s, r2, ssReg, ssRes, f;
  };
  // Through the origin the sums are taken about 0, not about the mean. For noint1, R2 is
  // 200457.727 / (200457.727 + 127.273) = 0.999365, and with 10 degrees of freedom s is the root
  // of 12.7273, that is 3.5675.
  for (const Certified& c :
       {Certified{"noint1.dat", 2.07438016528926L, 0.0165289256198347L, 3.56753034006338L,
                  0.999365492298663L, 200457.727272727L, 127.272727272727L, 15750.25L},
        Certified{"noint2.dat", 0.727272727272727L, 0.0420827318078432L, 0.369274472937998L,
                  0.993348115299335L, 40.7272727272727L, 0.272727272727273L, 298.666666666667L}}) {
    SCOPED_TRACE(c.file);
    const ChildResult r =
        RunLinefit({"--batch", "--through-origin", "--columns=x,y", kData + "/" + c.file});
    ASSERT_EQ(r.Status, 0) << r.Err;
    const auto v = Values(r.Out);
    ExpectCertified(v, "M", c.m);
    ExpectCertified(v, "se_M", c.seM);
    ExpectCertified(v, "s", c.s);
    ExpectCertified(v, "R2", c.r2);
    ExpectCertified(v, "SS_reg", c.ssReg);
    ExpectCertified(v, "SS_res", c.ssRes);
    ExpectCertified(v, "F", c.f);
    // B is fixed at 0, not estimated, so it has no standard error, test or interval.
    EXPECT_EQ(v.at("B"), "0");
    for (const char* undefined : {"se_B", "t_B", "p_B", "ci_B_low", "ci_B_high"})
      EXPECT_EQ(v.at(undefined), "nan") << undefined;
  }
}

// The values labels, the tsv header and the json keys are one list, with the texts the
// same in all three; a weighted fit adds chi2 and chi2_red.
TEST(BatchStatistics, EveryFormNamesTheSameValues) {
  for (const bool weighted : {false, true}) {
    SCOPED_TRACE(weighted ? "weighted" : "plain");
    // The plain round reads the same file without its sigma column, so the two rounds differ in
    // the weighting alone.
    std::vector<std::string> args = {"--batch", "--columns=x,y", kData + "/weighted.csv"};
    if (weighted) args.push_back("--y-errors=sigma");
    std::vector<std::string> names = kNames;
    if (weighted) names.insert(names.end(), {"chi2", "chi2_red"});

    // The format must be the last argument, because the next two runs replace args.back().
    args.push_back("--format=values");
    const ChildResult values = RunLinefit(args);
    args.back() = "--format=tsv";
    const ChildResult tsv = RunLinefit(args);
    args.back() = "--format=json";
    const ChildResult json = RunLinefit(args);
    ASSERT_EQ(values.Status, 0) << values.Err;
    ASSERT_EQ(tsv.Status, 0) << tsv.Err;
    ASSERT_EQ(json.Status, 0) << json.Err;

    std::vector<std::string> labels, texts;
    // Splits the lines here and not with Values, whose map would lose the order under test.
    // Without --residuals no blank line is expected.
    for (const std::string& line : Lines(values.Out)) {
      const std::size_t blank = line.find(' ');
      labels.push_back(line.substr(0, blank));
      texts.push_back(line.substr(line.find_first_not_of(' ', blank)));
    }
    EXPECT_EQ(labels, names);
    const std::vector<std::string> rows = Lines(tsv.Out);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(Split(rows[0], '\t'), names);
    // Compares the texts, not the numbers, so a form that rounds differently fails.
    EXPECT_EQ(Split(rows[1], '\t'), texts);

    std::vector<std::string> keys, jsonTexts;
    for (const auto& [key, text] : JsonFields(json.Out)) {
      keys.push_back(key);
      // This key has no counterpart in the other two forms; its place among the keys is still
      // checked.
      if (key == "header") continue;
      if (text.starts_with('[')) {  // an interval: [low, high]
        // For "[1, 2]" the comma is at 2: the low end is the 1 character from 1, the high end the
        // 6 - 2 - 3 = 1 character from 4.
        const std::size_t comma = text.find(", ");
        jsonTexts.push_back(text.substr(1, comma - 1));
        jsonTexts.push_back(text.substr(comma + 2, text.size() - comma - 3));
      } else {
        jsonTexts.push_back(text);
      }
    }
    std::vector<std::string> jsonNames;
    // "ci_M_low" becomes "ci_M" and "ci_M_high" is dropped. In a name without "_low" rfind gives
    // npos, and substr then returns the whole name.
    for (const std::string& name : names)
      if (!name.ends_with("_high")) jsonNames.push_back(name.substr(0, name.rfind("_low")));
    jsonNames.push_back("header");
    EXPECT_EQ(keys, jsonNames);
    EXPECT_EQ(jsonTexts, texts);
  }
}

// R 4.2: lm(y ~ x, weights = 1 / sigma^2) on tests/data/weighted.csv, summary and
// confint, to 15 digits.
TEST(BatchStatistics, WeightsAsRGivesThem) {
  const ChildResult r =
      RunLinefit({"--batch", "--columns=x,y", "--y-errors=sigma", kData + "/weighted.csv"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  const auto v = Values(r.Out);
  ExpectBesideR(v, "M", 2.09953586460659L);
  ExpectBesideR(v, "B", -0.22975531417378L);
  ExpectBesideR(v, "se_M", 0.0499364822834203L);
  ExpectBesideR(v, "se_B", 0.1947244843818162L);
  ExpectBesideR(v, "s", 0.587058726126729L);
  ExpectBesideR(v, "R2", 0.997179457658850L);
  ExpectBesideR(v, "R2_adj", 0.996615349190620L);
  ExpectBesideR(v, "t_M", 42.04412823255007L);
  ExpectBesideR(v, "p_B", 0.291113725909609L);
  ExpectBesideR(v, "ci_M_low", 1.971170050313253L);
  ExpectBesideR(v, "ci_B_high", 0.270799908331764L);
  ExpectBesideR(v, "F", 1767.708718835114041L);
  ExpectBesideR(v, "chi2", 1.723189739607687L);
  // The values hang together: seven points leave 5 degrees of freedom, 1.72319 / 5 = 0.344638,
  // which is s squared, and F is t_M squared.
  ExpectBesideR(v, "chi2_red", 0.344637947921537L);
  // The same weights given directly: w = 1/sigma^2.
  const std::string weights =
      WriteFile("w.csv",
                "x,y,w\n1,2.1,4\n2,3.9,16\n3,6.1,1\n4,7.9,4\n5,11.0,1.5625\n6,12.5,6.25\n"
                "7,14.2,2.7777777777777777778\n");
  // Sigma 0.5 is weight 4, 0.8 is 1.5625 and 0.6 is 2.777..., written with enough digits that its
  // rounding stays far below the bound.
  const ChildResult w = RunLinefit({"--batch", "--columns=x,y", "--weights=w", weights});
  ASSERT_EQ(w.Status, 0) << w.Err;
  ExpectBesideR(Values(w.Out), "M", 2.09953586460659L);
  ExpectBesideR(Values(w.Out), "chi2_red", 0.344637947921537L);
}

TEST(BatchStatistics, ABadWeightRejectsItsLine) {
  const std::string file =
      WriteFile("bad_weights.txt", "1 2.1 1\n2 3.9 0\n3 6.1 -2\n4 7.9\n5 11 x\n6 12.5 1\n7 14 2\n");
  const ChildResult r = RunLinefit({"--batch", "--weights=3", file});
  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Err.find(":2: weight '0' is not positive"), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find(":3: weight '-2' is not positive"), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find(":4: too few fields (2, column 3 needed)"), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find(":5: 'x' is not a number"), std::string::npos) << r.Err;
  EXPECT_EQ(Values(r.Out).at("n"), "3");
  EXPECT_EQ(Values(r.Out).at("rejected"), "4");
  // The same column read as errors is refused too, with the word "error" in place of "weight".
  const ChildResult errors = RunLinefit({"--batch", "--y-errors=3", file});
  EXPECT_NE(errors.Err.find(":2: error '0' is not positive"), std::string::npos) << errors.Err;
  // All the weight on one X fails like equal X.
  const ChildResult one =
      RunLinefit({"--batch", "--weights=3", WriteFile("one_x.txt", "1 2 1\n1 3 5\n1 4 0.5\n")});
  EXPECT_EQ(one.Status, 1);
  EXPECT_NE(one.Err.find("the fit needs at least two different X"), std::string::npos) << one.Err;
}

// A weighted file larger than one part is summed on every core with no point kept, from
// a pipe as well; with --residuals its points and weights are kept in input order. All
// three give the same bits, and the rejected lines are named as one reader names them.
TEST(BatchStatistics, WeightedFilesReadOnEveryCoreAsOneReaderReadsThem) {
  std::string data = "x y sigma\n";
  for (int i = 1; i <= 60000; ++i)
    data += std::to_string(1735689600 + i) + " " + std::to_string(i % 89) + "." +
            std::to_string(i % 7) + " " + (i == 45000 ? "-1" : std::to_string(i % 5 + 1)) + "\n";
  // A line takes about 17.9 bytes, so 60000 of them make some 1.07 million, just above the 1048576
  // required. Fewer or shorter lines would trip this check.
  ASSERT_GT(data.size(), std::size_t{1} << 20);
  const std::string file = WriteFile("weighted_big.txt", data);
  const std::vector<std::string> args = {"--batch", "--format=tsv", "--columns=x,y",
                                         "--y-errors=sigma"};
  std::vector<std::string> fromFile = args, residuals = args;
  fromFile.push_back(file);
  residuals.push_back("--residuals");
  residuals.push_back(file);
  const ChildResult streamed = RunLinefit(fromFile);
  fit::testing::ChildOptions input;
  // Captures the text by reference, so `data` must outlive the run that feeds it.
  input.Feed = [&](int fd) {
    EXPECT_EQ(write(fd, data.data(), data.size()), static_cast<ssize_t>(data.size()));
  };
  const ChildResult piped = RunLinefit(args, input);
  const ChildResult kept = RunLinefit(residuals);
  const std::string rejected = file + ":45001: error '-1' is not positive\n" + file +
                               ": 59999 lines gave points, 1 did not\n";
  // The expected messages carry the file's name, so the piped run is left out here and has its
  // status checked below.
  for (const ChildResult* r : {&streamed, &kept}) {
    EXPECT_EQ(r->Status, 1);
    EXPECT_EQ(r->Err, rejected);
  }
  EXPECT_EQ(piped.Status, 1);
  ASSERT_EQ(Lines(streamed.Out).size(), 2u) << streamed.Out;
  EXPECT_EQ(Split(Lines(streamed.Out)[0], '\t').back(), "chi2_red");
  EXPECT_EQ(piped.Out, streamed.Out);
  const std::vector<std::string> rows = Lines(kept.Out);
  // The four rows before the points are the header, the values, the blank line and the second
  // table's header.
  ASSERT_EQ(rows.size(), 4u + 59999u);
  // Lines drops the line ends; they are put back to compare the whole text.
  EXPECT_EQ(rows[0] + "\n" + rows[1] + "\n", streamed.Out);
  // Point i = 1 has X 1735689600 + 1, Y "1.1" from 1 % 89 and 1 % 7, and sigma 1 % 5 + 1 = 2,
  // whose weight is 1 / 4.
  const std::vector<std::string> first = Split(rows[4], '\t');
  ASSERT_EQ(first.size(), 5u) << rows[4];
  EXPECT_EQ(first[0], "1735689601");
  EXPECT_EQ(first[1], "1.1");
  EXPECT_EQ(first[4], "0.25");                  // sigma 2
  EXPECT_EQ(Split(rows.back(), '\t')[4], "1");  // line 60001: sigma 1
}

// One row per point, in input order, after the results: a second tsv table after a blank
// line (the values form too), a "residuals" array in json.
TEST(BatchStatistics, Residuals) {
  // X is deliberately out of order, so output sorted by X would not match the rows below.
  const std::string file = WriteFile("residuals.txt", "3 6.1\n1 2.1\n5 11.0\n2 3.9\n4 7.9\n");
  const ChildResult tsv = RunLinefit({"--batch", "--format=tsv", "--residuals", file});
  ASSERT_EQ(tsv.Status, 0) << tsv.Err;
  const std::vector<std::string> rows = Lines(tsv.Out);
  ASSERT_EQ(rows.size(), 9u) << tsv.Out;
  EXPECT_EQ(rows[2], "");
  EXPECT_EQ(rows[3], "X\tY\tfitted\tresidual");
  // X = 3 is the mean of X, so the fitted value is the mean of Y, 31 / 5 = 6.2. The residual's
  // last digits appear because 6.1 and 6.2 are not exact in binary.
  EXPECT_EQ(rows[4], "3\t6.1\t6.2\t-0.10000000000000000009");
  EXPECT_EQ(Split(rows[5], '\t')[0], "1");
  EXPECT_EQ(Split(rows[8], '\t')[0], "4");
  const ChildResult values = RunLinefit({"--batch", "--residuals", file});
  EXPECT_EQ(values.Out.substr(values.Out.find("\n\n") + 2),
            tsv.Out.substr(tsv.Out.find("\n\n") + 2));

  const ChildResult json = RunLinefit({"--batch", "--format=json", "--residuals", file});
  const auto fields = JsonFields(json.Out);
  ASSERT_EQ(fields.back().first, "residuals");
  EXPECT_TRUE(fields.back().second.starts_with(
      "[{\"X\": 3, \"Y\": 6.1, \"fitted\": 6.2, \"residual\": -0.10000000000000000009}, "
      "{\"X\": 1,"))
      << fields.back().second;

  // Here the sigma column is given as the weights themselves, so the first row shows 0.5 and not 1
  // / 0.5² = 4.
  const ChildResult weighted =
      RunLinefit({"--batch", "--format=tsv", "--residuals", "--columns=x,y", "--weights=sigma",
                  kData + "/weighted.csv"});
  const std::vector<std::string> weightedRows = Lines(weighted.Out);
  ASSERT_GE(weightedRows.size(), 5u);
  EXPECT_EQ(weightedRows[3], "X\tY\tfitted\tresidual\tweight");
  EXPECT_EQ(Split(weightedRows[4], '\t').back(), "0.5");
}

// Two points leave nothing to estimate the spread with; a perfect fit is no error.
TEST(BatchStatistics, DegenerateFits) {
  const ChildResult two =
      RunLinefit({"--batch", "--format=json", WriteFile("two.txt", "0 0\n1 1\n")});
  ASSERT_EQ(two.Status, 0) << two.Err;
  std::map<std::string, std::string> j;
  // operator[] yields an empty text for an absent key, so a missing name fails its comparison
  // below instead of throwing.
  for (const auto& [key, text] : JsonFields(two.Out)) j[key] = text;
  EXPECT_EQ(j["df"], "0");
  // Two points less two parameters leave df 0, so no spread can be formed. JSON has no nan or inf,
  // and null stands for both.
  for (const char* undefined : {"se_M", "s", "t_M", "p_M", "F", "p_F", "R2_adj"})
    EXPECT_EQ(j[undefined], "null") << undefined;
  EXPECT_EQ(j["ci_M"], "[null, null]");
  EXPECT_EQ(j["SS_res"], "0");

  const std::string line = WriteFile("line.txt", "0 1\n1 3\n2 5\n3 7\n");
  const ChildResult perfect = RunLinefit({"--batch", "--format=json", line});
  ASSERT_EQ(perfect.Status, 0) << perfect.Err;
  EXPECT_EQ(perfect.Err, "");
  // Without this a key missing from the second run could pass with the first run's text.
  j.clear();
  for (const auto& [key, text] : JsonFields(perfect.Out)) j[key] = text;
  EXPECT_EQ(j["se_M"], "0");
  EXPECT_EQ(j["t_M"], "null") << "infinite";
  EXPECT_EQ(j["p_M"], "0");
  EXPECT_EQ(j["F"], "null");
  EXPECT_EQ(j["p_F"], "0");
  EXPECT_EQ(j["ci_M"], "[2, 2]");
  EXPECT_EQ(j["ci_B"], "[1, 1]");
  // JSON's null cannot tell infinite from undefined, so the values form is run as well: 2 / 0 for
  // t_M is inf here.
  const auto v = Values(RunLinefit({"--batch", line}).Out);
  EXPECT_EQ(v.at("t_M"), "inf");
  EXPECT_EQ(v.at("F"), "inf");

  // The slope is 14 / 21, the sum of XY over the sum of X squared, and needs no variation in Y.
  const ChildResult flat =
      RunLinefit({"--batch", "--through-origin", WriteFile("flat.txt", "1 2\n2 2\n4 2\n")});
  EXPECT_EQ(flat.Status, 0) << "constant Y fits through the origin";
  // With each X at 0 the sum of X squared is 0, so no slope exists.
  const ChildResult zeros =
      RunLinefit({"--batch", "--through-origin", WriteFile("zeros.txt", "0 2\n0 3\n")});
  EXPECT_EQ(zeros.Status, 1);
  EXPECT_NE(zeros.Err.find("the fit through the origin needs an X other than 0"), std::string::npos)
      << zeros.Err;
  EXPECT_EQ(zeros.Out, "");
}

TEST(BatchStatistics, TheLevel) {
  const std::string file = WriteFile("level.txt", "1 2.1\n2 3.9\n3 6.1\n4 7.9\n5 11.0\n");
  const auto standard = Values(RunLinefit({"--batch", file}).Out);
  const auto wide = Values(RunLinefit({"--batch", "--level=0.99", file}).Out);
  EXPECT_EQ(standard.at("level"), "0.95");
  EXPECT_EQ(wide.at("level"), "0.99");
  // A higher level must move both ends outwards around the same slope.
  EXPECT_LT(Number(wide.at("ci_M_low")), Number(standard.at("ci_M_low")));
  EXPECT_GT(Number(wide.at("ci_M_high")), Number(standard.at("ci_M_high")));
  // R: confint(lm(y ~ x), level = 0.99)
  ExpectBesideR(wide, "ci_M_low", 1.41397192550800L);
  ExpectBesideR(wide, "ci_B_high", 2.20062770196837L);
  // The t statistic does not depend on the level, so even its text must stay the same.
  EXPECT_EQ(wide.at("t_M"), standard.at("t_M"));
}

// A statistic past the extended range is written as inf, named, with status 3.
TEST(BatchStatistics, AValuePastTheRange) {
  // The inputs and the slope, -0.4e4900, fit the extended range, which ends near 1.19e4932. Their
  // squares, of the order of 1e9800, do not, so the two sums overflow while M stays finite.
  const std::string file = WriteFile("huge.txt", "0 1e4900\n1 -1e4900\n2 1e4900\n3 -1e4900\n");
  const ChildResult r = RunLinefit({"--batch", file});
  EXPECT_EQ(r.Status, 3);
  const auto v = Values(r.Out);
  EXPECT_EQ(v.at("SS_res"), "inf");
  EXPECT_EQ(v.at("SS_reg"), "inf");
  EXPECT_NE(v.at("M"), "inf");
  EXPECT_EQ(r.Err, "linefit: " + file + ": SS_reg, SS_res are beyond the largest extended real\n");
}

}  // namespace
