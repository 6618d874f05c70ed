// What `linefit --batch --partial` writes and `linefit --merge` reads: the exact sufficient
// statistics of one part of the data, as one line of text, so that parts fitted on other
// cores, machines or days combine into exactly the fit of all the data.
//
// The line, fields separated by one blank, versioned by its first word:
//   linefit-partial/1 read=R delimiter=L decimal=D x=X y=Y weights=KIND:W rejected=J
//     notices=K header=C:NAMES SUMS
// R "file" (the data-file reader) or "window" (--window-rules); L the delimiter as given
// ("detect", found from the part's first lines, or comma, semicolon, tab, bar, space: runs
// of blanks); D the decimal mark as given ("detect", "point" or "comma"); X and Y the
// columns as given (empty: the default); with --window-rules always the defaults; KIND
// "none" (W empty), "weights" (--weights) or "y-errors" (--y-errors) and W its column; J the
// lines that gave no point, K the notices shown (--window-rules' bad lines); C the number
// of the header's names and NAMES those names joined by ","; SUMS the text of the exact
// sums, which begins with its own version: "exact-sums/1" (core/exact_sums.h) unweighted,
// "weighted-sums/1" (core/weighted_sums.h) with weights. In X, Y, W and the names every byte below
// 0x21 or above 0x7E and every "%" and "," is written as "%" and two upper-case hexadecimal digits.
//
//   the five built-in points, no header ->
//     linefit-partial/1 read=file delimiter=detect decimal=detect x= y= weights=none:
//       rejected=0 notices=0 header=0: exact-sums/1 5 0xfp0 0x1fp0 ... (one line)
//   "1 2 4\n3 4 0.5\n" with --y-errors=3 ->
//     ... x= y= weights=y-errors:3 ... header=0: weighted-sums/1 2 0x41p-4 0xc1p-4 ... (one line)
//   "time,volt age\n1,2\n3,4\n" with --columns=time,volt age ->
//     ... x=time y=volt%20age ... header=2:time,volt%20age exact-sums/1 2 0x1p2 ...
//
// ParsePartialResult accepts exactly the lines PartialResultText writes (no blank around
// them, no other spelling of a number or a byte) and nothing else.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/exact_sums.h"
#include "core/weighted_sums.h"
#include "datafile/data_file.h"

namespace fit {

struct PartialResult {
  bool WindowRules = false;
  DataFileOptions Data;  // the reading options as given, the defaults with WindowRules
  std::uint64_t Rejected = 0;
  std::uint64_t Notices = 0;
  std::vector<std::string> Header;
  ExactFitSums Sums;             // unweighted (Data.WeightColumn empty)
  WeightedFitSums WeightedSums;  // weighted
  bool Weighted() const { return !Data.WeightColumn.empty(); }
};

std::string PartialResultText(const PartialResult& partial);
std::optional<PartialResult> ParsePartialResult(std::string_view line);

// Whether two parts were read the same way (the reading options, the weights' column and
// kind included) and so may be merged.
bool SameReading(const PartialResult& a, const PartialResult& b);

}  // namespace fit
