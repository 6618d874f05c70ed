/*
 * Judges from the display variables and options whether a window has anywhere to open, then
 * whether the displays they name still accept a connection. CurrentDisplayEnvironment gathers the
 * strings, HasDisplayForWindow decides on them without touching a socket, and GoneDisplay turns
 * the usable names into addresses and hands them to the caller's probe. ReachDisplay can serve as
 * that probe, using non-blocking connects with a time limit. Doubt travels as Unknown, and
 * GoneDisplay names a display only when its probes returned nothing but Gone.
 */
#include "app/display_check.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "base/text_bytes.h"
#include "text/terminal_text.h"

namespace fit {
namespace {

bool DrawsWithoutDisplay(std::string_view platform) {
  // Plugin options after the first colon are cut off before the comparison; without a colon find
  // gives npos and substr keeps the whole name.
  platform = platform.substr(0, platform.find(':'));
  for (std::string_view name :
       {"offscreen", "minimal", "minimalegl", "eglfs", "linuxfb", "vnc", "vkkhrdisplay"})
    if (platform == name) return true;
  return false;
}

bool AnyDrawsWithoutDisplay(std::string_view platforms) {
  while (true) {
    // For "wayland;offscreen" the first pass tests "wayland", the second "offscreen". On the last
    // entry end is npos, so substr takes the rest and the loop ends before remove_prefix could
    // overflow end + 1.
    const size_t end = platforms.find(';');
    if (DrawsWithoutDisplay(platforms.substr(0, end))) return true;
    if (end == std::string_view::npos) return false;
    platforms.remove_prefix(end + 1);
  }
}

bool ParseNumber(std::string_view text, int& number) {
  // Five digits at most keep the value at 99999 or less, so the int cannot overflow. A false
  // return may leave `number` partly built, so callers must not use it then.
  if (text.empty() || text.size() > 5) return false;
  number = 0;
  for (char c : text) {
    if (!IsDecimalDigit(c)) return false;
    number = number * 10 + (c - '0');
  }
  return true;
}

// A connect() of `fd` to `address` that waits at most `timeoutMs`.
DisplayReach Connect(int fd, const sockaddr* address, socklen_t length, int timeoutMs) {
  if (connect(fd, address, length) == 0) return DisplayReach::Answers;
  if (errno != EINPROGRESS) return DisplayReach::Gone;
  pollfd one{fd, POLLOUT, 0};
  // A timeout (0) and a failed or interrupted wait (-1) both leave the outcome open, hence Unknown
  // rather than Gone.
  if (poll(&one, 1, timeoutMs) != 1) return DisplayReach::Unknown;
  int error = 0;
  socklen_t size = sizeof error;
  // Readiness only says that the connect has finished, not that it succeeded; SO_ERROR holds the
  // outcome, with 0 for an established connection.
  if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) return DisplayReach::Unknown;
  return error == 0 ? DisplayReach::Answers : DisplayReach::Gone;
}

DisplayReach ConnectUnix(const std::string& path, bool abstract, int timeoutMs) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::size_t offset = abstract ? 1 : 0;  // an abstract name starts with a NUL
  // Strictly less than the array size, so that a file path keeps a terminating NUL from the zeroed
  // struct.
  if (path.size() + offset >= sizeof address.sun_path) return DisplayReach::Unknown;
  std::memcpy(address.sun_path + offset, path.data(), path.size());
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return DisplayReach::Unknown;
  // The exact length matters for an abstract name: the kernel counts every byte given, so passing
  // sizeof address would make the trailing zeros part of the name and match no listener.
  const auto length =
      static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size());
  const DisplayReach reach =
      Connect(fd, reinterpret_cast<const sockaddr*>(&address), length, timeoutMs);
  close(fd);
  return reach;
}

DisplayReach ConnectTcp(const std::string& host, int port, int timeoutMs) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const int lookup = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
  if (lookup == EAI_NONAME) return DisplayReach::Gone;
  if (lookup != 0) return DisplayReach::Unknown;  // a resolver that could not answer
  DisplayReach reach = DisplayReach::Gone;
  // Tries the host's addresses in turn until one answers. A Gone never overwrites an earlier
  // Unknown, so one refused address after one that timed out still yields Unknown.
  for (const addrinfo* a = found; a && reach != DisplayReach::Answers; a = a->ai_next) {
    const int fd =
        socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    const DisplayReach one = Connect(fd, a->ai_addr, a->ai_addrlen, timeoutMs);
    close(fd);
    if (one != DisplayReach::Gone) reach = one;
  }
  freeaddrinfo(found);
  return reach;
}

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

bool HasDisplayForWindow(const DisplayEnvironment& environment) {
  if (!environment.Display.empty() || !environment.DisplayOption.empty() ||
      !environment.WaylandDisplay.empty())
    return true;
  // The option replaces the variable entirely rather than being merged with it; an empty option
  // counts as not given.
  return AnyDrawsWithoutDisplay(environment.PlatformOption.empty() ? environment.PlatformVariable
                                                                   : environment.PlatformOption);
}

