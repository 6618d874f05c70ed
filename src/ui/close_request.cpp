#include "ui/close_request.h"

#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdlib>
#include <cstring>

#include "ui/dialogs.h"

namespace fit {
namespace {

std::uint32_t InternAtom(xcb_connection_t* connection, const char* name) {
  const xcb_intern_atom_cookie_t cookie =
      xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
  if (reply == nullptr) return XCB_ATOM_NONE;
  const std::uint32_t atom = reply->atom;
  std::free(reply);
  return atom;
}

}  // namespace

CloseRequestFilter::CloseRequestFilter(QWidget* window) : window_(window) {
  auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  if (connection == nullptr) return;
  protocolsAtom_ = InternAtom(connection, "WM_PROTOCOLS");
  deleteWindowAtom_ = InternAtom(connection, "WM_DELETE_WINDOW");
  if (protocolsAtom_ == XCB_ATOM_NONE || deleteWindowAtom_ == XCB_ATOM_NONE) return;
  QCoreApplication::instance()->installNativeEventFilter(this);
  active_ = true;
}

CloseRequestFilter::~CloseRequestFilter() {
  if (active_ && QCoreApplication::instance())
    QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool CloseRequestFilter::nativeEventFilter(const QByteArray& eventType, void* message,
                                           qintptr* /*result*/) {
  if (eventType != "xcb_generic_event_t" || !window_) return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
  const auto* client = static_cast<const xcb_client_message_event_t*>(message);
  if (client->format != 32 || client->type != protocolsAtom_ ||
      client->data.data32[0] != deleteWindowAtom_)
    return false;
  // internalWinId: no native window is created for the asking.
  if (window_->internalWinId() == 0 || client->window != window_->internalWinId()) return false;
  // Without an open notice Qt delivers the request to the window as usual.
  if (!NoticeDialogOpen()) return false;
  EndNoticeSeries();
  window_->close();
  return true;
}

}  // namespace fit
