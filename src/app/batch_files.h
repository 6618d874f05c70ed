// `linefit --batch FILE...`: each file fitted on its own by RunBatch (app/batch.h), in the
// order given, with the same options. With one file the output is RunBatch's, byte for
// byte. With more, each file's results are marked with its name (as the command line gave
// it, escaped by text/terminal_text.h; "standard input" for "-"):
//
//   Values, Captions  "==> FILE <==" before each file's block, a blank line between
//                     blocks (as head and tail write them):
//                       ==> a.csv <==
//                       n         5
//                       ...
//                       rejected  0
//
//                       ==> b.csv <==
//                       ...
//   Tsv               one header with a "file" column first, then one row per file:
//                       file    n  M     B  ...  rejected
//                       a.csv   5  2.18  ...     0
//                       b.csv   3  1     ...     0
//   Json              one object per line (JSON Lines), the file's name first:
//                       {"file": "a.csv", "n": 5, "M": 2.18, ..., "header": ["x", "y"]}
//                       {"file": "b.csv", "n": 3, ...}
//
// A file that gives no results (it cannot be read, or holds too few different values for
// a fit) is reported on `err` as RunBatch reports it, gives no block and no row, and the
// run goes on with the next file. Each file's messages on `err` come before its results.
//
// Returns the highest of the files' exit statuses (app/exit_status.h): 0 when every file
// gave results from every line, 2 when some file could not be read, 3 after an arithmetic
// error in any file. A plot is drawn for one file only: the command line refuses --plot
// with more (status 2).
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "app/batch_options.h"
#include "app/batch_plotter.h"

namespace fit {

// files: at least one; options.File is ignored. `input` is read for a file "-" (once: a
// second "-" finds it at its end). `plotter` as for RunBatch, used with one file only.
int RunBatchFiles(const BatchOptions& options, const std::vector<std::string>& files, int input,
                  std::ostream& out, std::ostream& err, BatchPlotter* plotter);

}  // namespace fit
