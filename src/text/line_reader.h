// Reading the numbers of one data line, one at a time.
//
// From the 1-based position `from`, the rest of the line is trimmed of bytes 0..32 at both
// ends; the token is what stands before the first blank (byte 32) of that rest, with
// every thousands separator removed, and is read by ParseRealOrDefault (a short plain token
// by ParseReal's exact shortcut, which gives the same value). Tabs and other
// control bytes inside the rest are part of the token. The result is the position just
// after the blank that ends the token, counted in the line as passed in: the bytes the
// trim skipped and the separators removed count. When the thousands separator is the
// blank or equals the decimal separator, nothing is removed.
// With the separators "." and "," (| marks a blank):
//   "3|4|5"     from 1 -> 3, value 3;    from 3 -> 5, value 4
//   "1.0,|||2.1" from 1 -> 6, value 1.0; from 6 -> 12, value 2.1
//   "1,234,567|8" from 1 -> 11, value 1234567; from 11 -> 13, value 8
//   "||5"       from 1 -> 5, value 5
//   "", "|||"   from 1 -> 0, value unchanged
//   "abc|5"     from 1 -> -1, notice "The string abc in position 5 of line abc|5 is not a
//               valid number, line will be ignored" (returned; the caller shows it)
//   "1\t2"      from 1 -> -1, the token is the whole line, position 5
//   ","         from 1 -> -1, empty token, position 3
//   "1E300"     from 1 -> -1: it reads as exactly NotANumberMark
// With the thousands separator "|" (or equal to the decimal separator), nothing is removed:
//   "12|34"     from 1 -> 4, value 12; from 4 -> 7, value 34
#pragma once

#include <string>
#include <string_view>

#include "text/separators.h"

namespace fit {

// The value a token that is not a number yields: one unit in the last place below the
// extended real nearest to 1E300 (exponent field 0x43E3, significand 0xBF21E44003ACDD2C).
// A read that gives exactly this value counts as not a number.
extern const long double NotANumberMark;

// What one read gives: Position as below, and for -1 the notice the caller shows.
struct NumberRead {
  int Position = 0;
  std::string Notice;  // empty unless Position is -1
};

// Reads the next number of `line` from the 1-based position `from` (1 or more, since
// positions count from 1: a smaller one throws std::invalid_argument). Position:
//   0   nothing but blanks and control characters remains; value unchanged
//   -1  the next token is not a number; Notice holds its text; value = NotANumberMark
//   >0  value holds the number; the position to read the next one from
// Shows nothing. Allocates nothing for a token without separators.
NumberRead GetNextNumber(std::string_view line, int from, long double& value,
                         const SeparatorPair& separators = {});

}  // namespace fit
