/*
 * Runs HasDisplayForWindow over a table of hand-built DisplayEnvironment values and compares each
 * answer with the one its row expects. A yes comes from an X11 or Wayland display or from a
 * platform that draws without one; in a list of platforms one such name is enough. A platform
 * given as an option is taken before the one in the variable.
 */
#include "app/display_check.h"

#include <gtest/gtest.h>

namespace fit {
namespace {

TEST(DisplayCheck, NeedsADisplayUnlessThePlatformDrawsWithoutOne) {
  // Designated initializers must follow the members' declaration order, so reordering
  // DisplayEnvironment can break the rows that set two fields.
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
    // Names the row in a failure; EXPECT_EQ lets the later rows run after one fails.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HasDisplayForWindow(c.environment), c.expected);
  }
}

}  // namespace
}  // namespace fit
