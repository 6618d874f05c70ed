/*
 * Applies one centring rule to width and height independently.
 */
#include "ui/window_placement.h"

namespace fit {
namespace {

int Placed(int length, int start, int room) {
  // The halving truncates: 603 in 1200 leaves 597, giving start + 298.
  return length <= room ? start + (room - length) / 2 : start;
}

}  // namespace

QPoint PlacedFrameTopLeft(QSize frame, const QRect& available) {
  return {Placed(frame.width(), available.left(), available.width()),
          Placed(frame.height(), available.top(), available.height())};
}

}  // namespace fit
