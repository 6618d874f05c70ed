#include "app/command_line.h"

#include <array>
#include <charconv>
#include <cstddef>
#include <optional>
#include <string_view>

#include "app/program_name.h"
#include "base/scale_range.h"
#include "base/text_bytes.h"
#include "text/parse_real.h"
#include "text/terminal_text.h"

namespace fit {
namespace {

// What --help prints: the usage line, then the options and their descriptions wrapped to
// 80 columns at the width of the longest option.
constexpr char kHelpText[] =
    "Usage: linefit [options] [FILE]\n"
    "       linefit --batch [options] [FILE...]\n"
    "       linefit --batch --partial [options] [FILE]\n"
    "       linefit --merge [--format <F>] [--level <L>] [--through-origin] [FILE...]\n"
    "Fits a straight line to X,Y points by linear least squares.\n"
    "Qt's standard options for the window (-platform, -style,\n"
    "-qwindowgeometry, ...) are accepted too; see linefit(1).\n"
    "\n"
    "Options:\n"
    "  -h, --help        Show this help and exit.\n"
    "  -v, --version     Show the name and version and exit.\n"
    "  --batch           Fit the points of each FILE (standard input when FILE is\n"
    "                    absent or -) without a window and print the results; no\n"
    "                    display is needed. With several files, each is fitted on\n"
    "                    its own and its results carry its name.\n"
    "  --format <F>      With --batch: the form of the results: values (the default,\n"
    "                    one labelled value a line), captions (the window's three\n"
    "                    captions), tsv (tab-separated values with a header line) or\n"
    "                    json.\n"
    "  --columns <X,Y>   With --batch: the columns of X and Y, by 1-based number or\n"
    "                    by the header's name (a name with a comma in double\n"
    "                    quotes); default the first two after a row-name column.\n"
    "  --delimiter <C>   With --batch: the fields' delimiter: , ; | tab, or space\n"
    "                    for runs of blanks and tabs (default: found from the first\n"
    "                    lines).\n"
    "  --decimal-comma   With --batch: read \",\" as the decimal mark (the default\n"
    "                    with ; or tab as the delimiter).\n"
    "  --decimal-point   With --batch: read \".\" as the decimal mark.\n"
    "  --window-rules    With --batch: read the lines exactly as the window's data\n"
    "                    area does, with the locale's separators, and write captions\n"
    "                    as the window does.\n"
    "  --plot <OUT.png>  With --batch and one FILE: also write the plot as PNG (- for\n"
    "                    standard output).\n"
    "  --scale <S>       With --plot: the plot at S times its size (0.25 to 16).\n"
    "  --level <L>       With --batch or --merge: the confidence level of the\n"
    "                    intervals, between 0 and 1 (default 0.95).\n"
    "  --through-origin  With --batch or --merge: fit the line y = Mx through the\n"
    "                    origin.\n"
    "  --weights <C>     With --batch: weigh each point by column C (by number or by\n"
    "                    name), as lm(weights =) does.\n"
    "  --y-errors <C>    With --batch: column C holds each Y's standard error s; the\n"
    "                    point's weight is 1/s^2.\n"
    "  --residuals       With --batch: also write X, Y, the fitted Y and the residual\n"
    "                    of every point (and its weight), in input order.\n"
    "  --partial         With --batch: write the exact sums of the points as one\n"
    "                    line for --merge instead of the results.\n"
    "  --merge           Merge the lines of --partial runs in the FILEs (standard\n"
    "                    input when none is given, or -) into the results of one\n"
    "                    run over all their data.\n"
    "\n"
    "Arguments:\n"
    "  FILE              A file of X,Y points, one pair per line; with --merge,\n"
    "                    a file of --partial lines.\n"
    "\n"
    "Exit status:\n"
    "  0  success: the window was closed; --batch: results, every line gave a point\n"
    "  1  --batch, --merge: results, but some lines gave no point; or no fit possible\n"
    "  2  a usage error, or a file that cannot be read or written\n"
    "  3  --batch, --merge: an arithmetic error (overflow) ended the fit\n"
    "With several files, the status is the highest of theirs.\n"
    "\n"
    "Examples (the files are in /usr/share/doc/linefit/examples):\n"
    "  linefit --batch --columns=x,y norris.dat\n"
    "  linefit --batch --format=tsv --columns=x,y calibration.csv norris.dat\n"
    "  linefit --batch --decimal-comma --format=json messreihe.csv\n";

// The options the command line knows: the program's own, then Qt's standard options for
// the window (QGuiApplication, QApplication and the X11 platform), which QApplication reads
// from argv itself; the parser only has to know them and whether they take a value.
enum Option : std::size_t {
  kHelp,
  kVersion,
  kBatch,
  kFormat,
  kColumns,
  kDecimalComma,
  kDecimalPoint,
  kDelimiter,
  kWindowRules,
  kPlot,
  kScale,
  kPartial,
  kMerge,
  kLevel,
  kThroughOrigin,
  kWeights,
  kYErrors,
  kResiduals,
  kPlatform,
  kDisplay,
  kOtherQtOption,  // the first of Qt's options whose values nothing here reads
};

struct OptionName {
  std::string_view Name;
  std::size_t Option;
  bool TakesValue;
};

constexpr OptionName kOptionNames[] = {
    {"h", kHelp, false},
    {"help", kHelp, false},
    {"v", kVersion, false},
    {"version", kVersion, false},
    {"batch", kBatch, false},
    {"format", kFormat, true},
    {"columns", kColumns, true},
    {"decimal-comma", kDecimalComma, false},
    {"decimal-point", kDecimalPoint, false},
    {"delimiter", kDelimiter, true},
    {"window-rules", kWindowRules, false},
    {"plot", kPlot, true},
    {"scale", kScale, true},
    {"partial", kPartial, false},
    {"merge", kMerge, false},
    {"level", kLevel, true},
    {"through-origin", kThroughOrigin, false},
    {"weights", kWeights, true},
    {"y-errors", kYErrors, true},
    {"residuals", kResiduals, false},
    {"platform", kPlatform, true},
    {"display", kDisplay, true},
    {"platformpluginpath", kOtherQtOption, true},
    {"platformtheme", kOtherQtOption, true},
    {"plugin", kOtherQtOption, true},
    {"qwindowgeometry", kOtherQtOption, true},
    {"qwindowicon", kOtherQtOption, true},
    {"qwindowtitle", kOtherQtOption, true},
    {"session", kOtherQtOption, true},
    {"style", kOtherQtOption, true},
    {"stylesheet", kOtherQtOption, true},
    {"qmljsdebugger", kOtherQtOption, true},
    {"geometry", kOtherQtOption, true},
    {"name", kOtherQtOption, true},
    {"title", kOtherQtOption, true},
    {"visual", kOtherQtOption, true},
    {"reverse", kOtherQtOption, false},
    {"widgetcount", kOtherQtOption, false},
    {"nograb", kOtherQtOption, false},
    {"dograb", kOtherQtOption, false},
    {"sync", kOtherQtOption, false},
    {"testability", kOtherQtOption, false},
};

const OptionName* FindOption(std::string_view name) {
  for (const OptionName& option : kOptionNames)
    if (option.Name == name) return &option;
  return nullptr;
}

// How the messages name one of the program's own options: kPlot -> "--plot".
std::string LongName(Option option) {
  for (const OptionName& name : kOptionNames)
    if (name.Option == option) return "--" + std::string(name.Name);
  return {};
}

// The arguments as read: which options were given, each one's last value, the FILE
// arguments, and the first unknown option's name or else the last error's text.
struct Arguments {
  std::array<bool, kOtherQtOption + 1> Set{};
  std::array<std::string, kOtherQtOption + 1> Value;
  std::vector<std::string> Positional;
  std::optional<std::string> Unknown;
  std::string Error;  // "missing value after '-platform'"
  bool Failed = false;
};

// Every argument after the program's path is "--" (all that follow are FILE arguments),
// "-" or a word that does not start with "-" (a FILE argument), or an option given with
// one dash or two: "--name", "-name", "--name=value", or "--name value" for an option
// that takes a value (whatever the next argument holds). An error does not stop the
// reading, so that the first unknown option is the one reported.
Arguments ReadArguments(const std::vector<std::string>& argv) {
  Arguments read;
  bool onlyFiles = false;
  for (std::size_t i = 1; i < argv.size(); ++i) {
    const std::string& argument = argv[i];
    if (onlyFiles || !argument.starts_with('-') || argument == "-") {
      read.Positional.push_back(argument);
      continue;
    }
    if (argument == "--") {
      onlyFiles = true;
      continue;
    }
    const std::size_t dashes = argument.starts_with("--") ? 2 : 1;
    const std::size_t assign = argument.find('=');
    const std::string_view name = std::string_view(argument).substr(
        dashes, assign == std::string::npos ? std::string::npos : assign - dashes);
    const OptionName* option = FindOption(name);
    if (option == nullptr) {
      if (!read.Unknown) read.Unknown = std::string(name);
      read.Failed = true;
      continue;
    }
    read.Set[option->Option] = true;
    if (!option->TakesValue) {
      if (assign != std::string::npos) {
        read.Error = "unexpected value after '" + argument.substr(0, assign) + "'";
        read.Failed = true;
      }
    } else if (assign != std::string::npos) {
      read.Value[option->Option] = argument.substr(assign + 1);
    } else if (i + 1 < argv.size()) {
      read.Value[option->Option] = argv[++i];
    } else {
      read.Error = "missing value after '" + argument + "'";
      read.Failed = true;
    }
  }
  return read;
}

// The unknown option `name` as the user typed it, so that the message shows "--frobnicate"
// or "-x" rather than the bare name: the first option argument of that name.
std::string SpelledOption(const std::vector<std::string>& argv, const std::string& name) {
  for (std::size_t i = 1; i < argv.size(); ++i) {
    const std::string& a = argv[i];
    if (a == "--") break;
    if (!a.starts_with('-')) continue;
    const std::string spelled = a.substr(0, a.find('='));  // "--plot=x" -> "--plot"
    if (spelled.substr(spelled.starts_with("--") ? 2 : 1) == name) return spelled;
  }
  return '-' + name;
}

// what: may quote arguments as their bytes; the message shows them escaped as a file's
// bytes are (text/terminal_text.h), so that no argument acts on the terminal.
CommandLine UsageError(const std::string& what) {
  CommandLine result;
  result.Next = CommandLine::Action::Exit;
  result.ExitStatus = kExitUsage;
  result.Error = std::string(kMessagePrefix) + TerminalText(what) + "; try '" +
                 std::string(kProgramName) + " --help'\n";
  return result;
}

CommandLine Exit(std::string output) {
  CommandLine result;
  result.Next = CommandLine::Action::Exit;
  result.Output = std::move(output);
  return result;
}

std::optional<BatchFormat> FormatNamed(std::string_view name) {
  if (name == "values") return BatchFormat::Values;
  if (name == "captions") return BatchFormat::Captions;
  if (name == "tsv") return BatchFormat::Tsv;
  if (name == "json") return BatchFormat::Json;
  return std::nullopt;
}

CommandLine UnknownFormat(const std::string& name) {
  return UsageError("unknown format '" + name + "' (values, captions, tsv or json)");
}

// A decimal number in the C locale's form, with blanks around it ("1.5", " 2", "+.5",
// "2.", "1e1"); no hexadecimal, no infinity and no NaN.
std::optional<double> ScaleValue(std::string_view text) {
  // The blanks of Latin-1: the C locale's, NEL and the no-break space.
  const auto blank = [](char c) {
    return c == ' ' || (c >= '\t' && c <= '\r') || c == '\x85' || c == '\xA0';
  };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  if (text.starts_with('+')) text.remove_prefix(1);
  std::size_t at = text.starts_with('-') ? 1 : 0;
  const auto digits = [&] {
    const std::size_t from = at;
    while (at < text.size() && IsDecimalDigit(text[at])) ++at;
    return at - from;
  };
  std::size_t mantissa = digits();
  if (at < text.size() && text[at] == '.') {
    ++at;
    mantissa += digits();
  }
  if (mantissa == 0) return std::nullopt;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    if (digits() == 0) return std::nullopt;
  }
  if (at != text.size()) return std::nullopt;
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// "X,Y" as two column names or numbers, each maybe in double quotes ("" for a quote inside),
// which a name with a comma needs: "Time (s),Signal (V)" -> {Time (s), Signal (V)};
// "\"a,b\",c" -> {a,b, c}. False unless there are exactly two, neither empty nor "0".
bool SplitColumns(std::string_view text, std::string& x, std::string& y) {
  std::vector<std::string> names(1);
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"' && quoted && i + 1 < text.size() && text[i + 1] == '"') {
      names.back() += '"';
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      names.emplace_back();
    } else {
      names.back() += c;
    }
  }
  if (quoted || names.size() != 2) return false;
  for (const std::string& name : names)
    if (name.empty() || name == "0") return false;
  x = names[0];
  y = names[1];
  return true;
}

