// The shortest text that a correctly rounded reader (strtold, numpy's float128, Python's
// Decimal) reads back to the same 80-bit value: what the batch mode writes for scripts.
// Always with the decimal point "." and the C library's exponent form, whatever the locale
// and the separators the program runs with; std::to_chars does the work (libstdc++ gives the
// shortest digits for long double since GCC 11).
//
//   ShortestText(2.18L)  -> "2.18"        ShortestText(0.1L)   -> "0.1"
//   ShortestText(-0.0L)  -> "-0"          ShortestText(1E300L) -> "1e+300"
//   ShortestText(123456789012.0L) -> "123456789012"
//   ShortestText(2.0L / 3) -> "0.6666666666666666667"
//   ShortestText(NaN) -> "nan";  ShortestText(+-infinity) -> "inf", "-inf"
//
// This is not RoundTripText (text/round_trip_text.h), which finds the text that the
// program's own reader, not correctly rounded, reads back.
#pragma once

#include <string>

namespace fit {

std::string ShortestText(long double value);

}  // namespace fit
