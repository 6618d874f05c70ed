/*
 * Checks how ParseCommandLine turns linefit's arguments into one of four outcomes: open the
 * window, run a batch, run a merge, or exit with a status and a text. The tests are largely
 * tables: a row holds arguments, an error and the fields expected, and a loop parses the row and
 * compares. An empty error means the arguments are accepted; otherwise the loop builds the full
 * message from the row's text and the hint to try --help, and expects status 2. The tests share
 * constants and helpers but no changing state, so they do not depend on their order.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace fit {
namespace {

using Action = CommandLine::Action;
using Args = std::vector<std::string>;

// argv: the program's path, then `arguments`.
CommandLine Parse(const char* program, const Args& arguments) {
  // ParseCommandLine expects the program's path as the first element, as main receives it. Without
  // it the first real argument would stand in the program's place.
  Args argv = {program};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return ParseCommandLine(argv);
}

// Each option ("name" or "name=value") given alone, without --batch: refused with status 2,
// the error naming the option.
void ExpectEachNeedsBatch(std::initializer_list<std::string> options) {
  // The values in the list must be valid ones, so that the lack of --batch is the one thing left
  // to complain about.
  for (const std::string& option : options) {
    const CommandLine got = ParseCommandLine({"linefit", "--" + option});
    EXPECT_EQ(got.ExitStatus, 2) << option;
    // The error names the option without its value: "columns=1,2" is cut at the '=' and gives
    // "--columns". For a flag such as "residuals", find returns npos and substr keeps the whole
    // name.
    EXPECT_EQ(got.Error, "linefit: --" + option.substr(0, option.find('=')) +
                             " needs --batch; try 'linefit --help'\n");
  }
}

// A row of ParsesEachForm. Unlike the later tables, its error text already starts with "linefit:
// ", and the loop appends just the hint.
struct Case {
  const char* name;
  Args arguments;  // after the program's path
  Action action;
  int exitStatus;
  const char* output;
  const char* error;
  const char* file;
};

// The --version text in full: the licence lines are what a packager and a user look for.
constexpr char kVersionText[] =
    "linefit " FIT_VERSION
    "\n"
    "Copyright (c) 2026 The LineFit developers\n"
    "MIT License: free to use, copy, modify and distribute, without any warranty;\n"
    "see /usr/share/doc/linefit/copyright.\n";

TEST(CommandLine, ParsesEachForm) {
  // Ends the usage errors in this table, so the rows leave it out and the loop adds it to a row
  // whose error is not empty.
  const char* const kTry = "; try 'linefit --help'\n";
  // The rows with Qt options show why the parser has to know which of them take a value: in
  // "-platform offscreen -style fusion" the words "offscreen" and "fusion" must not count as
  // files, or p.txt would be one of several and be refused. "-reverse" is a flag and takes nothing
  // after it. An error about "--frob=1" names "--frob" alone, without the value.
  const Case cases[] = {
      {"nothing", {}, Action::OpenWindow, 0, "", "", ""},
      {"a file", {"points.txt"}, Action::OpenWindow, 0, "", "", "points.txt"},
      {"Qt options take their values",
       {"-platform", "offscreen", "-style", "fusion", "-qwindowgeometry", "90x90+0+0", "p.txt"},
       Action::OpenWindow,
       0,
       "",
       "",
       "p.txt"},
      {"Qt options spelled --name=value",
       {"--platform=offscreen", "-reverse"},
       Action::OpenWindow,
       0,
       "",
       "",
       ""},
      {"a file after --", {"--", "-odd.txt"}, Action::OpenWindow, 0, "", "", "-odd.txt"},
      {"--version", {"--version"}, Action::Exit, 0, kVersionText, "", ""},
      {"-v", {"-v", "points.txt"}, Action::Exit, 0, kVersionText, "", ""},
      {"unknown long option",
       {"--frobnicate"},
       Action::Exit,
       2,
       "",
       "linefit: unknown option '--frobnicate'",
       ""},
      {"unknown option with a value",
       {"p.txt", "--frob=1"},
       Action::Exit,
       2,
       "",
       "linefit: unknown option '--frob'",
       ""},
      {"unknown short option", {"-x"}, Action::Exit, 2, "", "linefit: unknown option '-x'", ""},
      {"missing value",
       {"-platform"},
       Action::Exit,
       2,
       "",
       "linefit: missing value after '-platform'",
       ""},
      {"a value for a flag",
       {"--version=2"},
       Action::Exit,
       2,
       "",
       "linefit: unexpected value after '--version'",
       ""},
      {"two files",
       {"a.txt", "b.txt"},
       Action::Exit,
       2,
       "",
       "linefit: one FILE at most, 2 given",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The program is given with its directory, yet the expected messages begin with plain
    // "linefit: ", so the path must not leak into them.
    const CommandLine got = Parse("/usr/bin/linefit", c.arguments);
    EXPECT_EQ(got.Next, c.action);
    EXPECT_EQ(got.ExitStatus, c.exitStatus);
    EXPECT_EQ(got.Output, c.output);
    EXPECT_EQ(got.Error, *c.error ? std::string(c.error) + kTry : "");
    // A row that exits expects an empty file even where one was given: "-v points.txt" prints the
    // version and leaves File empty.
    EXPECT_EQ(got.Batch.File, c.file);
  }
}

// The window's -platform and -display values, which decide whether it has a display to
// open on (display_check.h).
TEST(CommandLine, KeepsThePlatformAndDisplayOptions) {
  // The first row pins the defaults: an option that is not given leaves an empty string. The
  // platform value is kept whole, so "wayland;xcb" is not split at the semicolon. After "--" the
  // word "-platform" is a file name and sets nothing.
  const struct {
    Args arguments;
    const char* platform;
    const char* display;
  } cases[] = {
      {{}, "", ""},
      {{"-platform", "offscreen", "p.txt"}, "offscreen", ""},
      {{"--platform=wayland;xcb", "-display", ":1"}, "wayland;xcb", ":1"},
      {{"--", "-platform"}, "", ""},
  };
  for (const auto& c : cases) {
    // These rows have no name, so the trace prints the arguments themselves to tell which row
    // failed.
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const CommandLine got = Parse("linefit", c.arguments);
    EXPECT_EQ(got.Next, Action::OpenWindow);
    EXPECT_EQ(got.Platform, c.platform);
    EXPECT_EQ(got.Display, c.display);
  }
}

TEST(CommandLine, BatchOptions) {
  // A row of BatchOptions. In a refused row the fields after the error are fillers that the loop
  // does not compare.
  struct BatchCase {
    const char* name;
    Args arguments;
    const char* error;  // empty: the batch mode with the fields below
    const char* file;
    BatchFormat format;
    const char* plot;
    double scale;
  };
  // With no FILE the expected name is empty, while "-" is kept as "-", so the code that reads the
  // input sees two spellings. "p.txt --batch --format=tsv" shows that --batch need not come first.
  // "--plot=" is refused for its empty name, and "1,5" because the scale takes a point as its
  // decimal mark, not a comma.
  const BatchCase cases[] = {
      {"a file", {"--batch", "p.txt"}, "", "p.txt", BatchFormat::Values, "", 1.0},
      {"standard input", {"--batch"}, "", "", BatchFormat::Values, "", 1.0},
      {"a dash", {"--batch", "-"}, "", "-", BatchFormat::Values, "", 1.0},
      {"tsv", {"p.txt", "--batch", "--format=tsv"}, "", "p.txt", BatchFormat::Tsv, "", 1.0},
      {"tsv as two words", {"--batch", "--format", "tsv"}, "", "", BatchFormat::Tsv, "", 1.0},
      {"json", {"--batch", "--format=json"}, "", "", BatchFormat::Json, "", 1.0},
      {"captions", {"--batch", "--format=captions"}, "", "", BatchFormat::Captions, "", 1.0},
      {"values by name", {"--batch", "--format=values"}, "", "", BatchFormat::Values, "", 1.0},
      {"plot to standard output",
       {"--batch", "--plot", "-"},
       "",
       "",
       BatchFormat::Values,
       "-",
       1.0},
      {"plot and scale",
       {"--batch", "--plot", "o.png", "--scale=1.5", "p.txt"},
       "",
       "p.txt",
       BatchFormat::Values,
       "o.png",
       1.5},
      {"another format",
       {"--batch", "--format=csv"},
       "unknown format 'csv' (values, captions, tsv or json)",
       "",
       BatchFormat::Values,
       "",
       1.0},
      {"plot without a name",
       {"--batch", "--plot="},
       "--plot needs a file name",
       "",
       BatchFormat::Values,
       "",
       1.0},
      {"plot without --batch",
       {"--plot", "o.png"},
       "--plot needs --batch",
       "",
       BatchFormat::Values,
       "",
       1.0},
      {"format without --batch",
       {"--format=tsv", "p.txt"},
       "--format needs --batch",
       "",
       BatchFormat::Values,
       "",
       1.0},
      {"scale not a number",
       {"--batch", "--scale", "1,5"},
       "the scale '1,5' is not a number from 0.25 to 16",
       "",
       BatchFormat::Values,
       "",
       1.0},
      {"scale too small",
       {"--batch", "--scale=0.2"},
       "the scale '0.2' is not a number from 0.25 to 16",
       "",
       BatchFormat::Values,
       "",
       1.0},
      {"scale too large",
       {"--batch", "--scale=17"},
       "the scale '17' is not a number from 0.25 to 16",
       "",
       BatchFormat::Values,
       "",
       1.0},
  };
  for (const BatchCase& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandLine got = Parse("linefit", c.arguments);
    if (*c.error) {
      EXPECT_EQ(got.Next, Action::Exit);
      EXPECT_EQ(got.ExitStatus, 2);
      EXPECT_EQ(got.Error, std::string("linefit: ") + c.error + "; try 'linefit --help'\n");
      // The fields below are checked for accepted rows alone, so a refused row says nothing about
      // what Batch holds.
      continue;
    }
    EXPECT_EQ(got.Next, Action::RunBatch);
    EXPECT_EQ(got.Error, "");
    EXPECT_EQ(got.Batch.File, c.file);
    EXPECT_EQ(got.Batch.Format, c.format);
    EXPECT_EQ(got.Batch.Plot, c.plot);
    // Compared exactly, without a tolerance. That works because 1.0 and 1.5 are exact in binary.
    EXPECT_EQ(got.Batch.Scale, c.scale);
  }
}

// How the batch mode reads the file: the columns, the delimiter, the decimal mark, the
// window's rules.
TEST(CommandLine, BatchReadingOptions) {
  // A row of BatchReadingOptions. For a refused row the error is just the tail of the message, the
  // quoted value with its closing quote, because these rows all fail in --columns.
  struct ReadingCase {
    const char* name;
    Args arguments;
    const char* error;  // empty: the batch mode with the fields below
    const char* x;
    const char* y;
    char delimiter;
    DecimalMark decimal;
    bool windowRules;
  };
  // Ends in an opening quote that the row's error closes: the row "3'" gives "... not '3'".
  const char* const kColumnsError =
      "--columns needs two columns, such as --columns=2,3 or "
      "--columns=time,volts, not '";
  // One text serves four conflicts: --window-rules with --columns, with --delimiter, or with
  // either of the decimal marks gives this same message.
  const std::string kRulesError =
      "--window-rules reads two numbers a line with the locale's separators; --columns, "
      "--delimiter and the decimal mark do not apply";
  constexpr DecimalMark kDetect = DecimalMark::Detect;
  // A delimiter of 0 stands for none given, and Detect for no decimal mark given. In the quoted
  // row the value is "a,""b""",2 with its quotes: the comma inside the quotes does not split, each
  // doubled quote becomes one, and the two columns are a,"b" and 2. Column numbers start at 1, so
  // "0,2" is refused, as are an empty name, a quote left open, and one or three columns.
  const ReadingCase cases[] = {
      {"the defaults", {"--batch"}, "", "", "", 0, kDetect, false},
      {"numbers", {"--batch", "--columns=3,1"}, "", "3", "1", 0, kDetect, false},
      {"names", {"--batch", "--columns", "time,volts"}, "", "time", "volts", 0, kDetect, false},
      {"names with blanks",
       {"--batch", "--columns=Time (s),Signal (V)"},
       "",
       "Time (s)",
       "Signal (V)",
       0,
       kDetect,
       false},
      {"a quoted name with a comma and a quote",
       {"--batch", "--columns=\"a,\"\"b\"\"\",2"},
       "",
       "a,\"b\"",
       "2",
       0,
       kDetect,
       false},
      {"decimal comma", {"--batch", "--decimal-comma"}, "", "", "", 0, DecimalMark::Comma, false},
      {"decimal point", {"--batch", "--decimal-point"}, "", "", "", 0, DecimalMark::Point, false},
      {"semicolon", {"--batch", "--delimiter=;"}, "", "", "", ';', kDetect, false},
      {"tab by name", {"--batch", "--delimiter", "tab"}, "", "", "", '\t', kDetect, false},
      {"a tab", {"--batch", "--delimiter=\t"}, "", "", "", '\t', kDetect, false},
      {"blank runs", {"--batch", "--delimiter=space"}, "", "", "", ' ', kDetect, false},
      {"window rules", {"--batch", "--window-rules"}, "", "", "", 0, kDetect, true},
      {"one column", {"--batch", "--columns=3"}, "3'", "", "", 0, kDetect, false},
      {"three columns", {"--batch", "--columns=1,2,3"}, "1,2,3'", "", "", 0, kDetect, false},
      {"column zero", {"--batch", "--columns=0,2"}, "0,2'", "", "", 0, kDetect, false},
      {"an empty name", {"--batch", "--columns=,2"}, ",2'", "", "", 0, kDetect, false},
      {"an open quote", {"--batch", "--columns=\"a,2"}, "\"a,2'", "", "", 0, kDetect, false},
  };
  for (const ReadingCase& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandLine got = Parse("linefit", c.arguments);
    if (*c.error) {
      EXPECT_EQ(got.ExitStatus, 2);
      EXPECT_EQ(got.Error,
                std::string("linefit: ") + kColumnsError + c.error + "; try 'linefit --help'\n");
      continue;
    }
    EXPECT_EQ(got.Next, Action::RunBatch);
    EXPECT_EQ(got.Batch.Data.XColumn, c.x);
    EXPECT_EQ(got.Batch.Data.YColumn, c.y);
    // The words "tab" and "space" have become the characters '\t' and ' ' by this point, and a tab
    // typed as itself gives the same result as its name.
    EXPECT_EQ(got.Batch.Data.Delimiter, c.delimiter);
    EXPECT_EQ(got.Batch.Data.Decimal, c.decimal);
    EXPECT_EQ(got.Batch.WindowRules, c.windowRules);
  }
  // Each of these options is accepted with --batch alone, so the refusal comes from its meeting
  // --window-rules. "--delimiter=," is refused too, although a comma is a delimiter the parser
  // knows.
  for (const Args& arguments : {Args{"--batch", "--window-rules", "--decimal-comma"},
                                Args{"--batch", "--window-rules", "--decimal-point"},
                                Args{"--batch", "--window-rules", "--delimiter=,"},
                                Args{"--batch", "--window-rules", "--columns=1,2"}}) {
    const CommandLine got = Parse("linefit", arguments);
    EXPECT_EQ(got.ExitStatus, 2);
    EXPECT_EQ(got.Error, "linefit: " + kRulesError + "; try 'linefit --help'\n");
  }
  // Refusals with messages of their own. In the escaped rows the argument holds the single byte
  // 1B, while the expected text holds the four characters \x1b; printable characters around it,
  // such as "]0;x", stay as they are.
  const struct {
    Args arguments;
    const char* error;
  } refused[] = {
      {{"--batch", "--decimal-comma", "--decimal-point"},
       "--decimal-comma and --decimal-point exclude each other"},
      {{"--batch", "--delimiter=:"}, "unknown delimiter ':' (, ; | tab or space)"},
      // A value is echoed escaped, as a file's bytes are: no byte of it acts on a terminal.
      {{"--batch", "--delimiter=\x1b]0;x\x07"},
       "unknown delimiter '\\x1b]0;x\\x07' (, ; | tab or space)"},
      {{"--batch", "--format=\x1b[2J"},
       "unknown format '\\x1b[2J' (values, captions, tsv or json)"},
  };
  for (const auto& r : refused) {
    const CommandLine got = Parse("linefit", r.arguments);
    EXPECT_EQ(got.ExitStatus, 2) << r.error;
    EXPECT_EQ(got.Error, std::string("linefit: ") + r.error + "; try 'linefit --help'\n");
  }
  ExpectEachNeedsBatch(
      {"columns=1,2", "decimal-comma", "decimal-point", "delimiter=,", "window-rules"});
}

// The options of the fit's statistics: the level of the intervals, the model, the weights
// and the residuals.
TEST(CommandLine, StatisticsOptions) {
  // A row of StatisticsOptions. The fields after the error have defaults equal to the parser's
  // own, so a refused row can stop at its error.
  struct StatisticsCase {
    const char* name;
    Args arguments;
    const char* error;  // empty: the batch mode with the fields below
    // Long double with an L suffix, because the level is compared exactly. Where long double is
    // wider than double, 0.99 read through a double would differ from 0.99L and fail.
    long double level = 0.95L;
    bool throughOrigin = false;
    bool residuals = false;
    const char* weightColumn = "";
    bool errors = false;
  };
  // Both ends of the level's range are excluded: 0 and 1 are refused, 0.999999 is accepted. The
  // level is a fraction, so 95 is refused rather than read as a percentage. --weights and
  // --y-errors fill the same WeightColumn, which is why giving both is an error; the flag in the
  // last field tells them apart.
  const StatisticsCase cases[] = {
      {"the defaults", {"--batch"}, "", 0.95L, false, false, "", false},
      {"a level", {"--batch", "--level=0.99"}, "", 0.99L, false, false, "", false},
      {"a level as two words", {"--batch", "--level", ".5"}, "", 0.5L, false, false, "", false},
      {"a level near 1", {"--batch", "--level=0.999999"}, "", 0.999999L, false, false, "", false},
      {"through the origin", {"--batch", "--through-origin"}, "", 0.95L, true, false, "", false},
      {"residuals", {"--batch", "--residuals"}, "", 0.95L, false, true, "", false},
      {"weights by number", {"--batch", "--weights=3"}, "", 0.95L, false, false, "3", false},
      {"errors by name",
       {"--batch", "--y-errors", "sigma", "--columns=t,v"},
       "",
       0.95L,
       false,
       false,
       "sigma",
       true},
      {"level 1", {"--batch", "--level=1"}, "the level '1' is not a number between 0 and 1"},
      {"level 0", {"--batch", "--level=0"}, "the level '0' is not a number between 0 and 1"},
      {"a negative level",
       {"--batch", "--level=-0.5"},
       "the level '-0.5' is not a number between 0 and 1"},
      {"a percentage", {"--batch", "--level=95"}, "the level '95' is not a number between 0 and 1"},
      {"no number",
       {"--batch", "--level=high"},
       "the level 'high' is not a number between 0 and 1"},
      {"an empty level", {"--batch", "--level="}, "the level '' is not a number between 0 and 1"},
      {"both weights",
       {"--batch", "--weights=3", "--y-errors=4"},
       "--weights and --y-errors both give the weights; choose one"},
      {"a weight column of two",
       {"--batch", "--weights=3,4"},
       "--weights needs one column, such as --weights=3 or --weights=sigma, not '3,4'"},
      {"column zero",
       {"--batch", "--y-errors=0"},
       "--y-errors needs one column, such as --y-errors=3 or --y-errors=sigma, not '0'"},
      {"weights by the window's rules",
       {"--batch", "--window-rules", "--weights=3"},
       "--window-rules reads two numbers a line; --weights does not apply"},
      {"a plot through the origin",
       {"--batch", "--through-origin", "--plot", "p.png"},
       "--plot draws the window's fit, which has neither weights nor a line through the origin"},
      {"a weighted plot",
       {"--batch", "--y-errors=3", "--plot", "p.png"},
       "--plot draws the window's fit, which has neither weights nor a line through the origin"},
  };
  for (const StatisticsCase& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandLine got = Parse("linefit", c.arguments);
    if (*c.error) {
      EXPECT_EQ(got.Next, Action::Exit);
      EXPECT_EQ(got.ExitStatus, 2);
      EXPECT_EQ(got.Error, std::string("linefit: ") + c.error + "; try 'linefit --help'\n");
      continue;
    }
    // Streams the error so that a row refused by surprise shows its reason in the failure.
    EXPECT_EQ(got.Next, Action::RunBatch) << got.Error;
    EXPECT_EQ(got.Batch.Level, c.level);
    EXPECT_EQ(got.Batch.ThroughOrigin, c.throughOrigin);
    EXPECT_EQ(got.Batch.Residuals, c.residuals);
    EXPECT_EQ(got.Batch.Data.WeightColumn, c.weightColumn);
    // True for --y-errors and false for --weights. Whoever uses WeightColumn must look at this
    // flag too, since the column's name is stored alike for both.
    EXPECT_EQ(got.Batch.Data.WeightsAreErrors, c.errors);
  }
  ExpectEachNeedsBatch({"level=0.9", "through-origin", "residuals", "weights=3", "y-errors=3"});
}

// How options and their values are taken where the forms meet: an option's value is the
// next argument whatever it holds; the first unknown option is reported before any other
// error, else the last error; a repeated option keeps its last value; the scale may have
// blanks around it and any decimal form, but nothing else.
TEST(CommandLine, OptionSyntaxWhereFormsMeet) {
  // A row here has no name. Where the format is written {} and the scale 0, the row ends in an
  // error or in the window, and the loop compares neither.
  const struct {
    Args arguments;
    const char* error;  // empty: the batch mode with the format and scale below
    BatchFormat format;
    double scale;
  } cases[] = {
      {{"--plot", "--batch"}, "--plot needs --batch", {}, 0},
      {{"--batch", "--plot", "--scale", "p.png"}, "", BatchFormat::Values, 1.0},
      {{"--frob", "-platform"}, "unknown option '--frob'", {}, 0},
      {{"-platform", "--frob"}, "", {}, 0},  // the window, on platform "--frob"
      {{"--version=2", "--batch=1", "-x"}, "unknown option '-x'", {}, 0},
      {{"--version=2", "--batch=1"}, "unexpected value after '--batch'", {}, 0},
      {{"-h=1"}, "unexpected value after '-h'", {}, 0},
      {{"---batch"}, "unknown option '---batch'", {}, 0},
      {{"-batch", "-format", "json", "--format=tsv"}, "", BatchFormat::Tsv, 1.0},
      {{"--batch", "--scale=2", "--scale", "0.5"}, "", BatchFormat::Values, 0.5},
      {{"--batch", "--scale= +.5\t"}, "", BatchFormat::Values, 0.5},
      {{"--batch",
        "--scale=\xA0"
        "2."},
       "",
       BatchFormat::Values,
       2.0},
      {{"--batch", "--scale=16.0000000000000001"}, "", BatchFormat::Values, 16.0},
      {{"--batch", "--scale=25e-2"}, "", BatchFormat::Values, 0.25},
      {{"--batch", "--scale=1.5e"}, "the scale '1.5e' is not a number from 0.25 to 16", {}, 0},
      {{"--batch", "--scale=0x2"}, "the scale '0x2' is not a number from 0.25 to 16", {}, 0},
      {{"--batch", "--scale=2 2"}, "the scale '2 2' is not a number from 0.25 to 16", {}, 0},
      {{"--batch", "--scale=inf"}, "the scale 'inf' is not a number from 0.25 to 16", {}, 0},
  };
  // In "--plot --batch" the second word is the plot's name, so no batch is asked for and --plot is
  // refused. In "--batch --plot --scale p.png" the plot is named "--scale", p.png is the FILE and
  // the scale stays 1.0. One dash or two introduce a long name, three do not.
  // "16.0000000000000001" passes the upper limit of 16 because it rounds to the double 16: the
  // next double up is about 3.6e-15 away. The literal with \xA0 is split in two because a hex
  // escape would otherwise take in the following 2 as a digit.
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const CommandLine got = Parse("linefit", c.arguments);
    if (*c.error) {
      EXPECT_EQ(got.Error, std::string("linefit: ") + c.error + "; try 'linefit --help'\n");
      EXPECT_EQ(got.ExitStatus, 2);
    } else if (got.Next == Action::OpenWindow) {
      EXPECT_EQ(got.Platform, "--frob");
    } else {
      EXPECT_EQ(got.Next, Action::RunBatch) << got.Error;
      EXPECT_EQ(got.Batch.Format, c.format);
      EXPECT_EQ(got.Batch.Scale, c.scale);
    }
  }
}

// --partial goes with --batch and its reading options (the weights' column included);
// --merge is a mode of its own, with any number of files and the output's options only:
// --format, and the model and level, which the sums serve whatever they are.
TEST(CommandLine, PartialAndMerge) {
  // The reading options still take effect together with --partial; the flag is set beside them and
  // the outcome remains RunBatch.
  const CommandLine partial =
      Parse("linefit", {"--batch", "--partial", "--columns=t,v", "--decimal-comma", "p.csv"});
  EXPECT_EQ(partial.Next, Action::RunBatch) << partial.Error;
  EXPECT_TRUE(partial.Batch.Partial);
  EXPECT_EQ(partial.Batch.Data.XColumn, "t");
  EXPECT_EQ(partial.Batch.Data.Decimal, DecimalMark::Comma);
  EXPECT_EQ(partial.Batch.File, "p.csv");
  EXPECT_FALSE(Parse("linefit", {"--batch"}).Batch.Partial);
  const CommandLine weighted =
      Parse("linefit", {"--batch", "--partial", "--y-errors=sigma", "p.csv"});
  EXPECT_EQ(weighted.Next, Action::RunBatch) << weighted.Error;
  EXPECT_EQ(weighted.Batch.Data.WeightColumn, "sigma");
  EXPECT_TRUE(weighted.Batch.Data.WeightsAreErrors);

  // Merge has its own file list and format, apart from those of Batch. "-" keeps its place among
  // the names, so standard input can be merged between two files.
  const CommandLine merge = Parse("linefit", {"--merge", "--format=tsv", "a", "-", "c"});
  EXPECT_EQ(merge.Next, Action::RunMerge) << merge.Error;
  EXPECT_EQ(merge.Merge.Files, (std::vector<std::string>{"a", "-", "c"}));
  EXPECT_EQ(merge.Merge.Format, BatchFormat::Tsv);
  // A merge without files is accepted and leaves the list empty. The same call pins the defaults,
  // which match those of the batch mode: Values, level 0.95 and a free intercept.
  const CommandLine none = Parse("linefit", {"-merge"});
  EXPECT_EQ(none.Next, Action::RunMerge) << none.Error;
  EXPECT_TRUE(none.Merge.Files.empty());
  EXPECT_EQ(none.Merge.Format, BatchFormat::Values);
  EXPECT_EQ(none.Merge.Level, 0.95L);
  EXPECT_FALSE(none.Merge.ThroughOrigin);
  const CommandLine model = Parse("linefit", {"--merge", "--level=0.99", "--through-origin", "a"});
  EXPECT_EQ(model.Next, Action::RunMerge) << model.Error;
  EXPECT_EQ(model.Merge.Level, 0.99L);
  EXPECT_TRUE(model.Merge.ThroughOrigin);

  // The conflicts of the two modes. --partial refuses what shapes a finished result: the format,
  // plot, level, model and residuals. --merge refuses the options of reading and plotting, and
  // names the option at odds with it, so "--merge --batch" complains about --batch. The values of
  // --format and --level are checked under --merge with the same messages as under --batch.
  const struct {
    Args arguments;
    const char* error;
  } errors[] = {
      {{"--partial"}, "--partial needs --batch"},
      {{"--batch", "--partial", "--format=json"},
       "--partial writes one line of sums; --format, --plot and --scale do not apply"},
      {{"--batch", "--partial", "--plot", "p.png"},
       "--partial writes one line of sums; --format, --plot and --scale do not apply"},
      {{"--merge", "--plot", "p.png"}, "--plot does not combine with --merge"},
      {{"--merge", "--batch"}, "--batch does not combine with --merge"},
      {{"--merge", "--columns=1,2"}, "--columns does not combine with --merge"},
      {{"--merge", "--window-rules"}, "--window-rules does not combine with --merge"},
      {{"--merge", "--partial"}, "--partial does not combine with --merge"},
      {{"--merge", "--format=csv"}, "unknown format 'csv' (values, captions, tsv or json)"},
      {{"--batch", "--partial", "--level=0.9"},
       "--partial writes the sums, which serve every model; --level and --through-origin go "
       "with --merge"},
      {{"--batch", "--partial", "--through-origin"},
       "--partial writes the sums, which serve every model; --level and --through-origin go "
       "with --merge"},
      {{"--batch", "--partial", "--residuals"},
       "--partial keeps no points; --residuals does not apply"},
      {{"--merge", "--level=1"}, "the level '1' is not a number between 0 and 1"},
      {{"--merge", "--weights=3"}, "--weights does not combine with --merge"},
      {{"--merge", "--y-errors=3"}, "--y-errors does not combine with --merge"},
      {{"--merge", "--residuals"}, "--residuals does not combine with --merge"},
  };
  for (const auto& c : errors) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const CommandLine got = Parse("linefit", c.arguments);
    EXPECT_EQ(got.Next, Action::Exit);
    EXPECT_EQ(got.ExitStatus, 2);
    EXPECT_EQ(got.Error, std::string("linefit: ") + c.error + "; try 'linefit --help'\n");
  }
}

// Help goes to Output with status 0, and Error stays empty, which sets it apart from the usage
// errors with status 2.
TEST(CommandLine, HelpNamesTheProgramAndItsOptions) {
  for (const char* option : {"--help", "-h"}) {
    const CommandLine got = ParseCommandLine({"linefit", option});
    EXPECT_EQ(got.Next, Action::Exit);
    EXPECT_EQ(got.ExitStatus, 0);
    EXPECT_EQ(got.Error, "");
    EXPECT_TRUE(got.Output.starts_with("Usage: linefit [options] [FILE]\n")) << got.Output;
    // Each name is looked for anywhere in the text, so the layout and wording of the help may
    // change freely, but an option dropped or renamed there fails the test.
    for (const char* name : {"--version", "--batch", "--format <F>", "values", "captions", "tsv",
                             "json", "--columns <X,Y>", "--decimal-comma", "--window-rules",
                             "--plot <OUT.png>", "--scale <S>", "--partial", "--merge"})
      EXPECT_NE(got.Output.find(name), std::string::npos) << name << " in " << got.Output;
    // Looks for the option with its value's opening bracket, the way the help lists options, so a
    // passing mention of -platform in a sentence would not fail.
    EXPECT_EQ(got.Output.find("-platform <"), std::string::npos) << "Qt's options are not listed";
  }
}

// Several FILE arguments: the batch mode takes them all, in order ("-" and "--" as for
// one); the window and a plot take one.
TEST(CommandLine, SeveralFilesForTheBatchModeOnly) {
  // "-" is kept as a file name, while "--" is dropped and turns the "-x.csv" after it into a file.
  // The order is the one given, not sorted: b.csv stays ahead of a.csv.
  const CommandLine batch =
      ParseCommandLine({"linefit", "--batch", "b.csv", "a.csv", "-", "--", "-x.csv"});
  EXPECT_EQ(batch.Next, Action::RunBatch);
  EXPECT_EQ(batch.Files, (std::vector<std::string>{"b.csv", "a.csv", "-", "-x.csv"}));
  // Batch.File repeats the first entry of Files, so code that handles a single file can read it
  // there.
  EXPECT_EQ(batch.Batch.File, "b.csv");
  const CommandLine one = ParseCommandLine({"linefit", "--batch", "a.csv"});
  EXPECT_EQ(one.Files, std::vector<std::string>{"a.csv"});
  EXPECT_TRUE(ParseCommandLine({"linefit", "--batch"}).Files.empty());
  // The count in the message is that of the FILE arguments alone: "--batch --plot p.png a b c"
  // gives 3, as p.png belongs to --plot. Options between the files do not matter, so "a --plot=-
  // b" counts 2.
  const struct {
    const char* name;
    Args arguments;
    const char* error;
  } refused[] = {
      {"the window", {"a.csv", "b.csv"}, "one FILE at most, 2 given"},
      {"a plot", {"--batch", "--plot", "p.png", "a", "b", "c"}, "--plot takes one FILE, 3 given"},
      {"a plot to standard output",
       {"--batch", "a", "--plot=-", "b"},
       "--plot takes one FILE, 2 given"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> argv = {"linefit"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const CommandLine got = ParseCommandLine(argv);
    EXPECT_EQ(got.Next, Action::Exit);
    EXPECT_EQ(got.ExitStatus, 2);
    EXPECT_EQ(got.Error, std::string("linefit: ") + c.error + "; try 'linefit --help'\n");
  }
}

// File names, the plot's name and column names are argv's bytes as given, UTF-8 or not;
// a message that quotes an argument shows an ill-formed byte as U+FFFD.
TEST(CommandLine, ArgumentsStayTheBytesGiven) {
  // The same word in two encodings: é is the single byte E9 in Latin-1 and the pair C3 A9 in
  // UTF-8. Converting names to text and back would change the first, and the file could then not
  // be opened by its name.
  const std::string latin1 = "caf\xE9.txt";  // not UTF-8
  const std::string utf8 = "caf\xC3\xA9.txt";
  const struct {
    const char* name;
    Args arguments;
    // Expected results as raw bytes, compared byte for byte; an empty one means the option was not
    // given.
    std::string file, plot, x, y;
  } cases[] = {
      {"a Latin-1 name in the window", {latin1}, latin1, "", "", ""},
      {"a UTF-8 name in the window", {utf8}, utf8, "", "", ""},
      {"a Latin-1 input and plot",
       {"--batch", latin1, "--plot=\xFF.png"},
       latin1,
       "\xFF.png",
       "",
       ""},
      {"columns by name",
       {"--batch", "--columns=t\xE9,\xC3\xA9t\xC3\xA9"},
       "",
       "",
       "t\xE9",
       "\xC3\xA9t\xC3\xA9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandLine got = Parse("linefit", c.arguments);
    EXPECT_EQ(got.Error, "");
    EXPECT_EQ(got.Batch.File, c.file);
    EXPECT_EQ(got.Batch.Plot, c.plot);
    EXPECT_EQ(got.Batch.Data.XColumn, c.x);
    EXPECT_EQ(got.Batch.Data.YColumn, c.y);
  }
  // In messages the lone byte E9 is written as the four characters \xe9.
  EXPECT_EQ(ParseCommandLine({"linefit", "--caf\xE9"}).Error,
            "linefit: unknown option '--caf\\xe9'; try 'linefit --help'\n");
  // The value mixes both kinds: the valid pair C3 A9 is shown unchanged and the lone E9 after it
  // is escaped, so escaping works on single bad bytes and not on the whole argument.
  EXPECT_EQ(ParseCommandLine({"linefit", "--batch", "--format=\xC3\xA9\xE9"}).Error,
            "linefit: unknown format '\xC3\xA9\\xe9' (values, captions, tsv or json); try "
            "'linefit --help'\n");
}

}  // namespace
}  // namespace fit
