/*
 * Centres a frame on a screen by plain arithmetic, and finds the frame's margins while the window
 * is still hidden. The margins come from Qt if its frame and client rectangles already differ;
 * otherwise, on xcb, the window manager is asked over Qt's own connection and the window's
 * property polled for the answer. Each way that fails ends in empty margins, which a caller cannot
 * tell from a window without a frame.
 */
#include "ui/window_placement.h"

#include <xcb/xcb.h>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace fit {
namespace {

// An odd remainder leaves the extra pixel on the far side: length 5 in room 8 from 0 starts at 1.
int Placed(int length, int start, int room) {
  return length <= room ? start + (room - length) / 2 : start;
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  // The 0 lets the server create an unknown name; a failed request reads as XCB_ATOM_NONE.
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  std::free(reply);
  return atom;
}

// The 32-bit values of `property` on `window`, at most `most` of them.
std::vector<uint32_t> Property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property,
                               xcb_atom_t type, uint32_t most) {
  xcb_get_property_reply_t* reply =
      xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, most), nullptr);
  std::vector<uint32_t> values;
  // A property that is not set has another type and format, so it gives an empty vector. The
  // length is in bytes, hence the division.
  if (reply && reply->format == 32 && reply->type == type) {
    const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
    values.assign(data, data + xcb_get_property_value_length(reply) / 4);
  }
  std::free(reply);
  return values;
}

QMargins AskX11WindowManager(QWidget* window, int timeoutMs) {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11 || !x11->connection()) return {};
  xcb_connection_t* c = x11->connection();
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  if (!screen) return {};
  const xcb_atom_t request = Atom(c, "_NET_REQUEST_FRAME_EXTENTS");
  const xcb_atom_t extents = Atom(c, "_NET_FRAME_EXTENTS");
  const std::vector<uint32_t> supported =
      Property(c, screen->root, Atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 4096);
  // Without this check, a window manager that ignores the request would cost the whole timeout.
  if (request == XCB_ATOM_NONE ||
      std::find(supported.begin(), supported.end(), request) == supported.end())
    return {};
  const auto id = static_cast<xcb_window_t>(window->winId());
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = id;
  message.type = request;
  xcb_send_event(c, 0, screen->root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(c);
  // The answer is a property on the window; Qt's own event reader sees its notice, so the
  // property is read until it is there.
  QElapsedTimer clock;
  clock.start();
  // Reads at least once, even with a timeout of 0, and blocks the calling thread between reads.
  do {
    const std::vector<uint32_t> v = Property(c, id, extents, XCB_ATOM_CARDINAL, 4);
    if (v.size() == 4) {
      // left, right, top, bottom in device pixels
      const qreal ratio = window->devicePixelRatioF();
      const auto logical = [ratio](uint32_t device) {
        return static_cast<int>(std::lround(device / ratio));
      };
      // QMargins takes left, top, right, bottom, so the middle two swap: {1, 1, 20, 5} at ratio 1
      // becomes (1, 20, 1, 5).
      return {logical(v[0]), logical(v[2]), logical(v[1]), logical(v[3])};
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  } while (clock.elapsed() < timeoutMs);
  return {};
}

}  // namespace

QPoint PlacedFrameTopLeft(QSize frame, const QRect& available) {
  return {Placed(frame.width(), available.left(), available.width()),
          Placed(frame.height(), available.top(), available.height())};
}

QMargins FrameMarginsBeforeShow(QWidget* window, int timeoutMs) {
  const QRect frame = window->frameGeometry(), client = window->geometry();
  // QRect's right() and bottom() lie one pixel inside the edge, which cancels out in the
  // differences.
  if (frame != client)
    return {client.left() - frame.left(), client.top() - frame.top(),
            frame.right() - client.right(), frame.bottom() - client.bottom()};
  if (QGuiApplication::platformName() == QLatin1String("xcb"))
    return AskX11WindowManager(window, timeoutMs);
  return {};
}

}  // namespace fit
