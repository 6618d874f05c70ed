// Whether the window has anything to open on, decided before the application object
// exists: without a display, or with one that is gone (DISPLAY left from an ssh session
// that has ended), Qt's platform plugin aborts the program (status 134, "This application
// failed to start ... Reinstalling the application may fix this problem.").
//
// The window needs a display named by DISPLAY or the -display option (X11) or by
// WAYLAND_DISPLAY, unless the
// platform plugin chosen by -platform (which wins) or QT_QPA_PLATFORM is one that draws
// without any: offscreen, minimal, minimalegl, eglfs, linuxfb, vnc or vkkhrdisplay.
// A platform may carry options after a colon and be a list tried in order (";"):
//   {Display ":0"}                                  -> true
//   {DisplayOption ":1"}                            -> true
//   {WaylandDisplay "wayland-0"}                    -> true
//   {}                                              -> false
//   {PlatformVariable "offscreen"}                  -> true
//   {PlatformVariable "xcb"}                        -> false (xcb needs DISPLAY)
//   {PlatformVariable "wayland;offscreen"}          -> true  (the fallback draws anyway)
//   {PlatformVariable "offscreen:fontengine=freetype"} -> true
//   {PlatformVariable "offscreen", PlatformOption "xcb"} -> false (the option wins)
#pragma once

#include <functional>
#include <string>

namespace fit {

// Every member has an initializer so that a table may name only the ones it sets
// ({.PlatformVariable = "xcb"}) without -Wmissing-field-initializers.
struct DisplayEnvironment {
  std::string Display = {};           // $DISPLAY
  std::string WaylandDisplay = {};    // $WAYLAND_DISPLAY
  std::string PlatformVariable = {};  // $QT_QPA_PLATFORM
  std::string PlatformOption = {};    // the -platform option's value; empty when not given
  std::string DisplayOption = {};     // the -display option's value; empty when not given
};

bool HasDisplayForWindow(const DisplayEnvironment& environment);

// The process's environment, with the -platform and -display options' values from the
// command line.
DisplayEnvironment CurrentDisplayEnvironment(const std::string& platformOption,
                                             const std::string& displayOption);

// The one line the program prints after kMessagePrefix (app/program_name.h), on standard
// error and then exit status kExitUsage, when HasDisplayForWindow is false:
// "linefit: no display to open the window on; ...". scripts/run prints the same.
inline constexpr char kNoDisplayReason[] =
    "no display to open the window on; set DISPLAY or WAYLAND_DISPLAY, or use --batch";

// Where a display named by DISPLAY (or -display) or WAYLAND_DISPLAY listens. Kind Unknown
// is a name this check does not read (DECnet's "host::0", a launchd path, a bad number):
// the window is then left to try it.
//   X11 ":0", "unix:0.1"     -> LocalX, Number 0: /tmp/.X11-unix/X0 (and its abstract twin)
//   X11 "localhost:10.0"     -> Tcp, Host "localhost", Port 6010 (an ssh session's display)
//   X11 "[::1]:2"            -> Tcp, Host "::1", Port 6002
//   X11 "host::0", ":x"      -> Unknown
//   Wayland "wayland-0", runtime dir "/run/user/1000" -> Path "/run/user/1000/wayland-0"
//   Wayland "/tmp/w-1"       -> Path "/tmp/w-1"
//   Wayland "wayland-0", no runtime dir -> Unknown
struct DisplayAddress {
  enum class Kind { Unknown, LocalX, Tcp, Path };
  Kind Where = Kind::Unknown;
  int Number = 0;         // LocalX: the display's number
  std::string Host = {};  // Tcp
  int Port = 0;           // Tcp
  std::string Path = {};  // Path: a Unix socket's file
};
DisplayAddress XDisplayAddress(const std::string& display);
DisplayAddress WaylandDisplayAddress(const std::string& display, const std::string& runtimeDir);

// Whether anything accepts a connection at `address` within `timeoutMs`: Answers, or
// Gone (nothing listens there: no socket, the connection refused, no such host), or
// Unknown (no answer in time, or an address of Kind Unknown).
enum class DisplayReach { Answers, Gone, Unknown };
DisplayReach ReachDisplay(const DisplayAddress& address, int timeoutMs = 2000);

// The display the window cannot open on, when HasDisplayForWindow holds but every display
// it could use is Gone: its name, as DISPLAY or WAYLAND_DISPLAY gave it (the X display
// first); else empty. A platform that draws without a display (offscreen) needs none; a
// platform list of xcb alone, or wayland alone, counts only its own kind. `reach` tells
// of one address (ReachDisplay in the program).
//   {Display ":5"}, nothing at :5                          -> ":5"
//   {Display ":5", WaylandDisplay "wayland-0"}, only Wayland answers -> ""
//   {Display ":5", PlatformVariable "xcb", WaylandDisplay "wayland-0"}, only Wayland -> ":5"
//   {Display "localhost:10.0"}, no answer in time          -> "" (the window tries it)
std::string GoneDisplay(const DisplayEnvironment& environment, const std::string& runtimeDir,
                        const std::function<DisplayReach(const DisplayAddress&)>& reach);

// The line the program prints after kMessagePrefix for a display GoneDisplay names (the
// name made safe for a terminal, text/terminal_text.h):
//   GoneDisplayReason("localhost:10.0")
//     -> "the display localhost:10.0 does not answer (a closed session?); open the window
//         on another one, or use --batch"   (one line)
std::string GoneDisplayReason(const std::string& display);

}  // namespace fit
