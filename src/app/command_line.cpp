#include "app/command_line.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include "app/program_name.h"
#include "canvas/window_scale.h"

namespace fit {
namespace {

QString Name() {
  return QString::fromLatin1(kProgramName.data(), static_cast<qsizetype>(kProgramName.size()));
}

// The parser works on QStrings, which hold argv's bytes one Latin-1 character each: any
// byte comes back unchanged, where decoding UTF-8 would turn each ill-formed byte into
// U+FFFD for good. The parser's own texts and the option names are ASCII, so they come
// through as well.
QString FromBytes(const std::string& bytes) {
  return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string Bytes(const QString& latin1) {
  const QByteArray bytes = latin1.toLatin1();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// A text for the user: the bytes read as UTF-8, U+FFFD for each ill-formed sequence.
QString Shown(const QString& latin1) {
  return QString::fromUtf8(latin1.toLatin1());
}

// Qt's standard options for the window (QGuiApplication, QApplication and the X11
// platform). The parser only has to know them and whether they take a value; QApplication
// reads them from argv itself.
void AddQtOptions(QCommandLineParser& parser) {
  const char* const withValue[] = {
      "platform",        "platformpluginpath",
      "platformtheme",   "plugin",
      "qwindowgeometry", "qwindowicon",
      "qwindowtitle",    "session",
      "style",           "stylesheet",
      "qmljsdebugger",   "display",
      "geometry",        "name",
      "title",           "visual",
  };
  const char* const flags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync", "testability"};
  for (const char* name : withValue) {
    QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(option);
  }
  for (const char* name : flags) {
    QCommandLineOption option(QString::fromLatin1(name));
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(option);
  }
}

// The argument as the user typed it for an option the parser does not know, so that the
// message shows "--frobnicate" or "-x" rather than the bare name.
QString SpelledOption(const QStringList& arguments, const QString& name) {
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& a = arguments[i];
    if (a == QLatin1String("--")) break;
    if (!a.startsWith(u'-')) continue;
    const QString spelled = a.section(u'=', 0, 0);  // "--plot=x" -> "--plot"
    if (spelled.mid(spelled.startsWith(QLatin1String("--")) ? 2 : 1) == name) return spelled;
  }
  return u'-' + name;
}

// what: may quote arguments, as the parser holds them.
CommandLine UsageError(const QString& what) {
  CommandLine result;
  result.Next = CommandLine::Action::Exit;
  result.ExitStatus = kExitUsage;
  result.Error = std::string(kMessagePrefix) +
                 (Shown(what) + QStringLiteral("; try '") + Name() + QStringLiteral(" --help'\n"))
                     .toStdString();
  return result;
}

CommandLine Exit(const QString& output) {
  CommandLine result;
  result.Next = CommandLine::Action::Exit;
  result.Output = output.toStdString();
  return result;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& argv) {
  QStringList arguments;
  arguments.reserve(static_cast<qsizetype>(argv.size()));
  for (const std::string& argument : argv) arguments.append(FromBytes(argument));
  QCommandLineParser parser;
  // "-platform" is one option, as Qt spells its own; short options are single letters.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  parser.setApplicationDescription(
      QStringLiteral("Fits a straight line to X,Y points by linear least squares.\n"
                     "Qt's standard options for the window (-platform, -style,\n"
                     "-qwindowgeometry, ...) are accepted too; see %1(1).")
          .arg(Name()));

  // The program's own options, in the order --help lists them.
  const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                QStringLiteral("Show this help and exit."));
  const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                   QStringLiteral("Show the name and version and exit."));
  const QCommandLineOption batch(
      QStringLiteral("batch"),
      QStringLiteral("Fit the points of FILE (standard input when FILE is absent or -) "
                     "without a window and print the results; no display is needed."));
  const QCommandLineOption format(
      QStringLiteral("format"),
      QStringLiteral("With --batch: the form of the results: values (the default, one "
                     "labelled value a line), captions (the window's three captions), tsv "
                     "(tab-separated values with a header line) or json."),
      QStringLiteral("F"));
  const QCommandLineOption columns(
      QStringLiteral("columns"),
      QStringLiteral("With --batch: the columns of X and Y, by 1-based number or by the "
                     "header's name (default 1,2)."),
      QStringLiteral("X,Y"));
  const QCommandLineOption decimalComma(
      QStringLiteral("decimal-comma"),
      QStringLiteral("With --batch: read \",\" as the decimal separator; fields are then "
                     "separated by blanks, tabs and semicolons."));
  const QCommandLineOption windowRules(
      QStringLiteral("window-rules"),
      QStringLiteral("With --batch: read the lines exactly as the window's data area does, "
                     "with the locale's separators, and write captions as the window does."));
  const QCommandLineOption plot(
      QStringLiteral("plot"),
      QStringLiteral("With --batch: also write the plot as PNG (- for standard output)."),
      QStringLiteral("OUT.png"));
  const QCommandLineOption scale(
      QStringLiteral("scale"),
      QStringLiteral("With --plot: the plot at S times its size (0.25 to 16)."),
      QStringLiteral("S"));
  parser.addOption(help);
  parser.addOption(version);
  parser.addOption(batch);
  parser.addOption(format);
  parser.addOption(columns);
  parser.addOption(decimalComma);
  parser.addOption(windowRules);
  parser.addOption(plot);
  parser.addOption(scale);
  parser.addPositionalArgument(QStringLiteral("FILE"),
                               QStringLiteral("A file of X,Y points, one pair per line."),
                               QStringLiteral("[FILE]"));
  AddQtOptions(parser);

