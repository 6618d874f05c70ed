// The built program (FIT_PROGRAM) as a child process, as a user's shell runs it, with no
// display at all unless a test gives an environment: DISPLAY and WAYLAND_DISPLAY unset and
// QT_QPA_PLATFORM naming a plugin that does not exist, so that constructing an
// application object would abort.
//
//   RunLinefit({"--version"})                        -> {Status 0, Out the version text}
//   RunLinefit({"--batch", "p.txt"})                 -> the batch mode on p.txt
//   options.Environment = WithoutDisplay("offscreen");
//   RunLinefit({}, options)                          -> the window, offscreen
#pragma once

#include <string>
#include <vector>

#include "support/child_process.h"

namespace fit::testing {

// The test's environment without a display; QT_QPA_PLATFORM is `platform`, or unset for
// nullptr.
inline std::vector<std::string> WithoutDisplay(const char* platform = "no-such-platform") {
  std::vector<std::string> environment =
      EnvironmentWithout({"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
  if (platform != nullptr) environment.push_back(std::string("QT_QPA_PLATFORM=") + platform);
  return environment;
}

// args: after the program's path. options.Argv is replaced; an empty Environment becomes
// WithoutDisplay().
inline ChildResult RunLinefit(const std::vector<std::string>& args, ChildOptions options = {}) {
  options.Argv = {FIT_PROGRAM};
  options.Argv.insert(options.Argv.end(), args.begin(), args.end());
  if (options.Environment.empty()) options.Environment = WithoutDisplay();
  return RunChild(options);
}

}  // namespace fit::testing
