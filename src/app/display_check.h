// Whether the window has anything to open on, decided before the application object
// exists: without a display, Qt's platform plugin aborts the program (status 134, "This
// application failed to start ... Reinstalling the application may fix this problem.").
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

}  // namespace fit
