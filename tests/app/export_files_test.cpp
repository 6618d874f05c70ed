// Files as R, pandas, Python's csv module and LibreOffice write them (tests/data/exports,
// README.md there says how each was made), read by the real program in the batch mode:
// the fit R's lm() gives on the same data, with no option beyond the columns.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_linefit.h"

namespace {

using fit::testing::ChildResult;
using fit::testing::RunLinefit;

// R's lm() on the data set: n, the slope and the intercept (printed with %.17g).
struct RFit {
  int n;
  double m, b;
};
constexpr RFit kCarsSpeedDist{50, 3.9324087591240855, -17.579094890510895};
constexpr RFit kAirTempOzone{116, 2.4287033048700306, -146.99549097319814};
constexpr RFit kAirOzoneSolar{111, 0.95420654952081396, 144.63056571251565};
constexpr RFit kMtcarsHpQsec{32, -0.018458314569635825, 20.556354018433456};
constexpr RFit kMtcarsMpgCyl{32, -0.25251495066675445, 11.26068318073926};
constexpr RFit kTreesGirthHeight{31, 1.0543688090704202, 62.031313874670289};
constexpr RFit kTreesGirthVolume{31, 5.0658564228437672, -36.943459124578581};

struct Export {
  const char* file;
  std::vector<std::string> options;
  RFit fit;
  int rejected;  // lines that gave no point: the status is 1 when there are any
};

const Export kExports[] = {
    // R
    {"r_cars_write_csv.csv", {}, kCarsSpeedDist, 0},
    {"r_cars_write_csv_crlf.csv", {}, kCarsSpeedDist, 0},
    {"r_cars_no_quotes.txt", {}, kCarsSpeedDist, 0},
    {"r_cars_cr.csv", {}, kCarsSpeedDist, 0},
    {"r_airquality_na_empty.csv", {"--columns=Temp,Ozone"}, kAirTempOzone, 37},
    {"r_airquality_na.csv", {"--columns=Temp,Ozone"}, kAirTempOzone, 37},
    {"r_airquality_bar.txt", {"--columns=Temp,Ozone"}, kAirTempOzone, 37},
    {"r_mtcars_write_table.txt", {"--columns=hp,qsec"}, kMtcarsHpQsec, 0},
    {"r_mtcars_col_names_na.csv", {"--columns=hp,qsec"}, kMtcarsHpQsec, 0},
    {"r_mtcars_col_names_na.csv", {"--columns=5,8"}, kMtcarsHpQsec, 0},
    {"r_trees_write_csv2.csv", {}, kTreesGirthHeight, 0},
    {"r_trees_tab_dec_comma.tsv", {"--columns=Girth,Volume"}, kTreesGirthVolume, 0},
    // pandas
    {"pandas_airquality_index.csv", {"--columns=Temp,Ozone"}, kAirTempOzone, 37},
    {"pandas_airquality_index.csv", {}, kAirOzoneSolar, 42},
    {"pandas_airquality_no_index.csv", {"--columns=Temp,Ozone"}, kAirTempOzone, 37},
    {"pandas_airquality_na_rep.csv", {"--columns=Temp,Ozone"}, kAirTempOzone, 37},
    {"pandas_mtcars_semicolon_decimal_comma.csv", {"--columns=hp,qsec"}, kMtcarsHpQsec, 0},
    {"pandas_mtcars_tab.tsv", {"--columns=hp,qsec"}, kMtcarsHpQsec, 0},
    {"pandas_mtcars_tab.tsv", {}, kMtcarsMpgCyl, 0},
    // Python's csv module
    {"csv_cars_quote_all_crlf.csv", {}, kCarsSpeedDist, 0},
    {"csv_cars_names_with_blanks_and_notes.csv",
     {"--columns=Time (s),Signal (V)"},
     kCarsSpeedDist,
     0},
    {"csv_cars_utf16.txt", {}, kCarsSpeedDist, 0},
    // LibreOffice
    {"lo_airquality_comma.csv", {"--columns=Temp,Ozone"}, kAirTempOzone, 37},
    {"lo_airquality_semicolon_point.csv", {"--columns=Temp,Ozone"}, kAirTempOzone, 37},
    {"lo_airquality_german.csv", {"--columns=Temp,Ozone"}, kAirTempOzone, 37},
    {"lo_airquality_unicode_text.txt", {"--columns=Temp,Ozone"}, kAirTempOzone, 37},
};

// The tab-separated values' second line, field by field.
std::vector<std::string> ValuesOf(const std::string& out) {
  std::istringstream lines(out);
  std::string header, row;
  std::getline(lines, header);
  std::getline(lines, row);
  std::vector<std::string> fields;
  std::istringstream cells(row);
  for (std::string cell; std::getline(cells, cell, '\t');) fields.push_back(cell);
  return fields;
}

TEST(ExportedFiles, FitAsRFitsThem) {
  for (const Export& e : kExports) {
    std::vector<std::string> args = {"--batch", "--format=tsv"};
    args.insert(args.end(), e.options.begin(), e.options.end());
    args.push_back(std::string(FIT_TEST_DATA) + "/exports/" + e.file);
    const ChildResult r = RunLinefit(args);
    SCOPED_TRACE(std::string(e.file) + (e.options.empty() ? "" : " " + e.options[0]) + "\n" +
                 r.Err);
    EXPECT_EQ(r.Status, e.rejected > 0 ? 1 : 0);
    const std::vector<std::string> values = ValuesOf(r.Out);
    ASSERT_EQ(values.size(), 24u) << r.Out;  // the nine of the fit, then its statistics
    EXPECT_EQ(values[0], std::to_string(e.fit.n));
    const long double m = std::strtold(values[1].c_str(), nullptr);
    const long double b = std::strtold(values[2].c_str(), nullptr);
    // R fits in doubles by a QR decomposition: agreement to 1e-12 relative.
    EXPECT_LT(std::fabs(static_cast<double>((m - e.fit.m) / e.fit.m)), 1e-12) << values[1];
    EXPECT_LT(std::fabs(static_cast<double>((b - e.fit.b) / e.fit.b)), 1e-12) << values[2];
    EXPECT_EQ(values[8], std::to_string(e.rejected));
  }
}

// The row-name column of R and pandas is skipped by the default columns, and the missing
// values are named with the column and the line, as a user sees them.
TEST(ExportedFiles, MissingValuesAreNamed) {
  const std::string dir = std::string(FIT_TEST_DATA) + "/exports/";
  const struct {
    const char* file;
    const char* firstLines;
  } rows[] = {
      {"r_airquality_na.csv", "r_airquality_na.csv:6: column Ozone is NA\n"},
      {"r_airquality_na_empty.csv", "r_airquality_na_empty.csv:6: column Ozone is empty\n"},
      {"pandas_airquality_na_rep.csv", "pandas_airquality_na_rep.csv:6: column Ozone is NaN\n"},
  };
  for (const auto& row : rows) {
    const ChildResult r = RunLinefit({"--batch", "--columns=Temp,Ozone", dir + row.file});
    EXPECT_TRUE(r.Err.starts_with(dir + row.firstLines)) << r.Err;
    EXPECT_TRUE(r.Err.ends_with(": 116 lines gave points, 37 did not\n")) << r.Err;
  }
  // A column asked for that is not there: one line naming the columns there are.
  const struct {
    const char* columns;
    const char* file;
    const char* message;
  } absent[] = {
      {"--columns=3,1", "r_cars_no_quotes.txt",
       ": no column 3 (the lines have 2 fields: speed, dist)\n"},
      {"--columns=temp,ozone", "lo_airquality_comma.csv",
       ": no column named 'temp' (the columns: Ozone, Solar.R, Wind, Temp, Month, Day)\n"},
  };
  for (const auto& row : absent) {
    const ChildResult r = RunLinefit({"--batch", row.columns, dir + row.file});
    EXPECT_EQ(r.Status, 2);
    EXPECT_EQ(r.Err, "linefit: " + dir + row.file + row.message);
  }
}

}  // namespace
