// The mapping of data coordinates to plot pixels: one linear map per axis, so that the
// data's X and Y ranges land inside the plot with a margin of a tenth of its size on each
// side, Y growing upwards.
//
//   the five built-in points on 659 x 271 ->
//       XScale = 131.8, YScale = -24.359551 (to six places), XOffset = -66, YOffset = 294,
//       pixels (65,242), (197,198), (329,145), (461,101), (593,26)
//   ToScreen(s, x, y) = (Low32(trunc(XScale·x + XOffset)), Low32(trunc(YScale·y + YOffset)))
//       where trunc cuts toward zero: -0.7 -> 0
//   all X equal (or all Y equal, or one point) -> throws ArithError(ZeroDivide)
//   an empty list                              -> throws ArithError(ZeroDivide), as for a
//                                                 single point; nothing is read
//   FittedLineEnds(s, 659, M, B) for the built-in points' fit -> (0,275) and (659,10)
#pragma once

#include <cstdint>

#include "core/points.h"

namespace fit {

struct TScaling {
  long double XScale = 0.0L;  // pixels per data unit along X (positive)
  long double YScale = 0.0L;  // pixels per data unit along Y (negative: rows grow down)
  std::int32_t XOffset = 0;   // pixel column of data X = 0
  std::int32_t YOffset = 0;   // pixel row of data Y = 0
};

// Throws ArithError: InvalidOp when a mapped value lies outside the 64-bit range,
// Overflow when the product or the sum exceeds the extended range.
TPoint ToScreen(const TScaling& scaling, long double x, long double y);

// screenPoints gets its new length first; then XScale, YScale, XOffset, YOffset and the
// pixels are stored one by one, so an arithmetic error leaves those stored before it.
void ComputeScaling(const TRealPointArray& points, std::int32_t width, std::int32_t height,
                    TPointArray& screenPoints, TScaling& scaling);

// The two ends of the line y = M·x + B drawn across the plot: the data X of pixel column 0,
// (−XOffset) / XScale, and of column `width`, (width − XOffset) / XScale (the integer
// differences wrap in 32 bits), each with its y = M·x + B, mapped by ToScreen. Throws
// ArithError where an operation fails; the left end is formed first.
struct LineEnds {
  TPoint Left;
  TPoint Right;
};
LineEnds FittedLineEnds(const TScaling& scaling, std::int32_t width, long double M, long double B);

}  // namespace fit
