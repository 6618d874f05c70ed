#include "ui/long_work.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>

namespace fit {
namespace {

// A dialog for work that cannot be cancelled: Esc and the window's close button do nothing.
class SteadyProgressDialog : public QProgressDialog {
 public:
  using QProgressDialog::QProgressDialog;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Escape) return event->accept();
    QProgressDialog::keyPressEvent(event);
  }
  void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

}  // namespace

void BusyCursor::Suspend() {
  if (!on_) return;
  QApplication::restoreOverrideCursor();
  on_ = false;
}

void BusyCursor::Resume() {
  if (on_) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  on_ = true;
}

LongWork::LongWork(QWidget* window, const QString& label, Kind kind)
    : window_(window), label_(label), kind_(kind) {
  clock_.start();
}

LongWork::~LongWork() {
  if (dialog_) {
    dialog_.reset();
    // Not every platform gives the activation back to the window when its modal dialog
    // closes; the focus then stays where it was in the window.
    if (window_ && window_->isVisible()) {
      window_->activateWindow();
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
  }
}

bool LongWork::Step(qint64 done, qint64 total) {
  if (!window_ || !window_->isVisible()) return false;
  if (!dialog_ && clock_.elapsed() >= kProgressDelayMs) {
    if (kind_ == Cancellable) {
      dialog_ =
          std::make_unique<QProgressDialog>(label_, QStringLiteral("Cancel"), 0, 1000, window_);
    } else {
      dialog_ = std::make_unique<SteadyProgressDialog>(label_, QString(), 0, 1000, window_);
      dialog_->setCancelButton(nullptr);
    }
    dialog_->setObjectName(QString::fromLatin1(kLongWorkProgressName));
    dialog_->setWindowModality(Qt::WindowModal);
    dialog_->setMinimumDuration(0);
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    dialog_->show();
  }
  if (!dialog_) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  } else {
    // A modal progress dialog lets the events run in setValue as well.
    dialog_->setValue(total > 0 ? static_cast<int>(done * 1000 / total) : 0);
    QCoreApplication::processEvents();
    if (dialog_->wasCanceled()) return false;
  }
  return window_ && window_->isVisible();
}

}  // namespace fit
