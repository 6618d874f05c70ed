// The exact sums: their text read from any bytes, and any small point list summed whole and
// in two parts.
//
// Input: one byte choosing the case, then
//   text:   the rest as a text of ExactFitSums (and of one ExactSum): FromText never
//           throws; a text it accepts is the one ToText writes for what it read.
//   points: up to 24 points of two finite extended values each and a cut: the parts'
//           sums, merged, and the parts' texts read back and merged, equal the whole's;
//           the fit from the sums is the fit of the points, bit for bit.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/exact_sums.h"
#include "core/least_squares.h"
#include "fuzz_input.h"

namespace {

using fit::fuzz::Hex;

void TextCase(std::string_view text) {
  try {
    if (const auto sums = fit::ExactFitSums::FromText(text)) {
      FUZZ_CHECK(sums->ToText() == text, "accepted a text not its own: %.*s",
                 static_cast<int>(text.size()), text.data());
      long double M, B, R;
      fit::FitLine(*sums, M, B, R);  // may fail or raise, never crash
    }
    if (const auto sum = fit::ExactSum::FromText(text))
      FUZZ_CHECK(sum->ToText() == text, "accepted a sum's text not its own");
  } catch (const fit::ArithError&) {
    // the fit of sums no points have, or one past the range
  } catch (...) {
    FUZZ_CHECK(false, "an exception other than ArithError");
  }
}

void PointsCase(fit::fuzz::FuzzInput& in, std::size_t size) {
  const std::size_t count = std::min<std::size_t>(size / 20, 24);
  fit::TRealPointArray points;
  for (std::size_t i = 0; i < count; ++i) {
    const long double x = in.FiniteExtended();
    points.push_back({x, in.FiniteExtended()});
  }
  const std::size_t cut = count == 0 ? 0 : in.Byte() % (count + 1);
  fit::ExactFitSums whole, first, second;
  for (std::size_t i = 0; i < count; ++i) {
    whole.Add(points[i].X, points[i].Y);
    (i < cut ? first : second).Add(points[i].X, points[i].Y);
  }
  const auto readFirst = fit::ExactFitSums::FromText(first.ToText());
  const auto readSecond = fit::ExactFitSums::FromText(second.ToText());
  FUZZ_CHECK(readFirst && readSecond, "a text ToText wrote was refused");
  fit::ExactFitSums merged = second;
  merged.Merge(first);
  fit::ExactFitSums mergedText = *readFirst;
  mergedText.Merge(*readSecond);
  FUZZ_CHECK(merged == whole && mergedText == whole, "the parts' sums differ from the whole's");
  FUZZ_CHECK(mergedText.ToText() == whole.ToText(), "the texts differ");

  long double m1 = -1, b1 = -1, r1 = -1, m2 = -1, b2 = -1, r2 = -1;
  bool fitted1 = false, fitted2 = false, raised1 = false, raised2 = false;
  try {
    fitted1 = fit::FitLine(points, m1, b1, r1);
  } catch (const fit::ArithError&) {
    raised1 = true;
  }
  try {
    fitted2 = fit::FitLine(mergedText, m2, b2, r2);
  } catch (const fit::ArithError&) {
    raised2 = true;
  }
  FUZZ_CHECK(raised1 == raised2 && fitted1 == fitted2, "the fits end differently");
  FUZZ_CHECK(Hex(m1) == Hex(m2) && Hex(b1) == Hex(b2) && Hex(r1) == Hex(r2),
             "the fits differ: %s %s %s against %s %s %s", Hex(m1).c_str(), Hex(b1).c_str(),
             Hex(r1).c_str(), Hex(m2).c_str(), Hex(b2).c_str(), Hex(r2).c_str());
  FUZZ_CHECK(!fitted1 || (r1 >= -1 && r1 <= 1), "|R| > 1: %s", Hex(r1).c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  if (data[0] & 1) {
    TextCase(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  } else {
    fit::fuzz::FuzzInput in(data + 1, size - 1);
    PointsCase(in, size - 1);
  }
  return 0;
}
