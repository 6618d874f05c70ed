// The two number separators: the decimal separator (reading and writing reals) and the
// thousands separator (removed from a data line by the line reader, never written).
//
// Each is a UTF-8 byte string holding exactly one Unicode character (1 to 4 bytes).
// Defaults: "." and ",". Only the user-interface thread reads or changes them.
//
//   SetSeparators({",", "."});      then Separators().Decimal -> ","
//   SetSeparators({"\u066B", ","}); accepted (two bytes, one character)
//   SetSeparators({"", ","});       throws std::invalid_argument (not one character)
//   LoadSeparators() under LC_ALL=C -> {".", ","}: the C locale's empty thousands
//                                      separator falls back to ","
#pragma once

#include <string>
#include <string_view>

namespace fit {

struct SeparatorPair {
  std::string Decimal = ".";
  std::string Thousands = ",";
};

// The pair in force. Every reading and writing of reals uses it.
const SeparatorPair& Separators();

// What the shortcut of reading (text/exact_decimal.h) needs of the pair in force: set with
// the pair by SetSeparators, read once per number (inline, no function-local static).
//   defaults -> {DecimalFirst '.', Plain true};  {",", "."} -> {',', true}
//   {"e", ","}, {"-", ","} -> Plain true (the shortcut scans in the steps' order)
//   {"\u066B", "."} -> {'\xD9', false};  {" ", ","}, {".", "1"}, {".", "-"} -> Plain false
//   RemovedThousands(): defaults -> ",";  {",", "."} -> ".";  {",", ","}, {".", " "} -> ""
//                       {".", "\u202F"} -> "\u202F" (three bytes)
struct SeparatorByteView {
  char DecimalFirst = '.';  // the decimal separator's first byte
  // Decimal is one byte other than the blank, and Thousands is no digit or sign: a token of
  // sign, digits and one Decimal byte then ends at the line's first blank after it and
  // holds no Thousands for the line reader to remove, so ParseReal and the line reader may
  // both read it with the shortcut.
  bool Plain = true;
  // The thousands separator as the line reader removes it from a token: empty when it
  // removes nothing (the separator is the blank or the decimal separator).
  char Thousands[4] = {','};
  unsigned char ThousandsSize = 1;
  std::string_view RemovedThousands() const { return {Thousands, ThousandsSize}; }
};
namespace separators_detail {
extern constinit SeparatorByteView currentBytes;
}
inline const SeparatorByteView& SeparatorBytes() {
  return separators_detail::currentBytes;
}

// Replaces both separators (tests, and LoadSeparators itself). Each value must be exactly
// one well-formed UTF-8 character, since readers compare it byte for byte as one
// character; anything else throws std::invalid_argument and leaves the pair unchanged.
void SetSeparators(SeparatorPair separators);

// Reads the user's numeric locale from the environment, as setlocale(LC_NUMERIC, "") would
// choose it, without changing the process's global locale. A value that is exactly one
// Unicode character is used; an empty, unreadable or longer value gives the default, and
// so does a locale that cannot be opened.
void LoadSeparators();

// True when `text` is exactly one well-formed UTF-8 character (no overlong form, no
// surrogate, at most U+10FFFF).
//   IsOneUtf8Character(",") -> true;  IsOneUtf8Character("\xE2\x80\xAF") -> true (U+202F)
//   IsOneUtf8Character("")  -> false; IsOneUtf8Character("ab") -> false;
//   IsOneUtf8Character("\xC0\xAE") -> false (overlong)
bool IsOneUtf8Character(std::string_view text);

}  // namespace fit
