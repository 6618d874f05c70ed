// A drawing surface over a QImage with the semantics of the classic GDI calls the plot
// uses: integer coordinates, no antialiasing, everything clipped to the image.
//
//   Rectangle(0, 0, 659, 271)  fills columns 0..658, rows 0..270 with the brush and frames
//                              that area with the pen (right and bottom edges excluded)
//   Ellipse(x+4, y+4, x-4, y-4) a disc covering columns x-4..x+3, rows y-4..y+3; the
//                              corners may come in either order
//   MoveTo(0, 275); LineTo(659, 10)   a line in the pen's colour and width, clipped
//
// Coordinates may be anywhere in the 32-bit range; what lies outside is clipped.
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
  // Draws into *image, which must outlive the canvas.
  explicit TCanvas(QImage* image);

  TPen Pen;
  TBrush Brush;

  void Rectangle(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
  void Ellipse(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
  void MoveTo(std::int32_t x, std::int32_t y);
  void LineTo(std::int32_t x, std::int32_t y);

  // The same pixels as Ellipse(x + r, y + r, x - r, y - r) for each centre in order,
  // drawn much faster for long lists.
  void EllipseAtEach(const TPointArray& centres, std::int32_t r);

 private:
  QImage* image_;
  std::int32_t penX_ = 0;
  std::int32_t penY_ = 0;
};

}  // namespace fit
