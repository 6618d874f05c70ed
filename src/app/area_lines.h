// How the window's data area splits a text into lines, for a reader of the same text
// without the window. The area decodes the text as UTF-8 (an invalid sequence becomes
// U+FFFD), drops a byte order mark at the start of the whole text only, and ends a line at
// LF, at CR LF, at a lone CR, at U+2029 and at the frame marks U+FDD0, U+FDD1. U+2028
// does not end a line.
//
//   "1 2\n3 4"              -> "1 2", "3 4"
//   "1 2\r\n3 4\r\n"        -> "1 2", "3 4", ""
//   "1 2\r\r\n3 4"          -> "1 2", "", "3 4"
//   "\xEF\xBB\xBF" "1 2\n\xEF\xBB\xBF" "3 4"
//                           -> "1 2", "\xEF\xBB\xBF" "3 4"   (only the first mark goes)
//   "1\xFF 2"               -> "1\xEF\xBF\xBD 2"              (U+FFFD)
//   ""                      -> ""                             (one empty line)
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace fit {

// One line of the text as cut at LF (without the LF), as the area holds it: one or more
// lines, each handed to `piece(std::string_view)` as UTF-8 (the view is valid for the call
// only). `first`: the text's first line, whose byte order mark is dropped; `last`: no LF
// follows it. A line of plain ASCII without CR is handed on as it is, without a copy.
template <class Piece>
void SplitAreaLine(std::string_view line, bool first, bool last, Piece&& piece);

// The part of SplitAreaLine for a line that is not plain ASCII or holds a CR.
void SplitDecodedAreaLine(std::string_view line, bool first,
                          const std::function<void(std::string_view piece)>& piece);

template <class Piece>
void SplitAreaLine(std::string_view line, bool first, bool last, Piece&& piece) {
  if (!last && line.ends_with('\r')) line.remove_suffix(1);  // CR LF ends one line
  bool special = false;  // no early exit: the loop then runs 16 bytes at a time
  for (const char c : line) special |= (static_cast<unsigned char>(c) >= 0x80) | (c == '\r');
  if (special)
    SplitDecodedAreaLine(line, first, piece);
  else
    piece(line);
}

// Every line of a whole text.
std::vector<std::string> AreaLines(std::string_view text);

}  // namespace fit
