/*
 * Checks which environment settings count as having a display, how a display name becomes an
 * address, which display is reported as gone, and what real sockets answer. The first three parts
 * run from tables of inputs and expected results; for the third, a callback supplies the answers a
 * probe would give. The last test opens listening sockets in its own process and passes their
 * addresses to ReachDisplay. Order matters there: each probe relies on the bind, close or unlink
 * just before it.
 */
#include "app/display_check.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace fit {
namespace {

// Platform names match whole, up to a colon that starts their options:
// offscreen:fontengine=freetype passes, offscreenx does not. In a list one entry that draws by
// itself is enough, so wayland;offscreen passes with no display set and wayland;xcb fails. An
// unknown name counts as needing a display.
TEST(DisplayCheck, NeedsADisplayUnlessThePlatformDrawsWithoutOne) {
  const struct {
    const char* name;
    DisplayEnvironment environment;
    bool expected;
  } cases[] = {
      {"nothing", {}, false},
      {"X11", {.Display = ":0"}, true},
      {"Wayland", {.WaylandDisplay = "wayland-0"}, true},
      {"X11 by the -display option", {.DisplayOption = ":1"}, true},
      {"X11 and a platform that needs a display",
       {.Display = ":0", .PlatformVariable = "xcb"},
       true},
      {"offscreen", {.PlatformVariable = "offscreen"}, true},
      {"offscreen with options", {.PlatformVariable = "offscreen:fontengine=freetype"}, true},
      {"minimal", {.PlatformVariable = "minimal"}, true},
      {"linuxfb", {.PlatformVariable = "linuxfb"}, true},
      {"vnc", {.PlatformVariable = "vnc"}, true},
      {"xcb without DISPLAY", {.PlatformVariable = "xcb"}, false},
      {"wayland without WAYLAND_DISPLAY", {.PlatformVariable = "wayland"}, false},
      {"an unknown platform", {.PlatformVariable = "no-such-platform"}, false},
      {"a name that only starts like one", {.PlatformVariable = "offscreenx"}, false},
      {"a list with a fallback that draws", {.PlatformVariable = "wayland;offscreen"}, true},
      {"a list of platforms that need one", {.PlatformVariable = "wayland;xcb"}, false},
      {"an empty entry in a list", {.PlatformVariable = ";"}, false},
      {"the option", {.PlatformOption = "offscreen"}, true},
      {"the option wins over the variable",
       {.PlatformVariable = "offscreen", .PlatformOption = "xcb"},
       false},
      {"and the other way round", {.PlatformVariable = "xcb", .PlatformOption = "minimal"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HasDisplayForWindow(c.environment), c.expected);
  }
}

using Kind = DisplayAddress::Kind;

// A TCP display listens on port 6000 plus its number, so localhost:10.0 gives 6010, and the screen
// after the dot is dropped. An IPv6 host loses its brackets. Names that fit no known form must
// come back as Unknown rather than as a guess.
TEST(DisplayCheck, ReadsWhereADisplayListens) {
  const struct {
    const char* display;
    Kind where;
    int number;
    const char* host;
    int port;
  } xCases[] = {
      {":0", Kind::LocalX, 0, "", 0},
      {":12.3", Kind::LocalX, 12, "", 0},
      {"unix:1", Kind::LocalX, 1, "", 0},
      {"localhost:10.0", Kind::Tcp, 0, "localhost", 6010},
      {"example.org:0", Kind::Tcp, 0, "example.org", 6000},
      {"[::1]:2", Kind::Tcp, 0, "::1", 6002},
      {"host::0", Kind::Unknown, 0, "", 0},  // DECnet
      {"/private/tmp/launch-x/org.xquartz:0", Kind::Unknown, 0, "", 0},
      {":x", Kind::Unknown, 0, "", 0},
      {":", Kind::Unknown, 0, "", 0},
      {"0", Kind::Unknown, 0, "", 0},
      {":123456", Kind::Unknown, 0, "", 0},
  };
  for (const auto& c : xCases) {
    SCOPED_TRACE(c.display);
    const DisplayAddress a = XDisplayAddress(c.display);
    EXPECT_EQ(a.Where, c.where);
    // Number is compared for local displays alone; the 0 in the other rows is a filler, as in
    // [::1]:2, whose number shows only in port 6002.
    if (c.where == Kind::LocalX) {
      EXPECT_EQ(a.Number, c.number);
    }
    if (c.where == Kind::Tcp) {
      EXPECT_EQ(a.Host, c.host);
      EXPECT_EQ(a.Port, c.port);
    }
  }
  // A relative name is joined to the runtime directory and an absolute one stands by itself. A
  // relative name without a directory, or an empty name, has no address, and Path must then stay
  // empty because every row compares it.
  const struct {
    const char* display;
    const char* runtimeDir;
    Kind where;
    const char* path;
  } waylandCases[] = {
      {"wayland-0", "/run/user/1000", Kind::Path, "/run/user/1000/wayland-0"},
      {"/tmp/w-1", "", Kind::Path, "/tmp/w-1"},
      {"wayland-0", "", Kind::Unknown, ""},
      {"", "/run/user/1000", Kind::Unknown, ""},
  };
  for (const auto& c : waylandCases) {
    SCOPED_TRACE(c.display);
    const DisplayAddress a = WaylandDisplayAddress(c.display, c.runtimeDir);
    EXPECT_EQ(a.Where, c.where);
    EXPECT_EQ(a.Path, c.path);
  }
}

// Only displays that are certainly gone count, and only those the platform would use.
TEST(DisplayCheck, NamesTheDisplayThatIsGone) {
  using R = DisplayReach;
  // A name is expected only when each display the platform could use is Gone; one that answers or
  // is Unknown gives the empty string. With wayland;xcb, Wayland is gone but X answers, so nothing
  // is named.
  const struct {
    const char* name;
    DisplayEnvironment environment;
    R x, wayland;  // what each display's address answers
    const char* gone;
  } cases[] = {
      {"X gone", {.Display = ":5"}, R::Gone, R::Gone, ":5"},
      {"X answers", {.Display = ":5"}, R::Answers, R::Gone, ""},
      {"X unknown: the window tries it", {.Display = "localhost:10.0"}, R::Unknown, R::Gone, ""},
      {"the -display option is the one used",
       {.Display = ":0", .DisplayOption = ":7"},
       R::Gone,
       R::Gone,
       ":7"},
      {"both gone: the X display named",
       {.Display = ":5", .WaylandDisplay = "wayland-0"},
       R::Gone,
       R::Gone,
       ":5"},
      {"Wayland answers",
       {.Display = ":5", .WaylandDisplay = "wayland-0"},
       R::Gone,
       R::Answers,
       ""},
      {"Wayland alone, gone", {.WaylandDisplay = "wayland-0"}, R::Gone, R::Gone, "wayland-0"},
      {"xcb alone ignores Wayland",
       {.Display = ":5", .WaylandDisplay = "wayland-0", .PlatformVariable = "xcb"},
       R::Gone,
       R::Answers,
       ":5"},
      {"wayland alone ignores X",
       {.Display = ":5", .WaylandDisplay = "wayland-0", .PlatformOption = "wayland-egl"},
       R::Answers,
       R::Gone,
       "wayland-0"},
      {"a list of both",
       {.Display = ":5", .WaylandDisplay = "w", .PlatformVariable = "wayland;xcb"},
       R::Answers,
       R::Gone,
       ""},
      {"offscreen needs none",
       {.Display = ":5", .PlatformVariable = "offscreen"},
       R::Gone,
       R::Gone,
       ""},
      {"a platform not known here tries",
       {.Display = ":5", .PlatformVariable = "eglfs_kms;xcb"},
       R::Gone,
       R::Gone,
       ""},
      {"no display at all: HasDisplayForWindow tells", {}, R::Gone, R::Gone, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int asked = 0;
    // The lambda tells the displays apart by address kind: a Path gets the Wayland answer,
    // everything else the X one. The fixed runtime directory lets relative Wayland names become a
    // Path.
    const std::string gone =
        GoneDisplay(c.environment, "/run/user/1000", [&](const DisplayAddress& a) {
          ++asked;
          return a.Where == Kind::Path ? c.wayland : c.x;
        });
    EXPECT_EQ(gone, c.gone);
  }
  EXPECT_EQ(GoneDisplayReason("localhost:10.0"),
            "the display localhost:10.0 does not answer (a closed session?); open the window on "
            "another one, or use --batch");
  // The escape byte must come out as the four visible characters \x1b, with the rest of the name
  // unchanged.
  EXPECT_TRUE(GoneDisplayReason(":1\x1b[2J").starts_with("the display :1\\x1b[2J does "))
      << "an escape in the name reaches no terminal";
}

// A listening socket of each kind answers; once it is closed, the display is gone.
TEST(DisplayCheck, ReachesRealSockets) {
  // A Unix socket file, as a Wayland compositor makes one.
  const std::string dir = ::testing::TempDir() + "display_check_" + std::to_string(getpid());
  ASSERT_EQ(system(("mkdir -p " + dir).c_str()), 0);
  const std::string path = dir + "/wayland-test";
  // bind fails if the file already exists, so one left by an earlier run with the same process id
  // goes first.
  unlink(path.c_str());
  // Returns a listening descriptor that the caller must close. Nothing calls accept: the kernel
  // completes a connection into the backlog, which is enough for a probe.
  const auto listenUnix = [](const std::string& name, bool abstract) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // An abstract name starts with a zero byte, which the zeroed address already holds; the name
    // is copied in after it.
    const std::size_t offset = abstract ? 1 : 0;
    std::memcpy(address.sun_path + offset, name.data(), name.size());
    // Every byte within the length belongs to an abstract name, so the full structure size would
    // bind a different one. For X40123 on Linux it is 2 + 1 + 21 = 24.
    const auto length =
        static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + name.size());
    EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), length), 0) << std::strerror(errno);
    EXPECT_EQ(listen(fd, 1), 0);
    return fd;
  };
  const DisplayAddress wayland = WaylandDisplayAddress("wayland-test", dir);
  EXPECT_EQ(ReachDisplay(wayland), DisplayReach::Gone) << "no socket yet";
  int fd = listenUnix(path, false);
  EXPECT_EQ(ReachDisplay(wayland), DisplayReach::Answers);
  // Closing stops the listening but leaves the socket file, so the next probe meets a file that
  // refuses connections.
  close(fd);
  EXPECT_EQ(ReachDisplay(wayland), DisplayReach::Gone) << "a socket file nobody listens on";
  unlink(path.c_str());

  // A local X display by its abstract name, at a number no server uses here.
  const int number = 30000 + getpid() % 30000;
  // The number stays within 30000 to 59999: process id 70123 gives 30000 + 10123 = 40123.
  const DisplayAddress local = XDisplayAddress(std::string(":").append(std::to_string(number)));
  EXPECT_EQ(ReachDisplay(local), DisplayReach::Gone);
  // An abstract socket has no file and vanishes with its last descriptor, so no unlink follows.
  fd = listenUnix(std::string("/tmp/.X11-unix/X").append(std::to_string(number)), true);
  EXPECT_EQ(ReachDisplay(local), DisplayReach::Answers);
  close(fd);
  EXPECT_EQ(ReachDisplay(local), DisplayReach::Gone);

  // TCP, as an ssh session forwards a display.
  fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port is still zero, so the kernel picks a free one, which getsockname reads back below.
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(fd, 1), 0);
  socklen_t size = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  // Filled in by hand because the kernel's port need not be 6000 plus a display number.
  DisplayAddress tcp;
  tcp.Where = Kind::Tcp;
  tcp.Host = "127.0.0.1";
  tcp.Port = ntohs(address.sin_port);
  EXPECT_EQ(ReachDisplay(tcp), DisplayReach::Answers);
  close(fd);
  EXPECT_EQ(ReachDisplay(tcp), DisplayReach::Gone) << "refused";
  EXPECT_EQ(ReachDisplay(DisplayAddress{}), DisplayReach::Unknown);
  // rmdir removes only an empty directory, which is why the socket file was unlinked earlier.
  rmdir(dir.c_str());
}

}  // namespace
}  // namespace fit
