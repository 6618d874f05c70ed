// The text a point is written as in the data area: X and Y with one decimal, right-aligned
// in six characters, joined so that the line reader reads the same two numbers back.
//
// With the comma as the thousands separator (the reader removes it) the two are joined by
// a comma, plus one blank when Y's text does not begin with one; with any other thousands
// separator the comma would stay in the first token, so a blank joins them instead:
//
//   thousands ",", decimal ".":  (1, 2.1)   -> "   1.0,   2.1"
//                                (1, 1000)  -> "   1.0, 1000.0"
//                                (1, -100)  -> "   1.0, -100.0"
//   thousands ".", decimal ",":  (1, 2.1)   -> "   1,0    2,1"
//                                (1, 1000)  -> "   1,0 1000,0"
//
// Limit: a locale whose thousands separator is the blank itself has no joining text the
// reader could split on; the blank is used and the line does not read back.
#pragma once

#include <string>

namespace fit {

std::string NormalForm(long double x, long double y);  // UTF-8, with the separators in force

}  // namespace fit
