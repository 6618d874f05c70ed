// The window as the program runs it: the separators, the application object with the
// program's version, desktop file name and icon, the termination signals, the dialogs
// captioned by the executable's name, then TForm1 (with the points of `file`) and the
// event loop. Needs a display, or a platform that draws without one (app/display_check.h).
#pragma once

#include <string>

namespace fit {

// argc, argv: main's, from which QApplication takes its own options. file: the FILE
// argument of the command line as its bytes, empty when none was given. Returns the
// event loop's exit status.
int RunWindow(int& argc, char** argv, const std::string& file);

}  // namespace fit
