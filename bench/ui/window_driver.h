// What the benchmarks that drive the real window share: a failed check ends the run with
// one line naming the benchmark, and the window is shown and active, as a user finds it.
//   Fail("the window did not become active") -> "window_bench: the window did not ...", exit 1
#pragma once

#include <errno.h>

#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "ui/form.h"

namespace fit::bench {

[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, what);
  std::exit(1);
}

inline std::unique_ptr<TForm1> ShownForm() {
  auto form = std::make_unique<TForm1>();
  form->show();
  form->activateWindow();
  if (!QTest::qWaitForWindowActive(form.get())) Fail("the window did not become active");
  return form;
}

}  // namespace fit::bench
