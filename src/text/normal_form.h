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

namespace fit {

std::string NormalForm(long double x, long double y);  // UTF-8, with the separators in force

// The same text written over `out` (its capacity is reused).
void AssignNormalForm(std::string& out, const long double& x, const long double& y);

// Whether an accepted line is rewritten as the normal form of its point. Not when X's or
// Y's one-decimal text reads back as NotANumberMark: a value just below or above 1E300 is
// written "1E300", which the next exit would take for a bad number, dropping the point.
// Such a line keeps the text it was typed in, which reads back to the same point.
//   (1, 2.1)                                     -> true
//   (x, 5), x read from "1.00000000000000000000E300"  -> false  (x is written "1E300")
//   (5, that x)                                  -> false
//   (1E299, 5), (2E300, 5), (-that x, 5)          -> true     ("1E299", "2E300", "-1E300")
bool RewritesInNormalForm(long double x, long double y);

}  // namespace fit