  if (!parser.parse(arguments)) {
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty())
      return UsageError(
          QStringLiteral("unknown option '%1'").arg(SpelledOption(arguments, unknown.first())));
    QString text = parser.errorText();  // "Missing value after '-platform'."
    if (text.endsWith(u'.')) text.chop(1);
    if (!text.isEmpty()) text[0] = text[0].toLower();
    return UsageError(text);
  }
  if (parser.isSet(help)) {
    // Qt names the program after argv[0], or "<executable_name>" when no application object
    // exists yet: the usage line is the program's own.
    const QString text = parser.helpText();
    return Exit(QStringLiteral("Usage: %1 [options] [FILE]").arg(Name()) +
                text.mid(text.indexOf(u'\n')));
  }
  if (parser.isSet(version))
    return Exit(Name() + u' ' + QStringLiteral(FIT_VERSION) + u'\n' +
                QString::fromLatin1(kVersionNotice));

  const QStringList files = parser.positionalArguments();
  if (files.size() > 1)
    return UsageError(QStringLiteral("one FILE at most, %1 given").arg(files.size()));
  CommandLine result;
  BatchOptions& batchOptions = result.Batch;
  if (!files.isEmpty()) batchOptions.File = Bytes(files.first());
  result.Platform = Bytes(parser.value(QStringLiteral("platform")));
  result.Display = Bytes(parser.value(QStringLiteral("display")));
  for (const QCommandLineOption* option :
       {&format, &columns, &decimalComma, &windowRules, &plot, &scale})
    if (!parser.isSet(batch) && parser.isSet(*option))
      return UsageError(QStringLiteral("--%1 needs --batch").arg(option->names().first()));
  if (!parser.isSet(batch)) return result;

  result.Next = CommandLine::Action::RunBatch;
  if (parser.isSet(format)) {
    const QString name = parser.value(format);
    if (name == QLatin1String("values"))
      batchOptions.Format = BatchFormat::Values;
    else if (name == QLatin1String("captions"))
      batchOptions.Format = BatchFormat::Captions;
    else if (name == QLatin1String("tsv"))
      batchOptions.Format = BatchFormat::Tsv;
    else if (name == QLatin1String("json"))
      batchOptions.Format = BatchFormat::Json;
    else
      return UsageError(
          QStringLiteral("unknown format '%1' (values, captions, tsv or json)").arg(name));
  }
  batchOptions.WindowRules = parser.isSet(windowRules);
  batchOptions.Data.DecimalComma = parser.isSet(decimalComma);
  if (batchOptions.WindowRules && (batchOptions.Data.DecimalComma || parser.isSet(columns)))
    return UsageError(
        QStringLiteral("--window-rules reads two numbers a line with the locale's "
                       "separators; --columns and --decimal-comma do not apply"));
  if (parser.isSet(columns)) {
    // Names come from the header, whose fields never hold a separator. A byte of a UTF-8
    // sequence is never one of these ASCII characters.
    const QStringList pair = parser.value(columns).split(u',');
    const auto bad = [](const QString& name) {
      return name.isEmpty() || name.contains(u' ') || name.contains(u'\t') || name.contains(u';') ||
             name.contains(u'#') || name == QLatin1String("0");
    };
    if (pair.size() != 2 || bad(pair[0]) || bad(pair[1]))
      return UsageError(QStringLiteral("--columns needs two columns, such as --columns=2,3 or "
                                       "--columns=time,volts, not '%1'")
                            .arg(parser.value(columns)));
    batchOptions.Data.XColumn = Bytes(pair[0]);
    batchOptions.Data.YColumn = Bytes(pair[1]);
  }
  batchOptions.Plot = Bytes(parser.value(plot));
  if (parser.isSet(plot) && batchOptions.Plot.empty())
    return UsageError("--plot needs a file name");
  if (parser.isSet(scale)) {
    // The batch mode takes the scale as given: this is the one place its range is checked.
    bool ok = false;
    const QString text = parser.value(scale);
    batchOptions.Scale = text.toDouble(&ok);  // C locale: "1.5", whatever the user's locale
    if (!ok || !(batchOptions.Scale >= kMinScale && batchOptions.Scale <= kMaxScale))
      return UsageError(QStringLiteral("the scale '%1' is not a number from %2 to %3")
                            .arg(text)
                            .arg(kMinScale)
                            .arg(kMaxScale));
  }
  return result;
}

}  // namespace fit
