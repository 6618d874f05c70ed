// What `linefit --batch` is asked to do: the command line fills one BatchOptions value
// (app/command_line.h) and the batch mode (app/batch.h) runs on it, field for field.
//
//   linefit --batch                                  -> {} (standard input, Values)
//   linefit --batch --format=tsv --columns=time,volts data.csv
//       -> {.File = "data.csv", .Format = Tsv, .Data = {.XColumn = "time", .YColumn = "volts"}}
//   linefit --batch --plot p.png --scale 2 -         -> {.File = "-", .Plot = "p.png", .Scale = 2}
//   linefit --batch --level=0.99 --y-errors=3 --residuals d.txt
//       -> {.File = "d.txt", .Level = 0.99, .Residuals = true,
//           .Data = {.WeightColumn = "3", .WeightsAreErrors = true}}
//
// File, Plot and the column names are the bytes of the command line exactly as given,
// whatever their encoding: a file name that is not UTF-8 still opens.
#pragma once

#include <string>
#include <vector>

#include "app/batch_format.h"
#include "datafile/data_file.h"
#include "text/separators.h"

namespace fit {

struct BatchOptions {
  std::string File;  // empty or "-": the input descriptor
  BatchFormat Format = BatchFormat::Values;
  bool WindowRules = false;  // read as the data area does, Data ignored
  DataFileOptions Data;      // decimal comma, columns
  std::string Plot;          // empty: no plot written; "-": the PNG to `out`
  // kMinScale to kMaxScale (canvas/window_scale.h); the command line refuses any other.
  double Scale = 1.0;
  long double Level = 0.95L;   // of the confidence intervals, 0 < Level < 1
  bool ThroughOrigin = false;  // the fit y = M·x (core/fit_inference.h)
  bool Residuals = false;      // also X, Y, fitted Y and residual of each point
  // Weights: Data.WeightColumn (empty: none), read as w or as Y's standard error.

  // Write the exact sums of the points as one line (datafile/partial_result.h) instead of the
  // results; Format and Plot do not apply.
  bool Partial = false;

  // With WindowRules, what the lines are read and the captions written with: the locale's
  // (LoadSeparators) in the program. Every other reading reads and writes ".".
  SeparatorPair Separators;
};

// What `linefit --merge` is asked to do: the lines of `linefit --batch --partial` in Files
// (none: standard input; "-" names it too), each file holding any number of them.
//   linefit --merge --format=json a.part b.part  -> {.Files = {"a.part", "b.part"}, .Format = Json}
//   linefit --merge --through-origin --level=0.99 -> {.Level = 0.99, .ThroughOrigin = true}
// The model and the level are the output's, as the format is: the parts' sums serve both
// models and every level, so they go with --merge and not with --partial.
struct MergeOptions {
  std::vector<std::string> Files;
  BatchFormat Format = BatchFormat::Values;
  long double Level = 0.95L;   // as BatchOptions::Level
  bool ThroughOrigin = false;  // as BatchOptions::ThroughOrigin
  // The captions of parts read with the window's rules are written with these, as
  // BatchOptions::Separators.
  SeparatorPair Separators;
};

}  // namespace fit
