// The application title that captions every dialog: the executable's file name up to its
// first dot, every byte after the first lower-cased (ASCII letters only).
//
//   ApplicationTitle("FitTool.exe")        -> "Fittool"
//   ApplicationTitle("/usr/bin/LineFit")   -> "Linefit"   (directories are dropped)
//   ApplicationTitle("/usr/bin/linefit")   -> "linefit"   (the first byte is kept as it is)
//   ApplicationTitle("a.b.c")              -> "a"
#pragma once

#include <string>
#include <string_view>

namespace fit {

std::string ApplicationTitle(std::string_view executablePath);

}  // namespace fit