DisplayAddress XDisplayAddress(const std::string& display) {
  DisplayAddress address;
  // The last colon separates the number, since an IPv6 host has colons of its own: "[::1]:2"
  // splits into "[::1]" and "2".
  const std::size_t colon = display.rfind(':');
  if (colon == std::string::npos) return address;
  std::string host = display.substr(0, colon);
  std::string_view rest = std::string_view(display).substr(colon + 1);
  rest = rest.substr(0, rest.find('.'));  // the screen
  int number = 0;
  if (!ParseNumber(rest, number)) return address;
  // With "host::0" the split at the last colon leaves "host:", so the trailing colon is what
  // reveals this form.
  if (!host.empty() && host.back() == ':') return address;   // DECnet
  if (!host.empty() && host.front() == '/') return address;  // a launchd socket's path
  // The resolver takes a bare IPv6 address, so the brackets go. The size test leaves "[]" alone,
  // which would otherwise become an empty host and be read as a local display.
  if (host.size() > 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  if (host.empty() || host == "unix") {
    address.Where = DisplayAddress::Kind::LocalX;
    address.Number = number;
  } else {
    address.Where = DisplayAddress::Kind::Tcp;
    address.Host = host;
    address.Port = 6000 + number;
  }
  return address;
}

DisplayAddress WaylandDisplayAddress(const std::string& display, const std::string& runtimeDir) {
  DisplayAddress address;
  if (display.empty()) return address;
  if (display.front() == '/') {
    address.Path = display;
  } else {
    if (runtimeDir.empty()) return address;
    address.Path = runtimeDir + "/" + display;
  }
  address.Where = DisplayAddress::Kind::Path;
  return address;
}

DisplayReach ReachDisplay(const DisplayAddress& address, int timeoutMs) {
  switch (address.Where) {
    case DisplayAddress::Kind::Unknown:
      return DisplayReach::Unknown;
    case DisplayAddress::Kind::LocalX: {
      // The X server listens on the abstract name and on the file; either will do.
      const std::string path = "/tmp/.X11-unix/X" + std::to_string(address.Number);
      const DisplayReach abstract = ConnectUnix(path, true, timeoutMs);
      if (abstract == DisplayReach::Answers) return abstract;
      const DisplayReach file = ConnectUnix(path, false, timeoutMs);
      // Gone results only when both sockets are Gone. If the file is Gone but the abstract name
      // was Unknown, the doubt is kept.
      return file == DisplayReach::Gone ? abstract : file;
    }
    case DisplayAddress::Kind::Tcp:
      return ConnectTcp(address.Host, address.Port, timeoutMs);
    case DisplayAddress::Kind::Path:
      return ConnectUnix(address.Path, false, timeoutMs);
  }
  return DisplayReach::Unknown;
}

std::string GoneDisplay(const DisplayEnvironment& environment, const std::string& runtimeDir,
                        const std::function<DisplayReach(const DisplayAddress&)>& reach) {
  // An empty result also covers having no display at all, so a caller must test
  // HasDisplayForWindow itself to tell the two apart.
  if (!HasDisplayForWindow(environment)) return {};
  const std::string_view platforms = environment.PlatformOption.empty()
                                         ? environment.PlatformVariable
                                         : environment.PlatformOption;
  if (AnyDrawsWithoutDisplay(platforms)) return {};
  // Which kinds the platform list may use: all of them unless it names only xcb or only
  // Wayland platforms.
  bool x = platforms.empty(), wayland = platforms.empty(), other = false;
  // Sorts each entry of the list into X, Wayland or other. "xcb;wayland-egl" sets both x and
  // wayland, while empty entries, as in "xcb;", set nothing.
  for (std::string_view rest = platforms; !rest.empty();) {
    const std::size_t end = rest.find(';');
    std::string_view name = rest.substr(0, end);
    name = name.substr(0, name.find(':'));
    if (name == "xcb")
      x = true;
    else if (name.starts_with("wayland"))
      wayland = true;
    else if (!name.empty())
      other = true;
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  if (other) return {};  // a platform this check does not know: let it try
  const std::string& xName =
      environment.DisplayOption.empty() ? environment.Display : environment.DisplayOption;
  std::string gone;
  if (x && !xName.empty()) {
    // One display that answers, or might, is enough to let the window try, so the function returns
    // at once without probing the rest.
    if (reach(XDisplayAddress(xName)) != DisplayReach::Gone) return {};
    gone = xName;
  }
  if (wayland && !environment.WaylandDisplay.empty()) {
    if (reach(WaylandDisplayAddress(environment.WaylandDisplay, runtimeDir)) != DisplayReach::Gone)
      return {};
    // The X name, if already found Gone, stays the one reported.
    if (gone.empty()) gone = environment.WaylandDisplay;
  }
  // Still empty when no probe was made, for instance with platform "wayland" and only DISPLAY set:
  // the window is then left to try.
  return gone;
}

std::string GoneDisplayReason(const std::string& display) {
  return "the display " + TerminalText(display, 200) +
         " does not answer (a closed session?); open the window on another one, or use "
         "--batch";
}

DisplayEnvironment CurrentDisplayEnvironment(const std::string& platformOption,
                                             const std::string& displayOption) {
  DisplayEnvironment environment;
  environment.Display = Variable("DISPLAY");
  environment.WaylandDisplay = Variable("WAYLAND_DISPLAY");
  environment.PlatformVariable = Variable("QT_QPA_PLATFORM");
  environment.PlatformOption = platformOption;
  environment.DisplayOption = displayOption;
  return environment;
}

}  // namespace fit