// One column as --columns names each of its two: "sigma", "3", "\"a,b\"" -> a,b. False
// for an empty one, "0", or a comma outside quotes (two columns where one is wanted).
bool OneColumn(std::string_view text, std::string& column) {
  std::string x, y;
  return SplitColumns(std::string(text) + ",1", x, y) && (column = std::move(x), true);
}

// The shortest text that reads back as `value`: 0.25, 16.
std::string Shortest(double value) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

// --level's value: a number strictly between 0 and 1, read as the data are.
bool LevelValue(const std::string& text, long double& level) {
  return ParseRealWithPoint(text, '.', level) && level > 0.0L && level < 1.0L;
}

CommandLine BadLevel(const std::string& text) {
  return UsageError("the level '" + text + "' is not a number between 0 and 1");
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& argv) {
  const Arguments read = ReadArguments(argv);
  if (read.Failed) {
    if (read.Unknown)
      return UsageError("unknown option '" + SpelledOption(argv, *read.Unknown) + "'");
    return UsageError(read.Error);
  }
  if (read.Set[kHelp]) return Exit(kHelpText);
  if (read.Set[kVersion])
    return Exit(std::string(kProgramName) + " " FIT_VERSION "\n" + kVersionNotice);

  CommandLine result;
  if (read.Set[kMerge]) {
    // The reading options went with --partial; the parts hold what they were.
    for (const Option option :
         {kBatch, kColumns, kDelimiter, kDecimalComma, kDecimalPoint, kWindowRules, kPlot, kScale,
          kPartial, kWeights, kYErrors, kResiduals}) {
      if (read.Set[option]) return UsageError(LongName(option) + " does not combine with --merge");
    }
    result.Next = CommandLine::Action::RunMerge;
    result.Merge.Files = read.Positional;
    if (read.Set[kFormat]) {
      const std::optional<BatchFormat> format = FormatNamed(read.Value[kFormat]);
      if (!format) return UnknownFormat(read.Value[kFormat]);
      result.Merge.Format = *format;
    }
    if (read.Set[kLevel] && !LevelValue(read.Value[kLevel], result.Merge.Level))
      return BadLevel(read.Value[kLevel]);
    result.Merge.ThroughOrigin = read.Set[kThroughOrigin];
    return result;
  }
  // The window opens one file, a plot draws one and a partial line sums one; the batch
  // mode fits each file given.
  const bool batch = read.Set[kBatch];
  const std::string files = std::to_string(read.Positional.size()) + " given";
  if (read.Positional.size() > 1 && !batch) return UsageError("one FILE at most, " + files);
  if (read.Positional.size() > 1 && read.Set[kPlot])
    return UsageError("--plot takes one FILE, " + files);
  if (read.Positional.size() > 1 && read.Set[kPartial])
    return UsageError("--partial takes one FILE, " + files);
  BatchOptions& batchOptions = result.Batch;
  if (!read.Positional.empty()) batchOptions.File = read.Positional.front();
  result.Files = read.Positional;
  result.Platform = read.Value[kPlatform];
  result.Display = read.Value[kDisplay];
  for (const Option option :
       {kFormat, kColumns, kDelimiter, kDecimalComma, kDecimalPoint, kWindowRules, kPlot, kScale,
        kPartial, kLevel, kThroughOrigin, kWeights, kYErrors, kResiduals}) {
    if (!batch && read.Set[option]) return UsageError(LongName(option) + " needs --batch");
  }
  if (!batch) return result;

  result.Next = CommandLine::Action::RunBatch;
  if (read.Set[kFormat]) {
    const std::optional<BatchFormat> format = FormatNamed(read.Value[kFormat]);
    if (!format) return UnknownFormat(read.Value[kFormat]);
    batchOptions.Format = *format;
  }
  batchOptions.Partial = read.Set[kPartial];
  if (batchOptions.Partial && (read.Set[kFormat] || read.Set[kPlot] || read.Set[kScale]))
    return UsageError(
        "--partial writes one line of sums; --format, --plot and --scale do not "
        "apply");
  // The sums serve every level and both models: those are for --merge to choose, and the
  // residuals need the points, which a part does not keep.
  if (batchOptions.Partial && (read.Set[kLevel] || read.Set[kThroughOrigin]))
    return UsageError(
        "--partial writes the sums, which serve every model; --level and --through-origin go "
        "with --merge");
  if (batchOptions.Partial && read.Set[kResiduals])
    return UsageError("--partial keeps no points; --residuals does not apply");
  batchOptions.WindowRules = read.Set[kWindowRules];
  if (read.Set[kDecimalComma] && read.Set[kDecimalPoint])
    return UsageError("--decimal-comma and --decimal-point exclude each other");
  batchOptions.Data.Decimal = read.Set[kDecimalComma]   ? DecimalMark::Comma
                              : read.Set[kDecimalPoint] ? DecimalMark::Point
                                                        : DecimalMark::Detect;
  if (batchOptions.WindowRules && (read.Set[kDecimalComma] || read.Set[kDecimalPoint] ||
                                   read.Set[kColumns] || read.Set[kDelimiter]))
    return UsageError(
        "--window-rules reads two numbers a line with the locale's separators; --columns, "
        "--delimiter and the decimal mark do not apply");
  if (read.Set[kDelimiter]) {
    const std::string& text = read.Value[kDelimiter];
    if (text == "," || text == ";" || text == "|" || text == "\t")
      batchOptions.Data.Delimiter = text[0];
    else if (text == "tab" || text == "TAB")
      batchOptions.Data.Delimiter = '\t';
    else if (text == "space" || text == " ")
      batchOptions.Data.Delimiter = kBlankRuns;
    else
      return UsageError("unknown delimiter '" + text + "' (, ; | tab or space)");
  }
  if (read.Set[kColumns]) {
    std::string x, y;
    if (!SplitColumns(read.Value[kColumns], x, y))
      return UsageError(
          "--columns needs two columns, such as --columns=2,3 or --columns=time,volts, not '" +
          read.Value[kColumns] + "'");
    batchOptions.Data.XColumn = std::move(x);
    batchOptions.Data.YColumn = std::move(y);
  }
  batchOptions.Plot = read.Value[kPlot];
  if (read.Set[kPlot] && batchOptions.Plot.empty()) return UsageError("--plot needs a file name");
  if (read.Set[kScale]) {
    // The batch mode takes the scale as given: this is the one place its range is checked.
    const std::string& text = read.Value[kScale];
    const std::optional<double> scale = ScaleValue(text);
    if (!scale || !(*scale >= kMinScale && *scale <= kMaxScale))
      return UsageError("the scale '" + text + "' is not a number from " + Shortest(kMinScale) +
                        " to " + Shortest(kMaxScale));
    batchOptions.Scale = *scale;
  }
  if (read.Set[kLevel] && !LevelValue(read.Value[kLevel], batchOptions.Level))
    return BadLevel(read.Value[kLevel]);
  if (read.Set[kWeights] && read.Set[kYErrors])
    return UsageError("--weights and --y-errors both give the weights; choose one");
  if (read.Set[kWeights] || read.Set[kYErrors]) {
    const Option given = read.Set[kWeights] ? kWeights : kYErrors;
    const std::string& text = read.Value[given];
    const char* const name = given == kWeights ? "--weights" : "--y-errors";
    std::string column;
    if (!OneColumn(text, column))
      return UsageError(std::string(name) + " needs one column, such as " + name + "=3 or " + name +
                        "=sigma, not '" + text + "'");
    if (batchOptions.WindowRules)
      return UsageError(std::string("--window-rules reads two numbers a line; ") + name +
                        " does not apply");
    batchOptions.Data.WeightColumn = column;
    batchOptions.Data.WeightsAreErrors = given == kYErrors;
  }
  batchOptions.ThroughOrigin = read.Set[kThroughOrigin];
  batchOptions.Residuals = read.Set[kResiduals];
  if (!batchOptions.Plot.empty() &&
      (batchOptions.ThroughOrigin || !batchOptions.Data.WeightColumn.empty()))
    return UsageError(
        "--plot draws the window's fit, which has neither weights nor a line through the origin");
  return result;
}

}  // namespace fit
