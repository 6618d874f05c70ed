#include "ui/dialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <string>
#include <string_view>

#include "report/notice.h"
#include "ui/dialog_text.h"

namespace fit {
namespace {

// A message box placed in the middle of the screen rather than over its parent.
class ScreenCentredBox : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

 protected:
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);  // sizes the box and centres it over the parent
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
};

void RunBox(const char* name, QMessageBox::Icon icon, const QString& title, const QString& text) {
  ScreenCentredBox box(icon, title, text, QMessageBox::NoButton, QApplication::activeWindow());
  box.setObjectName(QString::fromLatin1(name));
  box.setTextFormat(Qt::PlainText);  // a data line is never read as markup
  QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
  box.setDefaultButton(ok);
  box.setEscapeButton(ok);
  box.exec();
}

// Each text is shortened before Qt sees it: a message box lays out its whole text, which
// takes minutes for the notice of a line of megabytes.
QString DialogText(std::string_view text) {
  const std::string shown = ShortenForDialog(text);
  return QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size()));
}

}  // namespace

void ShowNoticeDialog(const QString& title, const QString& text) {
  RunBox(kNoticeDialogName, QMessageBox::NoIcon, title, text);
}

void ShowErrorReportDialog(const QString& title, const QString& text) {
  RunBox(kErrorReportDialogName, QMessageBox::Critical, title, text);
}

void InstallDialogs(const QString& title) {
  SetNoticeSink([title](std::string_view text) { ShowNoticeDialog(title, DialogText(text)); });
  SetErrorReportSink(
      [title](std::string_view text) { ShowErrorReportDialog(title, DialogText(text)); });
}

}  // namespace fit
