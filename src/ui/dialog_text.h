// The text a dialog shows for a notice or report that may be far longer than a dialog can
// show (a notice names its whole data line, which can be megabytes long). The text handed
// to the sink stays whole; only what the dialog lays out is shortened, so that showing it
// costs the same for any length. Characters are counted as UTF-8 code points, and a cut
// never splits one.
//
// 1. A word (a run of characters other than the blank, byte 32) longer than 48 characters
//    keeps its first 20 and its last 20, joined by "…" (U+2026).
// 2. If the result is longer than 600 characters, it keeps its first 300 and its last 300,
//    joined by "…".
//
// So a bad number's notice keeps its start, the token and its position, and the end of
// its line:
//   ShortenForDialog("The string " + 100 × "7" + " in position 102 of line " + 100 × "7" +
//                    " is not a valid number, line will be ignored")
//     -> "The string " + 20 × "7" + "…" + 20 × "7" + " in position 102 of line " +
//        20 × "7" + "…" + 20 × "7" + " is not a valid number, line will be ignored"
//   ShortenForDialog("x " + 400 × "1 " + "2")    (803 characters, short words)
//     -> "x " + 149 × "1 " + "…" + 149 × " 1" + " 2"      (300 + 1 + 300 characters)
//   ShortenForDialog("Floating point overflow.") -> unchanged
// Linear in the text's length.
#pragma once

#include <string>
#include <string_view>

namespace fit {

inline constexpr std::size_t kDialogWordKept = 20;   // each side of a cut word
inline constexpr std::size_t kDialogWordMax = 48;    // longer words are cut
inline constexpr std::size_t kDialogTextKept = 300;  // each side of a cut text
inline constexpr std::size_t kDialogTextMax = 600;   // longer texts are cut

std::string ShortenForDialog(std::string_view text);

}  // namespace fit
