/*
 * Merges weighted sums and carries them through a one-line text, which FromText turns back into
 * sums only if each field and the sums together pass its checks.
 */
#include "core/weighted_sums.h"

#include "base/plain_decimal.h"

namespace fit {
namespace {

constexpr std::string_view kWeightedSumsVersion = "weighted-sums/1";
constexpr int kFields = 8;  // the version, N and the six sums

}  // namespace

void WeightedFitSums::Merge(const WeightedFitSums& other) {
  // Tested before any member changes, and by subtraction because N + other.N would wrap:
  // UINT64_MAX and 1 throw here.
  if (N > UINT64_MAX - other.N) RaiseArithError(ArithErrorKind::Overflow);
  N += other.N;
  Sw.Merge(other.Sw);
  Swx.Merge(other.Swx);
  Swy.Merge(other.Swy);
  Swxx.Merge(other.Swxx);
  Swyy.Merge(other.Swyy);
  Swxy.Merge(other.Swxy);
}

std::string WeightedFitSums::ToText() const {
  std::string text(kWeightedSumsVersion);
  text += ' ';
  text += std::to_string(N);
  // The order is part of the format: targets in FromText must match it.
  for (const ExactSum* s : {&Sw, &Swx, &Swy, &Swxx, &Swyy, &Swxy}) {
    text += ' ';
    text += s->ToText();
  }
  return text;
}

std::optional<WeightedFitSums> WeightedFitSums::FromText(std::string_view text) {
  std::string_view fields[kFields];
  for (int i = 0; i < kFields; ++i) {
    const std::size_t blank = text.find(' ');
    // Seven fields fail at i = 6, where no blank is found; a ninth fails at i = 7, where one is.
    if ((blank == std::string_view::npos) != (i == kFields - 1)) return std::nullopt;
    fields[i] = text.substr(0, blank);
    if (i < kFields - 1) text.remove_prefix(blank + 1);
  }
  if (fields[0] != kWeightedSumsVersion) return std::nullopt;
  WeightedFitSums sums;
  if (!ParsePlainDecimal(fields[1], sums.N)) return std::nullopt;
  ExactSum* targets[] = {&sums.Sw, &sums.Swx, &sums.Swy, &sums.Swxx, &sums.Swyy, &sums.Swxy};
  for (int i = 0; i < 6; ++i) {
    std::optional<ExactSum> s = ExactSum::FromText(fields[i + 2]);
    if (!s) return std::nullopt;
    *targets[i] = std::move(*s);
  }
  // Swx, Swy and Swxy may be negative, as x and y may, so their signs go unchecked.
  if (sums.Sw.Sign() < 0 || sums.Swxx.Sign() < 0 || sums.Swyy.Sign() < 0) return std::nullopt;
  if (sums.N == 0)
    for (const ExactSum* s : targets)
      if (!s->IsZero()) return std::nullopt;
  return sums;
}

}  // namespace fit
