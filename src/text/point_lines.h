// Points written as data-area lines that the area's exit (ReadDataLine, with the same
// separators) reads back to the same 80-bit values, sign of zero included: how the points of
// a file opened in the window enter the data area. Each line is X and Y joined by one
// blank, each in the fewest digits that the program's own reader reads back (not the
// one-decimal normal form, which would lose the file's digits), then "\n".
//
//   separators "." and ",":  (0.5, 0.071)  -> "0.5 0.071\n"
//                            (-0.0, 1E-5)  -> "-0 0.00001\n"
//                            (2.0L/3, 1E25) -> "0.6666666666666666667 1e+25\n"
//   separators "," and ".":  (0.5, 1234.5) -> "0,5 1234,5\n"
//
//   separators "." and "e":  (1E25, 2)     -> "1E25 2\n" (the reader would remove the "e"
//                                             of "1e+25")
//
// Some values have no text the reader reaches (round_trip_text.h), and under a decimal
// separator that is the blank no line holds a fraction. Such a point is still written, with
// the nearest text, and its index is listed in `inexact`, so that the caller tells the user
// instead of changing the point unseen at the next exit. Writing shows no notice.
//
// A value with up to 6 decimals takes a few short reads; others the shortest correctly
// rounded text, or failing that RoundTripText's search.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/points.h"
#include "text/separators.h"

namespace fit {

// Appends the lines of points[from, to) to `text`; appends to `inexact` the index of each
// point whose line reads back to a different point.
void AppendPointLines(const TRealPointArray& points, std::size_t from, std::size_t to,
                      std::string& text, std::vector<std::size_t>& inexact,
                      const SeparatorPair& separators = {});

}  // namespace fit
