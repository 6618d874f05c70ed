// The program body: separators, application, the window, the event loop.
#include <QApplication>

#include "report/app_title.h"
#include "text/separators.h"
#include "ui/dialogs.h"
#include "ui/form.h"

int main(int argc, char* argv[]) {
  fit::LoadSeparators();
  QApplication app(argc, argv);

  QString path = QCoreApplication::applicationFilePath();
  if (path.isEmpty() && argc > 0) path = QString::fromLocal8Bit(argv[0]);
  const QByteArray pathBytes = path.toUtf8();
  fit::InstallDialogs(QString::fromUtf8(fit::ApplicationTitle(pathBytes.toStdString())));

  fit::TForm1 Form1;
  Form1.show();
  return app.exec();
}
