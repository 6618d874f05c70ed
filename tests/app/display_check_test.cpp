#include "app/display_check.h"

#include <gtest/gtest.h>

namespace fit {
namespace {

TEST(DisplayCheck, NeedsADisplayUnlessThePlatformDrawsWithoutOne) {
  const struct {
    const char* name;
    DisplayEnvironment environment;
    bool expected;
  } cases[] = {
      {"nothing", {}, false},
      {"X11", {":0", "", "", ""}, true},
      {"Wayland", {"", "wayland-0", "", ""}, true},
      {"X11 and a platform that needs a display", {":0", "", "xcb", ""}, true},
      {"offscreen", {"", "", "offscreen", ""}, true},
      {"offscreen with options", {"", "", "offscreen:fontengine=freetype", ""}, true},
      {"minimal", {"", "", "minimal", ""}, true},
      {"linuxfb", {"", "", "linuxfb", ""}, true},
      {"vnc", {"", "", "vnc", ""}, true},
      {"xcb without DISPLAY", {"", "", "xcb", ""}, false},
      {"wayland without WAYLAND_DISPLAY", {"", "", "wayland", ""}, false},
      {"an unknown platform", {"", "", "no-such-platform", ""}, false},
      {"a name that only starts like one", {"", "", "offscreenx", ""}, false},
      {"a list with a fallback that draws", {"", "", "wayland;offscreen", ""}, true},
      {"a list of platforms that need one", {"", "", "wayland;xcb", ""}, false},
      {"an empty entry in a list", {"", "", ";", ""}, false},
      {"the option", {"", "", "", "offscreen"}, true},
      {"the option wins over the variable", {"", "", "offscreen", "xcb"}, false},
      {"and the other way round", {"", "", "xcb", "minimal"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HasDisplayForWindow(c.environment), c.expected);
  }
}

}  // namespace
}  // namespace fit
