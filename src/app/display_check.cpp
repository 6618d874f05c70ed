/*
 * Gathers the environment variables and option values into one DisplayEnvironment, then judges
 * that value alone, so the decision itself never reads the process environment.
 */
#include "app/display_check.h"

#include <cstdlib>
#include <string_view>

namespace fit {
namespace {

bool DrawsWithoutDisplay(std::string_view platform) {
  // Without a colon, find gives npos and substr keeps the whole text;
  // "offscreen:fontengine=freetype" is compared as "offscreen".
  platform = platform.substr(0, platform.find(':'));
  for (std::string_view name :
       {"offscreen", "minimal", "minimalegl", "eglfs", "linuxfb", "vnc", "vkkhrdisplay"})
    if (platform == name) return true;
  return false;
}

bool AnyDrawsWithoutDisplay(std::string_view platforms) {
  while (true) {
    const size_t end = platforms.find(';');
    if (DrawsWithoutDisplay(platforms.substr(0, end))) return true;
    // This must come before remove_prefix: npos + 1 wraps to 0, so the last entry would be tested
    // forever. An empty list is tested once, as an empty name, and gives false.
    if (end == std::string_view::npos) return false;
    platforms.remove_prefix(end + 1);
  }
}

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  // getenv returns null for an unset variable, which a std::string must not be built from; unset
  // and empty look alike afterwards.
  return value ? value : "";
}

}  // namespace

bool HasDisplayForWindow(const DisplayEnvironment& environment) {
  if (!environment.Display.empty() || !environment.DisplayOption.empty() ||
      !environment.WaylandDisplay.empty())
    return true;
  return AnyDrawsWithoutDisplay(environment.PlatformOption.empty() ? environment.PlatformVariable
                                                                   : environment.PlatformOption);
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
