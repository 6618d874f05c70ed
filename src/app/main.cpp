// The program body: the command line, then the batch mode or, when there is a display,
// the window. Both run here without Qt, up to the point where they draw: the window, and
// the batch mode's plot, come from the window module (app/window_module.h).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "app/batch.h"
#include "app/batch_files.h"
#include "app/command_line.h"
#include "app/display_check.h"
#include "app/program_name.h"
#include "app/window_module.h"
#include "text/separators.h"

int main(int argc, char* argv[]) {
  const fit::CommandLine commandLine = fit::ParseCommandLine({argv, argv + argc});
  // Shared by the batch plot and the window, the two paths that load the module.
  fit::WindowModule module;
  std::string moduleError;
  switch (commandLine.Next) {
    case fit::CommandLine::Action::Exit:
      std::fputs(commandLine.Output.c_str(), stdout);
      std::fputs(commandLine.Error.c_str(), stderr);
      return commandLine.ExitStatus;
    case fit::CommandLine::Action::RunBatch: {
      std::unique_ptr<fit::BatchPlotter> plotter;
      // Without a plot the module is not loaded and the plotter stays null.
      if (!commandLine.Batch.Plot.empty()) {
        if (!fit::LoadWindowModule(module, moduleError)) {
          // The error text already carries the message prefix and the newline, so it is printed as
          // it is.
          std::fputs(moduleError.c_str(), stderr);
          return fit::kExitUsage;
        }
        // The entry point returns an object the caller must delete, so the unique_ptr takes it
        // over at once.
        plotter.reset(module.NewBatchPlotter());
      }
      // Copied because commandLine is const and the separators still have to be filled in.
      fit::BatchOptions batch = commandLine.Batch;
      batch.Separators = fit::LoadSeparators();
      // Has to come before the first use of the standard streams; the effect of a later call is
      // implementation-defined.
      std::ios::sync_with_stdio(false);
      std::cerr.unsetf(std::ios::unitbuf);  // one write per notice line, not per piece
      return fit::RunBatchFiles(batch, commandLine.Files, STDIN_FILENO, std::cout, std::cerr,
                                plotter.get());
    }
    case fit::CommandLine::Action::RunMerge: {
      fit::MergeOptions merge = commandLine.Merge;
      merge.Separators = fit::LoadSeparators();
      std::ios::sync_with_stdio(false);
      std::cerr.unsetf(std::ios::unitbuf);
      return fit::RunMerge(merge, STDIN_FILENO, std::cout, std::cerr);
    }
    case fit::CommandLine::Action::OpenWindow:
      break;
  }
  // Runs before the probe below, because GoneDisplay returns an empty name here too and an absent
  // display would pass for a usable one.
  if (!fit::HasDisplayForWindow(
          fit::CurrentDisplayEnvironment(commandLine.Platform, commandLine.Display))) {
    std::cerr << fit::kMessagePrefix << fit::kNoDisplayReason << '\n';
    return fit::kExitUsage;
  }
  {
    // getenv returns null for an unset variable, which must not reach a std::string; the empty
    // string used instead makes a relative Wayland name an Unknown address.
    const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
    const std::string gone =
        fit::GoneDisplay(fit::CurrentDisplayEnvironment(commandLine.Platform, commandLine.Display),
                         runtimeDir ? runtimeDir : "",
                         [](const fit::DisplayAddress& a) { return fit::ReachDisplay(a); });
    if (!gone.empty()) {
      std::cerr << fit::kMessagePrefix << fit::GoneDisplayReason(gone) << '\n';
      return fit::kExitUsage;
    }
  }
  // Loaded only after both display checks, so a run that cannot open a window ends with its
  // message before Qt is mapped.
  if (!fit::LoadWindowModule(module, moduleError)) {
    std::fputs(moduleError.c_str(), stderr);
    return fit::kExitUsage;
  }
  return module.RunWindow(&argc, argv, commandLine.Batch.File.c_str());
}
