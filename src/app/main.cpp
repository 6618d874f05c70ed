// The program body: separators, application, the window, the event loop.
#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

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

}  // namespace

int main(int argc, char* argv[]) {
  fit::LoadSeparators();
  QApplication app(argc, argv);
  QCoreApplication::setApplicationVersion(QStringLiteral(FIT_VERSION));
  QApplication::setWindowIcon(ApplicationIcon());

  // The dialogs' title comes from the executable's own file name.
  QString path = QCoreApplication::applicationFilePath();
  if (path.isEmpty() && argc > 0) path = QString::fromLocal8Bit(argv[0]);
  fit::InstallDialogs(QString::fromStdString(fit::ApplicationTitle(path.toStdString())));

  fit::TForm1 Form1;
  Form1.show();
  return app.exec();
}
