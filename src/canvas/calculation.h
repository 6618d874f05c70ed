// The calculation behind the calculate button, as a plain function over a drawing surface,
// so that the window and the batch mode draw and write exactly the same.
//
// In order: the fit of `points` (on failure its notice, handed to `notice` to show, then
// zeros), the scaling for a plot of width x height pixels, the white field with its black
// frame, a black dot 8 pixels across per point, the red fitted line 3 pixels wide from
// column 0 to column `width`, then pen and brush back to black 1 and white, and the three
// captions, written with `separators`. With the five built-in points on 659 x 271 and the
// separators "." and ",":
//   Equation "Best fit line Y=   2.2X -    0.3"
//   R        "Correlation Coefficient (R)= 0.9946"
//   R2       "R Squared = 0.9893"
//   dots centred at (65,242) (197,198) (329,145) (461,101) (593,26); line (0,275)-(659,10)
//
// An arithmetic error throws ArithError where it occurs: what was drawn stays, the pen
// and brush stay as they were set, and no caption is returned.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "canvas/canvas.h"
#include "core/points.h"
#include "text/result_captions.h"

namespace fit {

// screenPoints receives the pixels of the points (the window keeps them as ScreenPoints).
// `canvas` is asked for the surface only once the fit and the scaling have succeeded, so a
// plot that was never drawn stays without a picture when they fail. `between`, when
// given, is called after the fit, after the scaling and after the dots, so that a window
// can answer its events between these steps.
ResultCaptions RunCalculation(const TRealPointArray& points, std::int32_t width,
                              std::int32_t height, const std::function<TCanvas&()>& canvas,
                              TPointArray& screenPoints,
                              const std::function<void(std::string_view text)>& notice,
                              const std::function<void()>& between = {},
                              const SeparatorPair& separators = {});

// What the plot shows after a calculation of `count` points with these captions, for
// assistive technologies: the count and the equation as the caption gives it, without the
// caption's padding blanks.
//   PlotDescription(5, built-in points' captions)
//     -> "Plot of 5 points and the best fit line Y= 2.2X - 0.3"
//   PlotDescription(1, {"Best fit line Y=   0.0X +    0.0"})
//     -> "Plot of 1 point and the best fit line Y= 0.0X + 0.0"
std::string PlotDescription(std::size_t count, const ResultCaptions& captions);

// The plot's description before the first calculation.
inline constexpr const char* kEmptyPlotDescription = "Empty plot";

}  // namespace fit
