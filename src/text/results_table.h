// The full-precision results as a table of labelled values, one a line: what
// `linefit --batch` writes by default and what the window's "Copy results" puts on the
// clipboard, so that both give the same text. Each value is ShortestText's (the decimal
// point ".", whatever the locale), "nan" where undefined, "inf" past the range. For the five
// built-in points:
//
//   n         5
//   M         2.18
//   B         -0.34000000000000000006
//   R         0.99461497619645333816
//   R2        0.9892589508742714405
//   se_M      0.13114877048604001304
//   se_B      0.4349712634186309094
//   s         0.41472882706655441745
//   rejected  0
#pragma once

#include <cstdint>
#include <string>

#include "core/fit_statistics.h"

namespace fit {

// `rejected`: the lines that gave no point.
std::string ResultsTable(const FitStatistics& statistics, std::uint64_t rejected);

}  // namespace fit
