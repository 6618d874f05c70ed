// The window manager's request to close the main window, seen even while a notice dialog
// is open. Qt drops a close request for a window that a modal dialog blocks before any
// widget sees it, so the close button would do nothing while the notices of an exit run.
//
//   CloseRequestFilter filter(&Form1);  // after the application object exists
//   // a notice of the running series is open; the user clicks the window's close button:
//   //   the series ends (EndNoticeSeries), the notice closes, the window closes
//   // no notice open: the request goes its usual way, the filter does nothing
//
// Only X11 (the xcb platform) delivers the request where a filter can see it: a
// ClientMessage WM_PROTOCOLS / WM_DELETE_WINDOW addressed to the window. On any other
// platform the filter installs nothing. (Wayland's close of a toplevel reaches Qt by the
// same path that drops it and offers no hook before that.)
#pragma once

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QWidget>
#include <cstdint>

namespace fit {

class CloseRequestFilter : public QAbstractNativeEventFilter {
 public:
  explicit CloseRequestFilter(QWidget* window);
  ~CloseRequestFilter() override;
  CloseRequestFilter(const CloseRequestFilter&) = delete;
  CloseRequestFilter& operator=(const CloseRequestFilter&) = delete;

  bool Active() const { return active_; }  // installed: the platform is xcb

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  QPointer<QWidget> window_;
  bool active_ = false;
  std::uint32_t protocolsAtom_ = 0;
  std::uint32_t deleteWindowAtom_ = 0;
};

}  // namespace fit
