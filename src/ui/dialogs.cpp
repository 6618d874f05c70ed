#include "ui/dialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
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

NoticeSeries* runningSeries = nullptr;
QPointer<QMessageBox> seriesBox;  // the series' notice dialog while it is open

// Shows the box; true when "Skip the rest" (offered when `skip`) closed it. A box of a
// series is held in seriesBox while it is open.
bool RunBox(const char* name, QMessageBox::Icon icon, const QString& title, const QString& text,
            bool ofSeries = false, bool skip = false) {
  ScreenCentredBox box(icon, title, text, QMessageBox::NoButton, QApplication::activeWindow());
  box.setObjectName(QString::fromLatin1(name));
  box.setTextFormat(Qt::PlainText);  // a data line is never read as markup
  QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
  QPushButton* rest =
      skip ? box.addButton(QStringLiteral("Skip the rest"), QMessageBox::RejectRole) : nullptr;
  box.setDefaultButton(ok);
  box.setEscapeButton(ok);
  if (ofSeries) seriesBox = &box;
  box.exec();
  if (ofSeries) seriesBox = nullptr;
  return rest != nullptr && box.clickedButton() == rest;
}

// Each text is shortened before Qt sees it: a message box lays out its whole text, which
// takes minutes for the notice of a line of megabytes.
QString DialogText(std::string_view text) {
  const std::string shown = ShortenForDialog(text);
  return QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size()));
}

}  // namespace

NoticeSeries::NoticeSeries() {
  if (runningSeries != nullptr) return;
  runningSeries = this;
  active_ = true;
}

NoticeSeries::~NoticeSeries() {
  if (active_) runningSeries = nullptr;
}

void EndNoticeSeries() {
  if (runningSeries == nullptr) return;
  runningSeries->ended_ = true;
  if (seriesBox) seriesBox->done(0);
}

bool NoticeDialogOpen() {
  return runningSeries != nullptr && !runningSeries->Ended() && seriesBox != nullptr;
}

void ShowNoticeDialog(const QString& title, const QString& text) {
  NoticeSeries* series = runningSeries;
  if (series == nullptr) {
    RunBox(kNoticeDialogName, QMessageBox::NoIcon, title, text);
    return;
  }
  if (series->ended_ || series->skip_) return;
  const bool skip = ++series->shown_ > 1;
  if (RunBox(kNoticeDialogName, QMessageBox::NoIcon, title, text, true, skip)) series->skip_ = true;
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
