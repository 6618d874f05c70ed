// The range of the window's scale (canvas/window_scale.h), which the batch mode's --scale
// shares: a quarter to 16, screens of 24 to 1536 pixels per inch. At 16 the widest layout
// length (942) is 15072 pixels, far inside QImage's and the pixel arithmetic's range.
// Apart from Qt, so that the command line checks --scale without it.
#pragma once

namespace fit {

inline constexpr double kMinScale = 0.25;
inline constexpr double kMaxScale = 16.0;

}  // namespace fit
