// The fit without the window: `linefit --batch [FILE]`, for files and scripts.
//
// FILE (standard input when FILE is empty or "-") is read by the data-file reader
// (datafile/data_file.h): CSV, TSV, semicolon files and blank-separated columns, quoted
// fields, missing values, "#" comments, a header line and a row-name column, the decimal
// mark by the delimiter (or the options) whatever the locale. The fit needs only the count
// and the exact sums of the points (core/exact_sums.h): without a Plot, the input is read,
// parsed and summed in one pass on every core (datafile/data_file_parallel.h), each thread
// into sums of its own, merged at the end; no point is kept and nothing sorted, so memory
// stays bounded whatever the input (a pipe included), and the results are the same bits on
// any number of cores; each result is the exact value rounded once, with the statistics of
// core/fit_inference.h (the options' Level and ThroughOrigin, and the weights of
// Data.WeightColumn, summed in the same pass into core/weighted_sums.h). A Plot needs the
// points' range and Residuals every point, so with either they are kept. With WindowRules
// the lines are read instead exactly as leaving the window's data area reads them (the
// options' Separators, a notice per bad line): the results are then bit-identical to the
// window's for the same text.
//
// With Partial, `out` gets, in place of the results, one line of the points' exact sums (the
// weighted sums with a weight column), their rejected lines, notices, header and reading
// options (datafile/partial_result.h), which RunMerge combines with other parts; `err` and
// the status are as without it. Level, ThroughOrigin and Residuals do not go with it.
//
//   out   the results, locale-independent unless WindowRules; for the five built-in points:
//         Values (the default), each value the shortest text strtold reads back exactly
//         (text/shortest_text.h), "nan" where undefined, "inf" where infinite, the names
//         of text/results_table.h:
//           n         5
//           M         2.18
//           B         -0.34000000000000000006
//           ...
//           rejected  0
//           df        3
//           ...
//           SS_res    0.51599999999999999985
//         Captions: the window's three captions
//           Best fit line Y=   2.2X -    0.3
//           Correlation Coefficient (R)= 0.9946
//           R Squared = 0.9893
//         Tsv: "n\tM\tB\tR\tR2\tse_M\tse_B\ts\trejected\tdf\t..." and one line of the values
//         Json: {"n": 5, "M": 2.18, ..., "ci_M": [1.76..., 2.59...], ..., "header": ["x", "y"]},
//           null where undefined or infinite, "header" the names of the file's header line
//           ([] when none)
//         With Residuals, a row per point in input order, "X Y fitted residual [weight]":
//           after a blank line a tab-separated table with that header (Values and Tsv), a
//           "residuals" array of objects after "header" (Json); Captions show none.
//         With Plot "-" the PNG alone goes to `out` and the results are not written.
//   out's "rejected": the lines that gave no point; with WindowRules, those that leaving
//         the data area counts (a line with something on it that gave no point).
//   err   each line that gave no point as "FILE:LINE: reason" (the first 10, then
//         "FILE: N more lines gave no point"), then "FILE: U lines gave points, J did not";
//         a fit that cannot be made as "linefit: FILE: the fit needs at least two different
//         X and two different Y values" (through the origin: "linefit: FILE: the fit
//         through the origin needs an X other than 0"); an arithmetic error as
//         "linefit: FILE: " and its report, "linefit: FILE: Floating point overflow." for
//         an M or B past the range (with WindowRules, the report alone, as the window's
//         dialog words it); the statistics past the range in one line, "linefit: FILE:
//         se_M, SS_res are beyond the largest extended real"; a file or option error as
//         "linefit: ..." naming the file. Every byte of the input echoed here is escaped
//         (text/terminal_text.h). With WindowRules, the window's notices, one line each, in
//         place of the reasons.
//   Plot  the plot bitmap as the calculation draws it, as PNG, PlotBitmapSize(S) pixels
//         (canvas/window_scale.h) for the scale S; its scaling and drawing run only for a plot,
//         by `plotter` (app/batch_plotter.h), which a run with a Plot needs.
//         S must lie in kMinScale..kMaxScale, as the command line ensures.
//
// Returns the exit status (app/exit_status.h): 0 results written, every line used; 1
// results written after rejected lines (or notices), or the fit could not be made (no
// results); 2 a usage or file error (a file that cannot be read, a NUL byte: "not a text
// file", a column that is not there, a plot name not ending in ".png" or naming the input
// file); 3 an arithmetic error ended the calculation (or memory ran out), or a statistic
// lies past the range (the results written, with inf). Uses no Qt: only the plotter does.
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

// `linefit --merge`: the partial results of options.Files (`input` for none or "-"), in
// any order, merged into exactly what RunBatch writes to `out` for one run over all their
// data with the options' Format, Level and ThroughOrigin, with its status: 0, 1 (a part
// had rejected lines or notices, or the fit cannot be made), 3 (an arithmetic error: a
// result past the range). The parts must have been read the same way (the same reading
// options) and agree on the header where they have one (a part without a header takes the
// others'); the merged header is that one.
//   err  "linefit: FILE:LINE: not a partial result (linefit --batch --partial)", "linefit:
//        FILE:LINE: read otherwise than FIRST:LINE", "linefit: FILE:LINE: weighted sums, but
//        FIRST:LINE's are not" (or "sums without weights, but FIRST:LINE's are weighted"),
//        "linefit: FILE:LINE: another header than FIRST:LINE's" or a file that cannot be
//        read, each with status 2 and no results; a fit that cannot be made as RunBatch
//        words it, naming FILE, or "the merged parts" for more than one file.
int RunMerge(const MergeOptions& options, int input, std::ostream& out, std::ostream& err);

}  // namespace fit
