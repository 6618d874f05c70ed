// The window's controls found by their object names (ui/form.h lists them), for the tests
// and the benchmarks that drive the real window as a user does. A window without the
// control asked for ends the program with one line naming it.
//
//   Memo1(form)   -> the data area       CalcBtn(form) -> the calculate button
//   EquationLbl(form)->text()            -> "Best fit line Y=   2.2X -    0.3"
#pragma once

#include <errno.h>

#include <cstdio>
#include <cstdlib>

#include "ui/controls.h"
#include "ui/form.h"

namespace fit {

// The window's control of object name `name`.
template <class Control>
Control* ControlNamed(const TForm1& form, const char* name) {
  auto* control = form.findChild<Control*>(QString::fromLatin1(name));
  if (!control) {
    std::fprintf(stderr, "%s: the window has no control named %s\n", program_invocation_short_name,
                 name);
    std::abort();
  }
  return control;
}

inline TStaticText* StaticText1(const TForm1& f) {
  return ControlNamed<TStaticText>(f, "StaticText1");
}
inline TPanel* Panel1(const TForm1& f) {
  return ControlNamed<TPanel>(f, "Panel1");
}
inline TImage* Image1(const TForm1& f) {
  return ControlNamed<TImage>(f, "Image1");
}
inline TLabel* Label1(const TForm1& f) {
  return ControlNamed<TLabel>(f, "Label1");
}
inline TLabel* EquationLbl(const TForm1& f) {
  return ControlNamed<TLabel>(f, "EquationLbl");
}
inline TLabel* RLbl(const TForm1& f) {
  return ControlNamed<TLabel>(f, "RLbl");
}
inline TLabel* R2Lbl(const TForm1& f) {
  return ControlNamed<TLabel>(f, "R2Lbl");
}
inline TMemo* Memo5(const TForm1& f) {
  return ControlNamed<TMemo>(f, "Memo5");
}
inline TMemo* Memo1(const TForm1& f) {
  return ControlNamed<TMemo>(f, "Memo1");
}
inline TButton* CalcBtn(const TForm1& f) {
  return ControlNamed<TButton>(f, "CalcBtn");
}

}  // namespace fit
