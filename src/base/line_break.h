// The characters that end a line of the data area: the ones at which Qt's plain-text
// document starts a new block, whether the text comes in whole (setPlainText) or at the
// cursor (insertText). They are LF, CR, U+2029 (paragraph separator) and the frame marks
// U+FDD0 and U+FDD1; CR directly followed by LF ends one line, not two. U+2028 (line
// separator) ends none: the document keeps it inside the block. Every reader of the area's
// lines, with Qt or without it, decides by this one function, over code points (a QChar
// gives its unicode()).
//
//   IsLineBreak(U'\n') -> true     IsLineBreak(U'\r') -> true     IsLineBreak(0x2029) -> true
//   IsLineBreak(0xFDD0) -> true    IsLineBreak(0x2028) -> false   IsLineBreak(U'\t') -> false
#pragma once

namespace fit {

constexpr bool IsLineBreak(char32_t c) {
  return c == U'\n' || c == U'\r' || c == 0x2029 || c == 0xFDD0 || c == 0xFDD1;
}

}  // namespace fit
