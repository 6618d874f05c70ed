// The program body: the command line, then separators and either the batch mode (no
// application object, no display) or, when there is a display, the application, the
// window and the event loop.
#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <iostream>
#include <string>

#include "app/app_icon.h"
#include "app/app_title.h"
#include "app/batch.h"
#include "app/command_line.h"
#include "app/display_check.h"
#include "app/program_name.h"
#include "app/quit_on_signal.h"
#include "text/separators.h"
#include "ui/close_request.h"
#include "ui/dialogs.h"
#include "ui/form.h"

namespace {

// file: the FILE argument of the command line as its bytes, empty when none was given.
int RunWindow(int& argc, char** argv, const std::string& file) {
  fit::LoadSeparators();
  QApplication app(argc, argv);
  QCoreApplication::setApplicationVersion(QStringLiteral(FIT_VERSION));
  QGuiApplication::setDesktopFileName(QStringLiteral(FIT_APP_ID));
  QApplication::setWindowIcon(fit::ApplicationIcon());
  fit::QuitOnTerminationSignals(fit::EndNoticeSeries);

  // The dialogs' title comes from the executable's own file name.
  QString path = QCoreApplication::applicationFilePath();
  if (path.isEmpty() && argc > 0) path = QString::fromLocal8Bit(argv[0]);
  fit::InstallDialogs(QString::fromStdString(fit::ApplicationTitle(path.toStdString())));

  fit::TForm1 Form1;
  const fit::CloseRequestFilter closeRequests(&Form1);  // the close button during notices
  if (!file.empty()) Form1.StartWithFile(file);
  Form1.show();
  return app.exec();
}

}  // namespace

int main(int argc, char* argv[]) {
  const fit::CommandLine commandLine = fit::ParseCommandLine({argv, argv + argc});
  switch (commandLine.Next) {
    case fit::CommandLine::Action::Exit:
      std::fputs(commandLine.Output.c_str(), stdout);
      std::fputs(commandLine.Error.c_str(), stderr);
      return commandLine.ExitStatus;
    case fit::CommandLine::Action::RunBatch:
      fit::LoadSeparators();
      std::ios::sync_with_stdio(false);
      std::cerr.unsetf(std::ios::unitbuf);  // one write per notice line, not per piece
      return fit::RunBatch(commandLine.Batch, STDIN_FILENO, std::cout, std::cerr);
    case fit::CommandLine::Action::OpenWindow:
      break;
  }
  if (!fit::HasDisplayForWindow(
          fit::CurrentDisplayEnvironment(commandLine.Platform, commandLine.Display))) {
    std::cerr << fit::kMessagePrefix << fit::kNoDisplayReason << '\n';
    return fit::kExitUsage;
  }
  return RunWindow(argc, argv, commandLine.Batch.File);
}
