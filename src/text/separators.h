// The two number separators: the decimal separator (reading and writing reals) and the
// thousands separator (removed from a data line by the line reader, never written).
//
// A SeparatorPair is a value: every function that reads or writes a real with a separator
// takes the pair it is to use as its last parameter (or in the options struct that is its
// last parameter), and nothing else holds one for the process. Each separator is a UTF-8
// byte string holding exactly one Unicode character (1 to 4 bytes); the pair checks that
// when it is made. Defaults: "." and ",".
//
//   SeparatorPair{",", "."}.Decimal()      -> ","
//   SeparatorPair{"\u066B", ","}           accepted (two bytes, one character)
//   SeparatorPair{"", ","}                 throws std::invalid_argument (not one character)
//   LoadSeparators() under LC_ALL=C        -> {".", ","}: the C locale's empty thousands
//                                             separator falls back to ","
#pragma once

#include <string>
#include <string_view>

namespace fit {

// What the shortcut of reading (text/exact_decimal.h) needs of a pair, worked out once
// when the pair is made, so that a read looks at no string:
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

class SeparatorPair {
 public:
  SeparatorPair() = default;  // "." and ","
  // Each value must be exactly one well-formed UTF-8 character, since readers compare it
  // byte for byte as one character; anything else throws std::invalid_argument.
  SeparatorPair(std::string decimal, std::string thousands);

  const std::string& Decimal() const { return decimal_; }
  const std::string& Thousands() const { return thousands_; }
  const SeparatorByteView& Bytes() const { return bytes_; }

  friend bool operator==(const SeparatorPair& a, const SeparatorPair& b) {
    return a.decimal_ == b.decimal_ && a.thousands_ == b.thousands_;
  }

 private:
  std::string decimal_ = ".";
  std::string thousands_ = ",";
  SeparatorByteView bytes_;
};

// The pair of the user's numeric locale, read from the environment as setlocale(LC_NUMERIC,
// "") would choose it, without changing the process's global locale. A value that is
// exactly one Unicode character is used; an empty, unreadable or longer value gives the
// default, and so does a locale that cannot be opened.
SeparatorPair LoadSeparators();

// True when `text` is exactly one well-formed UTF-8 character (no overlong form, no
// surrogate, at most U+10FFFF).
//   IsOneUtf8Character(",") -> true;  IsOneUtf8Character("\xE2\x80\xAF") -> true (U+202F)
//   IsOneUtf8Character("")  -> false; IsOneUtf8Character("ab") -> false;
//   IsOneUtf8Character("\xC0\xAE") -> false (overlong)
bool IsOneUtf8Character(std::string_view text);

}  // namespace fit
