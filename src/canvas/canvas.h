// A drawing surface over a QImage with the semantics of the classic GDI calls the plot
// uses: integer coordinates, no antialiasing, colours written as they are (no blending),
// everything clipped to the image. Worked examples, with the default black pen of width 1:
//
//   Rectangle(0, 0, 659, 271)   fills columns 0..658, rows 0..270 with the brush and draws
//                               its outermost ring of pixels with the pen (the right and
//                               bottom edges are left out); Rectangle(659, 271, 0, 0) is the same
//   Ellipse(x+4, y+4, x-4, y-4) a disc covering columns x-4..x+3 and rows y-4..y+3, its rows
//                               4, 6, 8, 8, 8, 8, 6, 4 pixels wide; the corners may come in
//                               either order
//   MoveTo(0, 0); LineTo(3, 1)  sets (0,0), (1,0), (2,1) but not the end (3,1); the pen
//                               position is then (3,1)
//   MoveTo(-2000000000, 5); LineTo(2000000000, 7)
//                               sets row 6 of every column, quickly
//
// Coordinates may be anywhere in the 32-bit range; only the visible part costs time.
//
// Shapes. The ellipse inside the box of w x h pixels (columns l..l+w-1, rows t..t+h-1)
// holds the pixel whose centre (u, v), measured in half pixels from the box's centre, has
// u²h² + v²w² <= w²h²; the middle row (two rows when h is even) always spans the full
// width, and every row at least the middle one or two pixels, so the shape touches all four
// sides of its box. It is symmetric left-right and top-bottom; a circle also diagonally.
// An empty box (l == r or t == b) draws nothing, as does a line to the pen's own position.
//
// Pens. The pen's outline of a rectangle or an ellipse is the shape's boundary: its pixels
// with a left, right, upper or lower neighbour outside the shape; the brush fills the rest.
// A pen of width n > 1 is centred on that outline: the shape grows by n/2 pixels on each
// side (integer division) and the brush fills only the inside of the box shrunk by
// (n-1)/2 (its shape less that shape's outline), so the outline is n pixels thick, the extra
// pixel of an even width outside.
// A line of width 1 is a Bresenham line without its end point: per step along the longer
// axis the nearest pixel, a tie rounding towards larger coordinates, so a line and its
// reverse set the same pixels apart from their ends. A line of width n > 1 sets the pixels
// whose centres lie within n/2 of the segment (round caps, like the default wide pen);
// for an even width the segment moves half a pixel up and left (a level line: n rows).
// A width below 1 draws as 1.
#pragma once

#include <QColor>
#include <QImage>
#include <cstdint>

#include "core/points.h"

namespace fit {

struct TPen {
  QColor Color = Qt::black;
  int Width = 1;
};

struct TBrush {
  QColor Color = Qt::white;
};

class TCanvas {
 public:
  // Draws into *image, which must outlive the canvas; any format setPixelColor can write.
  // Format_RGB32, Format_ARGB32 and Format_ARGB32_Premultiplied are written directly (fast).
  explicit TCanvas(QImage* image);

  TPen Pen;
  TBrush Brush;

  void Rectangle(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
  void Ellipse(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
  void MoveTo(std::int32_t x, std::int32_t y);
  void LineTo(std::int32_t x, std::int32_t y);

  // The same pixels as Ellipse(x + r, y + r, x - r, y - r) for each centre in order, drawn
  // much faster for long lists: the shape is worked out once and stamped. The corners are
  // formed without 32-bit wrapping, so a centre within r of the 32-bit limits is simply a
  // dot far outside the image.
  void EllipseAtEach(const TPointArray& centres, std::int32_t r);

 private:
  QImage* image_;
  std::int32_t penX_ = 0;
  std::int32_t penY_ = 0;
};

}  // namespace fit
