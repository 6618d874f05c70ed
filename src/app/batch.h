// The fit without the window: `linefit --batch [FILE]`, for files and scripts.
//
// FILE (standard input when FILE is empty or "-") is read by the data-file reader
// (datafile/data_file.h): CSV, TSV, semicolon files and blank-separated columns, quoted
// fields, missing values, "#" comments, a header line and a row-name column, the decimal
// mark by the delimiter (or the options) whatever the locale. The points are sorted by X as the
// window sorts them and fitted with the statistics of core/fit_statistics.h. The input
// is streamed: memory grows with the points, not with the text or its longest line.
// With WindowRules the lines are read instead exactly as leaving the window's data area
// reads them (the locale's separators, a notice per bad line): the results are then
// bit-identical to the window's for the same text.
//
//   out   the results, locale-independent unless WindowRules; for the five built-in points:
//         Values (the default), each value the shortest text strtold reads back exactly
//         (text/shortest_text.h), "nan" where undefined:
//           n         5
//           M         2.18
//           B         -0.34000000000000000014
//           R         0.9946149761964533382
//           R2        0.9892589508742714406
//           se_M      0.131148770486040013
//           se_B      0.43497126341863090929
//           s         0.41472882706655441734
//           rejected  0
//         Captions: the window's three captions
//           Best fit line Y=   2.2X -    0.3
//           Correlation Coefficient (R)= 0.9946
//           R Squared = 0.9893
//         Tsv: "n\tM\tB\tR\tR2\tse_M\tse_B\ts\trejected" and one line of the values
//         Json: {"n": 5, "M": 2.18, ..., "rejected": 0, "header": ["x", "y"]}, null where
//           undefined, "header" the names of the file's header line ([] when none)
//         With Plot "-" the PNG alone goes to `out` and the results are not written.
//   out's "rejected": the lines that gave no point; with WindowRules, those that leaving
//         the data area counts (a line with something on it that gave no point).
//   err   each line that gave no point as "FILE:LINE: reason" (the first 10, then
//         "FILE: N more lines gave no point"), then "FILE: U lines gave points, J did not";
//         a fit that cannot be made as "linefit: FILE: the fit needs at least two different
//         X and two different Y values"; an arithmetic error's report as the window's
//         dialog words it; a file or option error as "linefit: ..." naming the file. Every
//         byte of the input echoed here is escaped (text/terminal_text.h). With WindowRules,
//         the window's notices, one line each, in place of the reasons.
//   Plot  the plot bitmap as the calculation draws it, as PNG, PlotBitmapSize(S) pixels
//         (canvas/window_scale.h) for the scale S; its scaling and drawing run only for a plot,
//         by `plotter` (app/batch_plotter.h), which a run with a Plot needs.
//         S must lie in kMinScale..kMaxScale, as the command line ensures.
//
// Returns the exit status (app/exit_status.h): 0 results written, every line used; 1
// results written after rejected lines (or notices), or the fit could not be made (no
// results); 2 a usage or file error (a file that cannot be read, a NUL byte: "not a text
// file", a column that is not there, a plot name not ending in ".png" or naming the input
// file);
// 3 an arithmetic error ended the calculation (or memory ran out). Uses no Qt: only the
// plotter does.
#pragma once

#include <ostream>

#include "app/batch_options.h"
#include "app/batch_plotter.h"
#include "app/exit_status.h"

namespace fit {

// `input` is read when options.File names none (the program passes its standard input).
// `plotter` draws and writes the plot; it may be null when options.Plot is empty.
int RunBatch(const BatchOptions& options, int input, std::ostream& out, std::ostream& err,
             BatchPlotter* plotter);

}  // namespace fit
