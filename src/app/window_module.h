// The window module: the part of the program that needs Qt, loaded only when the program
// draws, so that `linefit --batch` without --plot maps no Qt library at all. It holds the
// window (app/window.h) and the batch mode's plotter (app/image_plotter.h) and is reached
// through two C entry points.
//
// It is loaded from one fixed place, WindowModulePath: the directory of the running
// executable (/proc/self/exe, symbolic links resolved) followed by kWindowModuleFromProgram,
// "../lib/linefit/linefit-window.so". Installed, that is /usr/lib/linefit/ beside
// /usr/bin/linefit; in the build tree, build/<preset>/src/lib/linefit/ beside
// build/<preset>/src/app/linefit. Never the current directory, never a name that
// LD_LIBRARY_PATH could choose.
//
//   WindowModulePath("/usr/bin/linefit")  -> "/usr/lib/linefit/linefit-window.so"
//   WindowModulePath("/home/u/lf/build/default/src/app/linefit")
//                                         ->
//                                         "/home/u/lf/build/default/src/lib/linefit/linefit-window.so"
//   LoadWindowModule(module, error) with no file there -> false, error
//     "linefit: cannot load /usr/lib/linefit/linefit-window.so: /usr/lib/linefit/linefit-window.so:
//      cannot open shared object file: No such file or directory\n"
#pragma once

#include <string>
#include <string_view>

namespace fit {

class BatchPlotter;

}  // namespace fit

extern "C" {

// Runs the window with main's arguments and the FILE argument (empty for none); returns the
// program's exit status.
using LinefitRunWindow = int (*)(int* argc, char** argv, const char* file);
// A new plotter for one batch run, owned by the caller (delete it).
using LinefitNewBatchPlotter = fit::BatchPlotter* (*)();

}  // extern "C"

namespace fit {

inline constexpr char kWindowModuleFromProgram[] = FIT_WINDOW_MODULE;
inline constexpr char kRunWindowEntry[] = "linefit_run_window";
inline constexpr char kNewBatchPlotterEntry[] = "linefit_new_batch_plotter";

struct WindowModule {
  LinefitRunWindow RunWindow = nullptr;
  LinefitNewBatchPlotter NewBatchPlotter = nullptr;
};

// executable: an absolute path.
std::string WindowModulePath(std::string_view executable);

// Loads the module from WindowModulePath of this process's executable (it stays loaded).
// False with one line for standard error in `error` (kMessagePrefix, the path and the
// loader's reason, escaped) when the executable's path is unknown, the file is missing or
// no loadable shared object, or it lacks an entry point.
bool LoadWindowModule(WindowModule& module, std::string& error);

}  // namespace fit
