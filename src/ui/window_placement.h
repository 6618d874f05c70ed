// Where the window opens on its screen: along each axis, centred in the screen's available
// area where its frame fits, otherwise with the frame's edge at the area's left or top edge,
// so that the title bar and the top-left of the window are always on the screen.
//
//   PlacedFrameTopLeft({946, 604}, {0, 0, 1600, 1200})  -> (327, 298)
//   PlacedFrameTopLeft({946, 604}, {0, 0, 640, 480})    -> (0, 0)
//   PlacedFrameTopLeft({946, 604}, {0, 0, 800, 1200})   -> (0, 298)
//   PlacedFrameTopLeft({946, 604}, {100, 30, 640, 480}) -> (100, 30)
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace fit {

// The frame's top-left corner for a frame of `frame` size in the area `available`.
QPoint PlacedFrameTopLeft(QSize frame, const QRect& available);

}  // namespace fit
