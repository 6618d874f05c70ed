/*
 * Turns a screen's DPI and pixel ratio into a bounded scale and rounds layout lengths by it.
 */
#include "canvas/window_scale.h"

#include <QScreen>
#include <algorithm>
#include <cassert>
#include <cmath>

namespace fit {
namespace {

constexpr double kBaseDpi = 96.0;

// NaN, infinity, zero and negatives give 1.0 instead of the nearest bound; std::clamp alone would
// let NaN through.
double Clamped(double s) {
  return std::isfinite(s) && s > 0 ? std::clamp(s, kMinScale, kMaxScale) : 1.0;
}

}  // namespace

int ScaledLength(int a, double s) {
  assert(a >= 0 && a <= (1 << 20) && s >= kMinScale && s <= kMaxScale);
  const double product = a * s;
  const double whole = std::floor(product);
  // 659 at 1.25 is 823.75: the fraction 0.75 passes the threshold, so 823 becomes 824.
  return static_cast<int>(product - whole >= 0.5 - 1e-9 ? whole + 1 : whole);
}

QSize PlotBitmapSize(double s) {
  return {ScaledLength(kPlotWidth, s), ScaledLength(kPlotHeight, s)};
}

double WindowScale(const QScreen* screen) {
  if (!screen) return 1.0;
  return Clamped(screen->logicalDotsPerInch() * screen->devicePixelRatio() / kBaseDpi);
}

double LayoutScale(const QScreen* screen) {
  if (!screen) return 1.0;
  return Clamped(screen->logicalDotsPerInch() / kBaseDpi);
}

}  // namespace fit
