// One line of the data area, read as leaving the area reads it: the line is trimmed of the
// bytes 0..32 at both ends, X is read from position 1 and Y from the position the X read
// returned (GetNextNumber's rules, its notices included). Nothing is shown: a bad number's
// notice comes back with the kind, for the caller to show. With the separators "." and ",":
//
//   "1.23 4.56"    -> Point      x = 1.23, y = 4.56
//   "1 2 3"        -> Point      x = 1, y = 2 (the rest of the line is ignored)
//   "  \t"         -> Blank      no notice
//   "7", "1,2"     -> OneNumber  x = 7 (12); no notice
//   "x 1"          -> BadX       the notice for "x"
//   "1 y"          -> BadY       x = 1; the notice for "y"
//
// The window's exit and the batch mode both read their lines through this one function, so
// the same text gives the same points.
#pragma once

#include <string>
#include <string_view>

#include "text/separators.h"

namespace fit {

enum class DataLineKind { Blank, Point, OneNumber, BadX, BadY };

struct DataLineRead {
  DataLineKind Kind = DataLineKind::Blank;
  std::string Notice;  // GetNextNumber's notice for BadX and BadY, else empty
};

// x is set unless the kind is Blank or BadX; y only for Point.
DataLineRead ReadDataLine(std::string_view line, long double& x, long double& y,
                          const SeparatorPair& separators = {});

// `text` without the bytes of code 0..32 at its start and its end. Inline: the line reader
// trims once per number.
//   TrimControls(" \t1 2\r\n") -> "1 2"
inline std::string_view TrimControls(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32) text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.remove_suffix(1);
  return text;
}

}  // namespace fit
