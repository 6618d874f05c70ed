// Reading a real from text: digits accumulated in extended arithmetic, then scaled by
// stored powers of ten (ScaleByPowerOfTen). Not a correctly rounded conversion: these steps
// are the rule, and two texts of one number may read to different values. A short plain
// token ("-123.456": sign, at most 19 digits, the decimal separator) takes an exact
// shortcut in integers that gives the same bits.
//
// Syntax: blanks (byte 32 only), an optional sign, digits, optionally the decimal
// separator (separators.Decimal()) and more digits, optionally "E" or "e", an optional
// sign and exponent digits, blanks. At least one digit or the separator must stand
// before the exponent. The text ends at its end or at its first NUL byte.
// With the decimal separator ".":
//   " 5 " -> 5        "5." -> 5         ".5" -> 0.5       "1e5" -> 100000
//   "1E", "1E+" -> 1  ".", "+." -> 0    "-.", "-0" -> negative zero
//   "1E-4999" -> 0    "1E0500" -> the value nearest 1E500 (exponent zeros are free)
//   "1E300", "10E299", "0.1E301" -> bits 43E3:BF21E44003ACDD2C (one unit in the last
//                                   place below the value nearest 1E300)
//   "1.00000000000000000000E300" -> a different value (more digits, more roundings)
//   "5877666957641366.145" -> 5877666957641366.14501953125
//   "7\0x" -> 7 (nothing after the NUL is looked at)
//   invalid: "", "   ", "+", "-", "E5", "\t5", "1 2", "- 5", "1E 5", "+-5", "1.5.2",
//            "1E3.5", "1,5", "1E5000" (exponent above 4999), "1E4999" and "1.2E4932"
//            (overflow)
// Exponent digits are read until their value is 500 or more, so magnitudes up to 4999
// with any number of leading zeros are accepted; a digit left over makes the text invalid.
#pragma once

#include <string_view>

#include "text/separators.h"

namespace fit {

// True on success, with the value in `value`; `value` is meaningful only on success.
// Never raises, and leaves the floating-point state as it found it: no exception flag
// is left newly set, and the control word is the caller's. Allocates nothing.
bool ParseReal(std::string_view text, long double& value, const SeparatorPair& separators = {});

// ParseReal's value on success, otherwise `fallback` unchanged. The line reader reads a
// token through it (with NotANumberMark as the fallback) unless the token is a short plain
// one, which it reads with ParseReal's own shortcut.
long double ParseRealOrDefault(std::string_view text, long double fallback,
                               const SeparatorPair& separators = {});

// ParseReal with the one-byte decimal separator `decimal` ('.' or ',') in place of a
// pair's: the same steps and shortcut, the same value for the same text, whatever
// the locale. The data-file reader (datafile/data_file.h) reads each field through it.
//   ParseRealWithPoint("2.5", '.', v) -> 2.5;   ParseRealWithPoint("2,5", ',', v) -> 2.5
//   ParseRealWithPoint("2,5", '.', v) -> false
bool ParseRealWithPoint(std::string_view text, char decimal, long double& value);

}  // namespace fit
