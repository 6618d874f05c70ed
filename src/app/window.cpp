/*
 * Builds the application object, then the form with its messages and separators, and runs the
 * event loop until it returns. The application object has to exist before the signal hookup and
 * the form.
 */
#include "app/window.h"

#include <QApplication>

#include "app/app_icon.h"
#include "app/app_title.h"
#include "app/quit_on_signal.h"
#include "text/separators.h"
#include "ui/close_request.h"
#include "ui/dialogs.h"
#include "ui/form.h"

namespace fit {

int RunWindow(int& argc, char** argv, const std::string& file) {
  const SeparatorPair separators = LoadSeparators();
  QApplication app(argc, argv);
  QCoreApplication::setApplicationVersion(QStringLiteral(FIT_VERSION));
  QGuiApplication::setDesktopFileName(QStringLiteral(FIT_APP_ID));
  QApplication::setWindowIcon(ApplicationIcon());
  QuitOnTerminationSignals(EndNoticeSeries);

  // The dialogs' title comes from the executable's own file name.
  QString path = QCoreApplication::applicationFilePath();
  if (path.isEmpty() && argc > 0) path = QString::fromLocal8Bit(argv[0]);
  TForm1 Form1(DialogMessages(QString::fromStdString(ApplicationTitle(path.toStdString()))),
               {.Separators = separators});
  // Declared after Form1, so it is destroyed first and never outlives the form it points to.
  const CloseRequestFilter closeRequests(&Form1);  // the close button during notices
  if (!file.empty()) Form1.StartWithFile(file);
  Form1.show();
  return app.exec();
}

}  // namespace fit
