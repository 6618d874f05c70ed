// The program's name as its command line and its messages spell it.
//
//   kMessagePrefix -> "linefit: ", the start of every line the program itself writes to
//                     standard error: a usage error, a file that cannot be read or
//                     written, a fit that cannot be made, no display for the window
//   kProgramName   -> "linefit", as in "Usage: linefit [options] [FILE]" and --version
//
// The dialogs' title is not this name but the executable's own file name
// (ApplicationTitle), so that a renamed copy names itself.
#pragma once

#include <string_view>

namespace fit {

inline constexpr std::string_view kMessagePrefix = "linefit: ";
inline constexpr std::string_view kProgramName =
    kMessagePrefix.substr(0, kMessagePrefix.size() - 2);

}  // namespace fit
