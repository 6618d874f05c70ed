// The request to close the main window (its close button, the window manager's or the
// compositor's close), seen even while a notice dialog is open. Qt drops a close request
// for a window that a modal dialog blocks before any widget sees it, so the close button
// would do nothing while the notices of an exit run.
//
//   CloseRequestFilter filter(&Form1);  // after the application object exists
//   // a notice of the running series is open; the user clicks the window's close button:
//   //   the series ends (EndNoticeSeries), the notice closes, the window closes
//   // no notice open: the request goes its usual way, the filter does nothing
//
// Every platform hands a close request to Qt as the same window-system event (X11's
// WM_DELETE_WINDOW, Wayland's xdg_toplevel.close), and the filter sees it there, before Qt
// decides whether the window is blocked: through Qt's private window-system event handler,
// of which there is one per application, so at most one filter is active at a time.
#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

namespace fit {

class CloseRequestFilter {
 public:
  explicit CloseRequestFilter(QWidget* window);
  ~CloseRequestFilter();
  CloseRequestFilter(const CloseRequestFilter&) = delete;
  CloseRequestFilter& operator=(const CloseRequestFilter&) = delete;

  bool Active() const { return handler_ != nullptr; }  // false: another filter is active

 private:
  class Handler;
  std::unique_ptr<Handler> handler_;
};

}  // namespace fit
