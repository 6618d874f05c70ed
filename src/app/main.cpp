// The program body: separators, then either the batch mode (no application object, no
// display) or the application, the window and the event loop.
#include <unistd.h>

#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

#include "app/batch.h"
#include "report/app_title.h"
#include "text/separators.h"
#include "ui/dialogs.h"
#include "ui/form.h"

namespace {

// The application icon: a few dots and their fitted line on a white field.
QIcon ApplicationIcon() {
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::white);
  QPainter p(&pixmap);
  p.setPen(Qt::black);
  p.drawRect(0, 0, 31, 31);
  p.setBrush(Qt::black);
  for (QPoint c : {QPoint(7, 24), QPoint(13, 19), QPoint(19, 14), QPoint(25, 7)})
    p.drawEllipse(c, 2, 2);
  p.setPen(QPen(Qt::red, 2));
  p.drawLine(2, 29, 30, 3);
  return QIcon(pixmap);
}

struct TArguments {
  bool Batch = false;
  fit::TBatchOptions Options;
  std::string File;  // the window's start file, or the batch input
  bool PlotOptions = false;
};

// --batch, --format=tsv, --plot OUT (or --plot=OUT), --scale S (or --scale=S), one FILE;
// "-" is a FILE (standard input), "--" ends the options. False with `error` set otherwise.
bool ParseArguments(int argc, char** argv, TArguments& args, std::string& error) {
  bool optionsEnd = false, haveFile = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const auto value = [&](std::string_view name, std::string& out) {
      if (arg.size() > name.size() && arg.substr(0, name.size()) == name &&
          arg[name.size()] == '=') {
        out = std::string(arg.substr(name.size() + 1));
        return true;
      }
      if (arg != name) return false;
      if (i + 1 >= argc) {
        error = std::string(name) + " needs a value";
        return true;
      }
      out = argv[++i];
      return true;
    };
    std::string text;
    if (!optionsEnd && arg.size() > 1 && arg[0] == '-') {
      if (arg == "--") {
        optionsEnd = true;
      } else if (arg == "--batch") {
        args.Batch = true;
      } else if (value("--format", text)) {
        if (!error.empty()) return false;
        if (text != "tsv") {
          error = "unknown format " + text + " (the one format is tsv)";
          return false;
        }
        args.Options.Tsv = true;
        args.PlotOptions = true;
      } else if (value("--plot", args.Options.Plot)) {
        if (!error.empty()) return false;
        args.PlotOptions = true;
      } else if (value("--scale", text)) {
        if (!error.empty()) return false;
        char* end = nullptr;
        args.Options.Scale = std::strtod(text.c_str(), &end);
        if (text.empty() || *end != '\0') {
          error = "the scale " + text + " is not a number";
          return false;
        }
        args.PlotOptions = true;
      } else {
        error = "unknown option " + std::string(arg);
        return false;
      }
      continue;
    }
    if (haveFile) {
      error = "more than one FILE";
      return false;
    }
    haveFile = true;
    args.File = std::string(arg);
  }
  if (args.PlotOptions && !args.Batch) {
    error = "--format, --plot and --scale need --batch";
    return false;
  }
  args.Options.File = args.File;
  return true;
}

}  // namespace

int main(int argc, char* argv[]) {
  fit::LoadSeparators();
  TArguments args;
  std::string error;
  if (!ParseArguments(argc, argv, args, error)) {
    std::fprintf(stderr,
                 "linefit: %s\nusage: linefit [FILE]\n"
                 "       linefit --batch [--format=tsv] [--plot OUT.png [--scale S]] [FILE]\n",
                 error.c_str());
    return fit::kBatchUsageError;
  }
  if (args.Batch) {
    std::ios::sync_with_stdio(false);
    std::cerr.unsetf(std::ios::unitbuf);  // one write per notice line, not per piece
    return fit::RunBatch(args.Options, STDIN_FILENO, std::cout, std::cerr);
  }

  QApplication app(argc, argv);
  QCoreApplication::setApplicationVersion(QStringLiteral(FIT_VERSION));
  QApplication::setWindowIcon(ApplicationIcon());

  // The dialogs' title comes from the executable's own file name.
  QString path = QCoreApplication::applicationFilePath();
  if (path.isEmpty() && argc > 0) path = QString::fromLocal8Bit(argv[0]);
  fit::InstallDialogs(QString::fromStdString(fit::ApplicationTitle(path.toStdString())));

  fit::TForm1 Form1;
  if (!args.File.empty()) Form1.StartWithFile(args.File);
  Form1.show();
  return app.exec();
}
