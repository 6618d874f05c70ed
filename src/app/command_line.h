// The program's command line. It is read before any application object exists, so --help,
// --version and a usage error work without a display and never open a window.
//
//   ParseCommandLine({"linefit"})                -> open the window, no file
//   ParseCommandLine({"linefit", "data.txt"})    -> open the window, file "data.txt"
//   ParseCommandLine({"linefit", "-platform", "offscreen"})
//                                                -> open the window, Platform "offscreen"
//                                                   (Qt's option, left to Qt)
//   ParseCommandLine({"linefit", "--version"})   -> exit 0, output "linefit <version>\n" (the
//                                                   project's version), copyright, licence
//   ParseCommandLine({"linefit", "--batch", "--format=tsv", "data.txt"})
//                                                -> the batch mode, tab-separated values
//   ParseCommandLine({"linefit", "--batch", "--columns=time,volts", "--decimal-comma"})
//                                                -> columns named in the header, "2,5"
//                                                   read as 2.5
//   ParseCommandLine({"linefit", "--batch", "--plot", "p.png", "--scale", "2", "-"})
//                                                -> the batch mode on standard input, with
//                                                   the plot at scale 2
//   ParseCommandLine({"linefit", "--batch", "caf\xE9.txt"})
//                                                -> the batch mode on the file whose name
//                                                   is those bytes (Latin-1, not UTF-8)
//   ParseCommandLine({"linefit", "--batch", "--partial", "--columns=t,v", "part3.csv"})
//                                                -> the batch mode, writing the exact sums
//                                                   of the part for --merge
//   ParseCommandLine({"linefit", "--merge", "--format=json", "a.part", "b.part"})
//                                                -> merge the two files' partial lines
//   ParseCommandLine({"linefit", "--merge", "--plot", "p.png"})
//       -> exit 2, error "linefit: --plot does not combine with --merge; try 'linefit
//          --help'\n"
//   ParseCommandLine({"linefit", "--batch", "a.csv", "b.csv"})
//                                                -> the batch mode on each file in turn,
//                                                   Files {"a.csv", "b.csv"}
//   ParseCommandLine({"linefit", "a.csv", "b.csv"})
//       -> exit 2, error "linefit: one FILE at most, 2 given; try 'linefit --help'\n"
//   ParseCommandLine({"linefit", "--batch", "--plot", "p.png", "a.csv", "b.csv"})
//       -> exit 2, error "linefit: --plot takes one FILE, 2 given; try 'linefit --help'\n"
//   ParseCommandLine({"linefit", "--plot", "p.png"})
//       -> exit 2, error "linefit: --plot needs --batch; try 'linefit --help'\n"
//   ParseCommandLine({"linefit", "--batch", "--format=csv"})
//       -> exit 2, error "linefit: unknown format 'csv' (values, captions, tsv or json);
//          try 'linefit --help'\n"
//   ParseCommandLine({"linefit", "--batch", "--level=1"})
//       -> exit 2, error "linefit: the level '1' is not a number between 0 and 1;
//          try 'linefit --help'\n"
//   ParseCommandLine({"linefit", "--frobnicate"})
//       -> exit 2, error "linefit: unknown option '--frobnicate'; try 'linefit --help'\n"
//   ParseCommandLine({"linefit", "--batch", "--delimiter=\x1b[2J"})
//       -> exit 2, error "linefit: unknown delimiter '\\x1b[2J' (, ; | tab or space); try
//          'linefit --help'\n" (a value echoed escaped, as a file's bytes are)
//
// Qt's standard options (-platform, -style, -qwindowgeometry, ...) are accepted here and
// left in argv for QApplication, which takes them out itself. Options are single- or
// double-dash long names ("-platform" and "--platform" alike).
//
// Every argument is taken as the bytes argv holds: the FILE argument, --plot's file name and
// --columns' names reach the batch mode and the window exactly as given, in any encoding;
// a message that quotes one escapes it as text/terminal_text.h does.
//
// Adding an option: declare it in ParseCommandLine beside --help and --version, carry its
// value in a field of CommandLine, or of BatchOptions for the batch mode (with an Action of
// its own for a mode that opens no window), and describe it in data/linefit.1.
#pragma once

#include <string>
#include <vector>

#include "app/batch_options.h"
#include "app/exit_status.h"

namespace fit {

struct CommandLine {
  enum class Action {
    OpenWindow,  // construct the application and show the window
    Exit,        // print Output and Error, then exit with ExitStatus
    RunBatch,    // the batch mode (app/batch.h) on Batch: no application object
    RunMerge,    // the merge of partial results (app/batch.h) on Merge: likewise
  };
  Action Next = Action::OpenWindow;  // what main does
  int ExitStatus = kExitSuccess;
  std::string Output;  // for standard output: the help or the version text
  std::string Error;   // for standard error: one line naming the usage error
  // OpenWindow: Qt's -platform option's value and the X11 -display option's; empty when
  // not given.
  std::string Platform;
  std::string Display;
  // Batch.File is the optional FILE argument, empty when none was given, for the window as
  // well; the other fields are the batch mode's options (RunBatch only): --format=F,
  // --window-rules, --delimiter=C (, ; | tab or space), --decimal-comma or
  // --decimal-point, --columns=X,Y (a name with a comma in double quotes), --plot OUT.png
  // (or - for standard output), --scale S (kMinScale to kMaxScale, canvas/window_scale.h),
  // --level=L (0 < L < 1), --through-origin, --weights=C or --y-errors=C, --residuals.
  BatchOptions Batch;
  // RunMerge: --merge's FILE arguments (any number), --format, --level and
  // --through-origin.
  MergeOptions Merge;
  // Every FILE argument, in order: one at most for the window and for --plot, any number
  // for --batch (app/batch_files.h). Batch.File is the first.
  std::vector<std::string> Files;
};

// What --version prints after its first line, "linefit " and the version (FIT_VERSION).
inline constexpr char kVersionNotice[] =
    "Copyright (c) 2026 The LineFit developers\n"
    "MIT License: free to use, copy, modify and distribute, without any warranty;\n"
    "see /usr/share/doc/linefit/copyright.\n";

// arguments: the whole argv, the program's path first.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

}  // namespace fit
