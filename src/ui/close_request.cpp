/*
 * Takes Qt's single slot for window-system events and answers a close of the watched window itself
 * while a notice is open. Other events pass to Qt's default handling.
 */
#include "ui/close_request.h"

#include <qpa/qwindowsysteminterface_p.h>
#include <QGuiApplication>
#include <QWindow>

#include "ui/dialogs.h"

namespace fit {

class CloseRequestFilter::Handler : public QWindowSystemEventHandler {
 public:
  explicit Handler(QWidget* window) : window_(window) {}

  bool sendEvent(QWindowSystemInterfacePrivate::WindowSystemEvent* event) override {
    if (event->type == QWindowSystemInterfacePrivate::Close && window_ && NoticeDialogOpen()) {
      auto* close = static_cast<QWindowSystemInterfacePrivate::CloseEvent*>(event);
      // windowHandle() without creating one: a window never shown was never asked to close.
      if (!close->window.isNull() && close->window.data() == window_->windowHandle()) {
        EndNoticeSeries();
        window_->close();
        close->eventAccepted = true;
        return true;
      }
    }
    return QWindowSystemEventHandler::sendEvent(event);
  }

 private:
  // Becomes null when the widget is destroyed, and sendEvent then passes everything on.
  QPointer<QWidget> window_;
};

CloseRequestFilter::CloseRequestFilter(QWidget* window) {
  // With the slot taken, handler_ stays null and the destructor removes nothing.
  if (QWindowSystemInterfacePrivate::eventHandler != nullptr) return;
  handler_ = std::make_unique<Handler>(window);
  QWindowSystemInterfacePrivate::installWindowSystemEventHandler(handler_.get());
}

CloseRequestFilter::~CloseRequestFilter() {
  // Runs before handler_ frees the object, so Qt keeps no pointer to a deleted handler.
  if (handler_) QWindowSystemInterfacePrivate::removeWindowSystemEventhandler(handler_.get());
}

}  // namespace fit
