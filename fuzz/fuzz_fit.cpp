// The calculation over any small point list: the fit, the plot scaling for a plot size,
// the two ends of the fitted line, and the three result texts.
//
// Input: width and height (two bytes each), then up to 16 points of two finite extended
// values each (FuzzInput::FiniteExtended), the kind of value a data line can give.
// Checks: the run ends in one of three ways: a result; the fit's notice (exactly once, with
// its text, and zeros for M, B and R) followed by a result or by an arithmetic error; or one
// ArithError of a kind from the table. No other exception, and the pixel list always has
// one entry per point once scaling began.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/checked_arith.h"
#include "core/least_squares.h"
#include "core/scaling.h"
#include "fuzz_input.h"
#include "text/format_text.h"

namespace {

using fit::fuzz::Hex;

std::vector<std::string> notices;

bool IsTableKind(fit::ArithErrorKind k) {
  return k == fit::ArithErrorKind::ZeroDivide || k == fit::ArithErrorKind::InvalidOp ||
         k == fit::ArithErrorKind::Overflow;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fit::fuzz::FuzzInput in(data, size);
  // Sizes around the real plot area's 659 x 271, which the platform scales with the text
  // height; 0 and 1 included.
  const std::int32_t width = in.U16() % 4096;
  const std::int32_t height = in.U16() % 4096;
  fit::TRealPointArray points;
  const std::size_t count = size > 4 ? std::min<std::size_t>((size - 4) / 20, 16) : 0;
  for (std::size_t i = 0; i < count; ++i) {
    const long double x = in.FiniteExtended();
    points.push_back({x, in.FiniteExtended()});
  }
  const fit::TRealPointArray copy = points;

  notices.clear();
  long double M = -1, B = -1, R = -1;
  bool scalingBegan = false;
  fit::TPointArray screen;
  try {
    if (const std::string_view notice = fit::LeastSquares(points, M, B, R); !notice.empty())
      notices.emplace_back(notice);
    FUZZ_CHECK(notices.size() <= 1, "%zu notices from the fit", notices.size());
    if (notices.size() == 1) {
      FUZZ_CHECK(notices[0] == fit::kLeastSquaresErrorText, "notice: %s", notices[0].c_str());
      FUZZ_CHECK(M == 0 && B == 0 && R == 0, "failed fit gives %s %s %s", Hex(M).c_str(),
                 Hex(B).c_str(), Hex(R).c_str());
    } else {
      FUZZ_CHECK(std::isfinite(M) && std::isfinite(B) && std::isfinite(R), "fit %s %s %s",
                 Hex(M).c_str(), Hex(B).c_str(), Hex(R).c_str());
    }
    fit::TScaling s;
    scalingBegan = true;
    fit::ComputeScaling(points, width, height, screen, s);
    FUZZ_CHECK(std::isfinite(s.XScale) && std::isfinite(s.YScale), "scales %s %s",
               Hex(s.XScale).c_str(), Hex(s.YScale).c_str());

    fit::FittedLineEnds(s, width, M, B);

    const std::string eq =
        fit::FormatText("Best fit line Y=%6.1fX %s %6.1f", {M, B >= 0 ? "+" : "-", std::fabs(B)});
    const std::string r = fit::FormatText("Correlation Coefficient (R)= %6.4f", {R});
    const std::string r2 = fit::FormatText("R Squared = %6.4f", {fit::CheckedMul(R, R)});
    FUZZ_CHECK(!eq.empty() && !r.empty() && !r2.empty(), "an empty caption");
  } catch (const fit::ArithError& e) {
    FUZZ_CHECK(IsTableKind(e.Kind()), "kind %d", static_cast<int>(e.Kind()));
  } catch (...) {
    FUZZ_CHECK(false, "an exception other than ArithError");
  }
  if (scalingBegan)
    FUZZ_CHECK(screen.size() == points.size(), "%zu pixels for %zu points", screen.size(),
               points.size());
  FUZZ_CHECK(points == copy, "the point list changed");
  return 0;
}
