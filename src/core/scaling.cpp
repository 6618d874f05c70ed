#include "core/scaling.h"

#include "core/checked_arith.h"

namespace fit {
namespace {

// Division truncating toward zero; the only divisor here is 10, so no special case.
std::int32_t DivTen(std::int32_t a) {
  return a / 10;
}

}  // namespace

TPoint ToScreen(const TScaling& scaling, long double x, long double y) {
  TPoint p;
  p.X = Low32(TruncToInt64(CheckedAdd(CheckedMul(scaling.XScale, x), scaling.XOffset)));
  p.Y = Low32(TruncToInt64(CheckedAdd(CheckedMul(scaling.YScale, y), scaling.YOffset)));
  return p;
}

void ComputeScaling(const TRealPointArray& points, std::int32_t width, std::int32_t height,
                    TPointArray& screenPoints, TScaling& scaling) {
  screenPoints.resize(points.size());
  // An empty list has no first point: it is treated as a zero range, like a single point.
  if (points.empty()) RaiseArithError(ArithErrorKind::ZeroDivide);

  long double minX = points[0].X, maxX = points[0].X;
  long double minY = points[0].Y, maxY = points[0].Y;
  for (std::size_t i = 1; i < points.size(); ++i) {
    const TRealPoint& p = points[i];
    if (p.X > maxX) maxX = p.X;
    if (p.X < minX) minX = p.X;
    if (p.Y > maxY) maxY = p.Y;
    if (p.Y < minY) minY = p.Y;
  }

  // Each field is stored as soon as it is known, in this order; an arithmetic error
  // leaves the fields already stored and the rest as they were.
  scaling.XScale =
      CheckedDiv(CheckedMul(static_cast<long double>(width), 0.8L), CheckedSub(maxX, minX));
  scaling.YScale =
      CheckedDiv(CheckedMul(static_cast<long double>(height), -0.8L), CheckedSub(maxY, minY));
  scaling.XOffset = WrapSub32(DivTen(width), Low32(TruncToInt64(CheckedMul(minX, scaling.XScale))));
  scaling.YOffset = WrapSub32(DivTen(WrapMul32(height, 9)),
                              Low32(TruncToInt64(CheckedMul(minY, scaling.YScale))));

  for (std::size_t i = 0; i < points.size(); ++i)
    screenPoints[i] = ToScreen(scaling, points[i].X, points[i].Y);
}

LineEnds FittedLineEnds(const TScaling& scaling, std::int32_t width, long double M, long double B) {
  LineEnds ends;
  const long double xLeft =
      CheckedDiv(static_cast<long double>(WrapSub32(0, scaling.XOffset)), scaling.XScale);
  const long double yLeft = CheckedAdd(CheckedMul(M, xLeft), B);
  ends.Left = ToScreen(scaling, xLeft, yLeft);
  const long double xRight =
      CheckedDiv(static_cast<long double>(WrapSub32(width, scaling.XOffset)), scaling.XScale);
  const long double yRight = CheckedAdd(CheckedMul(M, xRight), B);
  ends.Right = ToScreen(scaling, xRight, yRight);
  return ends;
}

}  // namespace fit
