// The close request reaching the window while a notice is open: real widgets on a real X
// server (the xcb platform), the request sent as a window manager sends it, a WM_PROTOCOLS /
// WM_DELETE_WINDOW ClientMessage to the main window, and as every platform plugin hands it
// to Qt (the way a Wayland compositor's xdg_toplevel.close arrives).
// Run by with_xvfb.sh, which starts a private Xvfb; without DISPLAY the program skips (77).
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <qpa/qwindowsysteminterface.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

#include "support/window_support.h"
#include "ui/close_request.h"
#include "ui/dialogs.h"
#include "ui/form.h"

namespace fit {
namespace {

using testing::RealDialogs;
using testing::ShownForm;

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      connection,
      xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
  if (!reply) return XCB_ATOM_NONE;
  const xcb_atom_t atom = reply->atom;
  std::free(reply);
  return atom;
}

// Sends what a window manager sends when the user clicks the window's close button.
void SendCloseRequest(QWidget& window) {
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  ASSERT_NE(x11, nullptr);
  xcb_connection_t* connection = x11->connection();
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = static_cast<xcb_window_t>(window.winId());
  event.type = Atom(connection, "WM_PROTOCOLS");
  event.data.data32[0] = Atom(connection, "WM_DELETE_WINDOW");
  event.data.data32[1] = XCB_CURRENT_TIME;
  xcb_send_event(connection, 0, event.window, XCB_EVENT_MASK_NO_EVENT,
                 reinterpret_cast<const char*>(&event));
  xcb_flush(connection);
}

QString ManyBadLines(int n) {
  QStringList lines;
  for (int j = 0; j < n; ++j) lines << QStringLiteral("bad%1 1").arg(j);
  return lines.join(QLatin1Char('\n'));
}

// Counts the notice dialogs shown, whoever shows them.
class NoticeCounter : public QObject {
 public:
  NoticeCounter() { qApp->installEventFilter(this); }
  ~NoticeCounter() override { qApp->removeEventFilter(this); }
  int Shown = 0;

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::Show && object->objectName() == kNoticeDialogName) ++Shown;
    return false;
  }
};

// What a platform plugin does with its platform's close request (Wayland's plugin on
// xdg_toplevel.close): the event is queued, for the event loop to deliver.
void HandCloseEventToQt(QWidget& window) {
  QWindowSystemInterface::handleCloseEvent(window.windowHandle());
}

struct Sender {
  const char* name;
  std::function<void(QWidget&)> send;
};
const Sender kSenders[] = {{"WM_DELETE_WINDOW", SendCloseRequest},
                           {"window-system close event", HandCloseEventToQt}};

// 10^4 bad lines: the first notice is answered with Enter, the close request comes while the
// second one ("Skip the rest" offered) is open. The exit ends there, the window closes, and
// no further dialog is built.
void EndsTheNotices(const std::function<void(QWidget&)>& send) {
  RealDialogs dialogs(QStringLiteral("Linefit"));
  auto form = ShownForm(dialogs.Messages());
  const CloseRequestFilter filter(form.get());
  ASSERT_TRUE(filter.Active());
  const TRealPointArray before = form->Points();
  Memo1(*form)->setPlainText(ManyBadLines(10000));
  Memo1(*form)->setFocus(Qt::MouseFocusReason);
  ASSERT_EQ(QApplication::focusWidget(), Memo1(*form));

  NoticeCounter counter;
  int seen = 0;
  QTimer poll;
  QElapsedTimer overall;
  overall.start();
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    if (overall.elapsed() > 5000) {  // the request had no effect: end the exit, do not hang
      EndNoticeSeries();
      return;
    }
    if (seen == 0) {
      ++seen;
      QTest::keyClick(box, Qt::Key_Return);
    } else if (seen == 1) {
      ++seen;
      EXPECT_EQ(box->buttons().size(), 2);
      send(*form);
    }
  });
  poll.start(5);
  QTest::keyClick(Memo1(*form), Qt::Key_Tab);
  const bool hiddenAtEnd = !form->isVisible();
  poll.stop();

  ASSERT_EQ(seen, 2);
  EXPECT_TRUE(hiddenAtEnd);
  EXPECT_EQ(counter.Shown, 2);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(form->Points(), before) << "an exit that was ended leaves the points";
}

TEST(CloseRequest, EndsTheNoticesAndClosesTheWindow) {
  for (const Sender& sender : kSenders) {
    SCOPED_TRACE(sender.name);
    EndsTheNotices(sender.send);
  }
}

// With no notice open the request goes Qt's usual way: the window closes, nothing else.
TEST(CloseRequest, WithoutNoticesClosesAsUsual) {
  for (const Sender& sender : kSenders) {
    SCOPED_TRACE(sender.name);
    auto form = ShownForm();
    const CloseRequestFilter filter(form.get());
    ASSERT_TRUE(filter.Active());
    sender.send(*form);
    QTRY_VERIFY_WITH_TIMEOUT(!form->isVisible(), 5000);
  }
}

}  // namespace
}  // namespace fit

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (!std::getenv("DISPLAY")) {
    std::puts("skipped: no X display (with_xvfb.sh starts one)");
    return 77;
  }
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("QT_QPA_PLATFORMTHEME");
  unsetenv("QT_STYLE_OVERRIDE");
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
