// Where the window opens on its screen: along each axis, centred in the screen's available
// area where its frame fits, otherwise with the frame's edge at the area's left or top edge,
// so that the title bar and the top-left of the window are always on the screen.
//
//   PlacedFrameTopLeft({946, 604}, {0, 0, 1600, 1200})  -> (327, 298)
//   PlacedFrameTopLeft({946, 604}, {0, 0, 640, 480})    -> (0, 0)
//   PlacedFrameTopLeft({946, 604}, {0, 0, 800, 1200})   -> (0, 298)
//   PlacedFrameTopLeft({946, 604}, {100, 30, 640, 480}) -> (100, 30)
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace fit {

// The frame's top-left corner for a frame of `frame` size in the area `available`.
QPoint PlacedFrameTopLeft(QSize frame, const QRect& available);

// The margins of the frame a window manager will draw around `window` (a top-level widget,
// created and not yet shown), in logical pixels, where it can tell them before the window
// is shown: on X11 a window manager that offers _NET_REQUEST_FRAME_EXTENTS (EWMH) is asked,
// and its _NET_FRAME_EXTENTS awaited for at most `timeoutMs`. Otherwise what Qt knows,
// which is nothing before the window is shown: empty margins without a window manager,
// offscreen and on Wayland (where the compositor places windows).
//   openbox's default theme: {left 1, top 20, right 1, bottom 5}, whatever the scale
//   (QT_SCALE_FACTOR=2: {0.5, 10, 0.5, 2.5} rounded to {1, 10, 1, 3})
QMargins FrameMarginsBeforeShow(QWidget* window, int timeoutMs = 250);

}  // namespace fit
