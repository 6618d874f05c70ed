// The text a dialog shows for a notice or report that may be far longer than a dialog can
// show (a notice names its whole data line, which can be megabytes long). The text handed
// to the dialog stays whole; only what the dialog lays out is shortened, so that showing it
// costs the same for any length. Characters are counted as UTF-8 code points, and a cut
// never splits one.
//
// 1. A word (a run of characters other than the blank, byte 32) that `fits` says is wider
//    than the dialog can show keeps its first 20 and its last 20 characters, joined by "…"
//    (U+2026); where even that does not fit, as many from each end as fit (at least one).
//    A word of more than kDialogWordMeasuredMax characters is wider than any dialog and is
//    cut without asking `fits`. Without `fits`, a word fits when it has at most 48
//    characters (for a dialog of no known width).
// 2. If the result is longer than 600 characters, it keeps its first 300 and its last 300,
//    joined by "…".
//
// So a bad number's notice keeps its start, the token and its position, and the end of
// its line:
//   ShortenForDialog("The string " + 100 × "7" + " in position 102 of line " + 100 × "7" +
//                    " is not a valid number, line will be ignored")
//     -> "The string " + 20 × "7" + "…" + 20 × "7" + " in position 102 of line " +
//        20 × "7" + "…" + 20 × "7" + " is not a valid number, line will be ignored"
//   the same with `fits` = "at most 120 characters": unchanged (each token fits)
//   ShortenForDialog("x " + 400 × "1 " + "2")    (803 characters, short words)
//     -> "x " + 149 × "1 " + "…" + 149 × " 1" + " 2"      (300 + 1 + 300 characters)
//   ShortenForDialog("Floating point overflow.") -> unchanged
// Linear in the text's length; `fits` is asked about at most a few words of at most
// kDialogWordMeasuredMax characters per word it sees.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace fit {

inline constexpr std::size_t kDialogWordKept = 20;           // each side of a cut word
inline constexpr std::size_t kDialogWordMax = 48;            // without `fits`, longer words are cut
inline constexpr std::size_t kDialogWordMeasuredMax = 1024;  // longer words are always cut
inline constexpr std::size_t kDialogTextKept = 300;          // each side of a cut text
inline constexpr std::size_t kDialogTextMax = 600;           // longer texts are cut

// Whether a word (UTF-8, no blank) can be shown whole.
using WordFits = std::function<bool(std::string_view word)>;

std::string ShortenForDialog(std::string_view text, const WordFits& fits);
std::string ShortenForDialog(std::string_view text);

}  // namespace fit
