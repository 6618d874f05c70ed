// Reading the numbers of one data line, one at a time.
#pragma once

#include <string_view>

namespace fit {

// The value a token that is not a number yields: one unit in the last place below the
// extended real nearest to 1E300 (exponent field 0x43E3, significand 0xBF21E44003ACDD2C).
// A read that gives exactly this value counts as not a number.
extern const long double NotANumberMark;

// Reads the next number of `line` from the 1-based position `from`.
//   0   nothing but blanks and control characters remains; value unchanged
//   -1  the next token is not a number; the notice was shown; value = NotANumberMark
//   >0  value holds the number; the result is the position to read the next one from
int GetNextNumber(std::string_view line, int from, long double& value);

}  // namespace fit
