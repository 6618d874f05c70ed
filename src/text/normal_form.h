// The text a point is written as in the data area: X and Y with one decimal, right-aligned
// in six characters, joined so that the line reader reads the same two numbers back.
//
// With the comma as the thousands separator that the reader removes, the two are joined by
// a comma, plus one blank when Y's text does not begin with one. With any other thousands
// separator, or a comma the reader keeps (it removes nothing when the thousands separator
// equals the decimal separator), the comma would stay in the first token, so a blank joins
// them instead:
//
//   thousands ",", decimal ".":  (1, 2.1)   -> "   1.0,   2.1"
//                                (1, 1000)  -> "   1.0, 1000.0"
//                                (1, -100)  -> "   1.0, -100.0"
//   thousands ".", decimal ",":  (1, 2.1)   -> "   1,0    2,1"
//                                (1, 1000)  -> "   1,0 1000,0"
//   thousands ",", decimal ",":  (1, 2.1)   -> "   1,0    2,1"
#pragma once

#include <string>

#include "text/separators.h"

namespace fit {

// UTF-8, written with `separators`.
std::string NormalForm(long double x, long double y, const SeparatorPair& separators = {});

// The same text written over `out` (its capacity is reused).
void AssignNormalForm(std::string& out, const long double& x, const long double& y,
                      const SeparatorPair& separators = {});

// Whether an accepted line may be rewritten as this text is decided where the data area is
// left (area/data_area.h: NormalFormReadsBack): only when the text reads back as the same
// point.

}  // namespace fit
