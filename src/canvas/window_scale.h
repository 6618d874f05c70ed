// The window's scale: how many device pixels the screen gives for one pixel of the layout,
// which is drawn for a screen of 96 pixels per inch, and the one rounding rule by which
// every length of the layout follows it.
//
// The scale s of a screen is its device pixels per inch over 96: logical DPI x device pixel
// ratio / 96. Qt 6 expresses most screen scales as the ratio and keeps the logical DPI at 96:
//   QT_SCALE_FACTOR=1.5 or QT_FONT_DPI=144 (X11 takes Xft.dpi the same way)
//     -> ratio 1.5, logical DPI 96                                                  -> 1.5
//   logical DPI 144 at ratio 1 (QT_ENABLE_HIGHDPI_SCALING=0, QT_FONT_DPI=144)       -> 1.5
//
// The rule: a length a of the layout becomes ScaledLength(a, s), the nearest integer to a·s,
// a half rounded up (away from zero), the usual rule for a·ppi/96. The product is
// formed in double; one within 1e-9 of a half counts as the half, so a scale written in
// decimal rounds as its exact value would.
//   ScaledLength(659, 1.25) -> 824 (823.75)   ScaledLength(271, 1.25) -> 339 (338.75)
//   ScaledLength(35, 1.5)   -> 53  (52.5)     ScaledLength(271, 1.5)  -> 407 (406.5)
//   ScaledLength(10, 1.15)  -> 12  (11.5, though the double 1.15 lies just below 1.15)
//   ScaledLength(942, 1)    -> 942
//
// Where the window applies it:
//   - the plot's bitmap is PlotBitmapSize(s) device pixels, drawn 1:1 on the screen;
//       PlotBitmapSize(1) -> 659 x 271, PlotBitmapSize(1.25) -> 824 x 339,
//       PlotBitmapSize(1.5) -> 989 x 407, PlotBitmapSize(2) -> 1318 x 542
//   - positions, sizes and font heights of the controls are set in Qt's logical pixels,
//     which Qt itself multiplies by the ratio; the window scales them by the rest of s,
//     ScaledLength(a, LayoutScale(screen)), the logical DPI over 96 (1 in the usual case).
//     Each left, top, width, height and font height is rounded by itself: at 1.5 the button
//     (720, 480, 201 x 25) becomes (1080, 720, 302 x 38).
//     On the screen a control's edge at logical x then lies at device pixel x·ratio, which
//     Qt rounds to the nearest where the ratio is fractional.
//
// The scale is taken once, from the screen the window opens on. Dragged later to a screen
// of another ratio, the window is drawn by Qt for that screen (controls and text follow it,
// since they live in logical pixels), while the plot keeps its bitmap, its mapping and its
// picture, shown there at the same logical size, until the window is opened again.
#pragma once

#include <QSize>

#include "base/scale_range.h"  // kMinScale, kMaxScale

class QScreen;

namespace fit {

// The plot's size in pixels at 96 pixels per inch.
inline constexpr int kPlotWidth = 659;
inline constexpr int kPlotHeight = 271;

// 0 <= a <= 2^20 (layout lengths), kMinScale <= s <= kMaxScale.
int ScaledLength(int a, double s);

// The plot bitmap's size in device pixels at scale s; needs no window or display.
QSize PlotBitmapSize(double s);

// Device pixels per inch over 96 for `screen`: logical DPI x device pixel ratio / 96, kept
// inside kMinScale..kMaxScale. No screen (none attached) gives 1.
double WindowScale(const QScreen* screen);

// The part of WindowScale that Qt does not apply to widgets itself: logical DPI / 96.
double LayoutScale(const QScreen* screen);

}  // namespace fit
