// What the benchmarks that drive the real window share: a failed check ends the run with
// one line naming the benchmark, the window is shown and active, as a user finds it, and
// its controls are found by their object names (support/window_controls.h).
//   Fail("the window did not become active") -> "window_bench: the window did not ...", exit 1
//   Memo1(form)                               -> the data area
#pragma once

#include <errno.h>

#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <utility>

#include "support/window_controls.h"
#include "ui/dialogs.h"
#include "ui/form.h"

namespace fit::bench {

[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, what);
  std::exit(1);
}

// Each notice and report as one line on standard error.
inline UserMessages StandardErrorMessages() {
  const auto write = [](std::string_view text) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
  };
  return {write, write};
}

inline std::unique_ptr<TForm1> ShownForm(UserMessages messages = StandardErrorMessages()) {
  auto form = std::make_unique<TForm1>(std::move(messages));
  form->show();
  form->activateWindow();
  if (!QTest::qWaitForWindowActive(form.get())) Fail("the window did not become active");
  return form;
}

// How RandomPairLines writes one line's two values.
enum class PairForm {
  ThreeDecimals,  // "%.3f %.3f": its normal form does not read back, so it keeps its text
  OneDecimal,     // "%.1f %.1f": rewritten once, then already its normal form
  Integers,       // "%d %d" of the integer parts: rewritten once
};

// n lines of random values in [-1000, 1000) with three decimals, the same for the same n,
// line i written as form(i); lines joined by "\n".
inline QString RandomPairLines(int n, const std::function<PairForm(int)>& form) {
  std::mt19937_64 rng(4242 + static_cast<unsigned>(n));
  std::uniform_int_distribution<long long> milli(-1000000, 999999);
  std::string text;
  text.reserve(static_cast<std::size_t>(n) * 20);
  char line[64];
  for (int i = 0; i < n; ++i) {
    const double x = static_cast<double>(milli(rng)) / 1000.0;
    const double y = static_cast<double>(milli(rng)) / 1000.0;
    const char* const sep = i ? "\n" : "";
    int len = 0;
    switch (form(i)) {
      case PairForm::ThreeDecimals:
        len = std::snprintf(line, sizeof line, "%s%.3f %.3f", sep, x, y);
        break;
      case PairForm::OneDecimal:
        len = std::snprintf(line, sizeof line, "%s%.1f %.1f", sep, x, y);
        break;
      case PairForm::Integers:
        len = std::snprintf(line, sizeof line, "%s%d %d", sep, static_cast<int>(x),
                            static_cast<int>(y));
        break;
    }
    text.append(line, static_cast<std::size_t>(len));
  }
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace fit::bench
