// What the window tests share beyond fit_test_support (Qt, so only GUI tests link it).
//
//   TForm1TestAccess::SetPoints(form, {{0, 3}, {1, 1}});  // points no data area gives
//   form.CalcBtnClick();                                  // fits exactly those two
#pragma once

#include <utility>

#include "core/points.h"
#include "ui/file_load.h"
#include "ui/form.h"

namespace fit {

// The window's state that only tests set directly.
struct TForm1TestAccess {
  static void SetPoints(TForm1& form, TRealPointArray points) { form.Points_ = std::move(points); }
  // Points and the plot's dots emptied, so that what follows shows what it built itself.
  static void ClearResults(TForm1& form) {
    form.Points_.clear();
    form.ScreenPoints_.clear();
  }
  // How OpenDataFile shows a long load (ui/file_load.h).
  static LoadSettings& FileLoadSettings(TForm1& form) { return form.FileLoadSettings_; }
};

}  // namespace fit
