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

#include "app/batch_format.h"
#include "datafile/data_file.h"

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
};

}  // namespace fit
