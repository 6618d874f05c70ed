// The fit without the window: `linefit --batch [FILE]`, for files and scripts.
//
// FILE's lines (standard input when FILE is empty or "-") are read exactly as leaving the
// data area reads the area's lines, with the separators in force, the points are sorted as
// that exit sorts them, and the window's calculation runs on them: the results are
// bit-identical to the window's for the same text. The input is streamed: memory grows
// with the points (and the longest line), not with the text.
//
//   out   the three captions, one a line, as the window shows them:
//           Best fit line Y=   2.2X -    0.3
//           Correlation Coefficient (R)= 0.9946
//           R Squared = 0.9893
//         or, with Tsv, the header "n\tM\tB\tR\tR2" and one line of values, each written
//         by RoundTripText so that the program reads it back to the same bits
//   err   every notice and an arithmetic error's report, one line each, in the texts of
//         the window's dialogs; a file or option error as "linefit: ..." naming the file
//         and the system's reason
//   Plot  the plot bitmap as the calculation draws it, as PNG, PlotBitmapSize(S) pixels
//         (ui/window_scale.h) for the scale S, as the window draws it on a screen of scale S
//
// Returns the exit status (app/exit_status.h): 0 captions written, no notice; 1 captions
// written after a notice; 2 a usage or file error; 3 an arithmetic error ended the
// calculation (or memory ran out). Needs Qt Gui for the drawing surface but no
// application object and no display.
#pragma once

#include <ostream>
#include <string>

#include "app/exit_status.h"

namespace fit {

struct BatchOptions {
  std::string File;  // empty or "-": the input descriptor
  bool Tsv = false;
  std::string Plot;    // empty: no plot written
  double Scale = 1.0;  // kMinScale to kMaxScale (ui/window_scale.h)
};

// `input` is read when options.File names none (the program passes its standard input).
int RunBatch(const BatchOptions& options, int input, std::ostream& out, std::ostream& err);

}  // namespace fit
