// A real written with enough digits that ParseReal reads the text back to the same 80-bit
// value, sign of zero included: how the points of a file opened in the window enter the
// data area (point_lines.h).
//
// ParseReal is not a correctly rounded reader (its steps round several times), so the
// correctly rounded 21-digit text does not always read back; the text is found by asking
// ParseReal itself, with the fewest significant digits that work. With the separator ".":
//
//   RoundTripText(2.5L)   -> "2.5"          RoundTripText(-0.0L) -> "-0"
//   RoundTripText(0.1L)   -> "0.1"          RoundTripText(1E-30L) -> "1.0E-30" ("1E-30"
//                                           reads one unit in the last place away)
//   RoundTripText(2.0L / 3) -> "0.6666666666666666667"
//
// Some values cannot be read from any text: the last rounding of each of the reader's
// scaling chains skips values whose significand lies near the top of its binade
// (4011:FD00D78E6D61A8EB, 518150.736136141531 with 21 digits, is one). For those the text
// is the 21-digit one that reads nearest, a few units in the last place away; RoundTrips
// tells which case applies.
// Fixed notation while the decimal point falls within 21 digits of the first digit or 4
// zeros after the point, scientific ("1.5E-30") otherwise. Infinities and NaN, which
// ParseReal cannot read, give FormatText's "INF", "-INF" and "NAN".
#pragma once

#include <string>

#include "text/separators.h"

namespace fit {

// UTF-8, with the decimal separator of `separators`, read back with the same pair.
std::string RoundTripText(long double value, const SeparatorPair& separators = {});

// True when RoundTripText(value) reads back to value's bits (false for INF and NAN).
bool RoundTrips(long double value, const SeparatorPair& separators = {});

}  // namespace fit
