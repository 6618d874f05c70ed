#include "ui/dialogs.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <algorithm>
#include <string>
#include <string_view>

#include "ui/dialog_text.h"

namespace fit {
namespace {

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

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

// The widest word the box's text label can show on `screen`. Qt widens a message box for
// a word that does not wrap up to a limit of its own (the screen's width up to 1024
// pixels, else the width less 480, at most 1000); the label gets that less the box's own
// margins and icon, measured here with a word wider than any limit.
int WidestWord(QMessageBox& box, QLabel& label, const QScreen* screen) {
  const int screenWidth = screen ? screen->availableGeometry().width() : 1024;
  const int boxLimit = screenWidth <= 1024 ? screenWidth : std::min(screenWidth - 480, 1000);
  label.setText(QString(2048, QLatin1Char('W')));
  const int margins = box.sizeHint().width() - label.sizeHint().width();
  label.clear();
  return boxLimit - margins;
}

// Shows the box with `text` (UTF-8) shortened for it (dialog_text.h); true when "Skip the
// rest" (offered when `skip`) closed it. A box of a series is held in seriesBox while it
// is open.
bool RunBox(const char* name, QMessageBox::Icon icon, const QString& title, std::string_view text,
            bool ofSeries = false, bool skip = false) {
  ScreenCentredBox box(icon, title, QString(), QMessageBox::NoButton, QApplication::activeWindow());
  box.setObjectName(QString::fromLatin1(name));
  box.setTextFormat(Qt::PlainText);  // a data line is never read as markup
  // Each text is shortened before Qt lays it out: a message box lays out its whole text,
  // which takes minutes for the notice of a line of megabytes.
  if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
    const QScreen* screen = box.screen() ? box.screen() : QGuiApplication::primaryScreen();
    const int widest = WidestWord(box, *label, screen);
    const QFontMetrics metrics(label->font());
    box.setText(FromUtf8(ShortenForDialog(text, [&](std::string_view word) {
      return metrics.horizontalAdvance(FromUtf8(word)) <= widest;
    })));
  } else {
    box.setText(FromUtf8(ShortenForDialog(text)));
  }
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

}  // namespace

void ShowNoticeDialog(const QString& title, std::string_view text) {
  NoticeSeries* series = runningSeries;
  if (series == nullptr) {
    RunBox(kNoticeDialogName, QMessageBox::NoIcon, title, text);
    return;
  }
  if (series->ended_ || series->skip_) return;
  const bool skip = ++series->shown_ > 1;
  if (RunBox(kNoticeDialogName, QMessageBox::NoIcon, title, text, true, skip)) series->skip_ = true;
}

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

void ShowErrorReportDialog(const QString& title, std::string_view text) {
  RunBox(kErrorReportDialogName, QMessageBox::Critical, title, text);
}

UserMessages DialogMessages(const QString& title) {
  return {[title](std::string_view text) { ShowNoticeDialog(title, text); },
          [title](std::string_view text) { ShowErrorReportDialog(title, text); }};
}

}  // namespace fit
