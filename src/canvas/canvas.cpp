#include "canvas/canvas.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>
#include <vector>

namespace fit {
namespace {

using i64 = std::int64_t;
using u64 = std::uint64_t;
using i128 = __int128;
using u128 = unsigned __int128;

// Coordinates are widened to 64 bits on entry: a 32-bit box or line is at most 2^32 pixels
// across, and a pen width adds at most 2^31, so sums and differences never overflow.

// A colour ready to be written: as a pixel value for the 32-bit formats, as a QColor for
// the rest.
struct PixelInk {
  QColor Color;
  std::uint32_t Pixel = 0;
};

class Target {
 public:
  explicit Target(QImage& image) : image_(image), width_(image.width()), height_(image.height()) {
    const QImage::Format f = image.format();
    direct_ = f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 ||
              f == QImage::Format_ARGB32_Premultiplied;
    if (direct_ && width_ > 0 && height_ > 0) {
      bits_ = image.bits();
      stride_ = image.bytesPerLine();
    }
  }

  i64 Width() const { return width_; }
  i64 Height() const { return height_; }
  bool Direct() const { return direct_; }

  PixelInk Ink(const QColor& color) const {
    PixelInk ink{color, 0};
    switch (image_.format()) {
      case QImage::Format_RGB32:
        ink.Pixel = color.rgb();  // alpha forced to 0xff
        break;
      case QImage::Format_ARGB32:
        ink.Pixel = color.rgba();
        break;
      case QImage::Format_ARGB32_Premultiplied:
        ink.Pixel = qPremultiply(color.rgba());
        break;
      default:
        break;
    }
    return ink;
  }

  // Only for Direct() targets and a row inside the image.
  std::uint32_t* Row(i64 y) { return reinterpret_cast<std::uint32_t*>(bits_ + y * stride_); }

  // Sets columns x0..x1 (inclusive) of row y, clipped to the image.
  void Span(i64 y, i64 x0, i64 x1, const PixelInk& ink) {
    if (y < 0 || y >= height_) return;
    x0 = std::max<i64>(x0, 0);
    x1 = std::min<i64>(x1, width_ - 1);
    if (x0 > x1) return;
    if (direct_) {
      std::uint32_t* row = Row(y);
      std::fill(row + x0, row + x1 + 1, ink.Pixel);
    } else {
      for (i64 x = x0; x <= x1; ++x) image_.setPixelColor(int(x), int(y), ink.Color);
    }
  }

 private:
  QImage& image_;
  i64 width_;
  i64 height_;
  bool direct_ = false;
  uchar* bits_ = nullptr;
  qsizetype stride_ = 0;
};

// ---- The ellipse's pixels ------------------------------------------------------------
//
// In a box of w x h pixels, pixel (col, row) has the centre u = 2·col + 1 - w,
// v = 2·row + 1 - h in half pixels from the box's centre; it is inside when
// u²h² + v²w² <= w²h². With w, h < 2^34 the terms reach 2^136, hence the 256-bit compare
// for large boxes; small ones (every dot of the plot) stay in 64 bits.

struct U256 {
  u128 Hi = 0;
  u128 Lo = 0;
};

// x² for x < 2^70.
U256 Square(u128 x) {
  const u128 xl = u64(x);
  const u128 xh = x >> 64;
  const u128 mid = 2 * xh * xl;  // < 2^71
  U256 r;
  r.Lo = xl * xl;
  const u128 midLo = mid << 64;
  r.Lo += midLo;
  const u128 carry = r.Lo < midLo ? 1 : 0;
  r.Hi = xh * xh + (mid >> 64) + carry;
  return r;
}

U256 Add(U256 a, U256 b) {
  U256 r;
  r.Lo = a.Lo + b.Lo;
  r.Hi = a.Hi + b.Hi + (r.Lo < a.Lo ? 1 : 0);
  return r;
}

bool LessEq(U256 a, U256 b) {
  return a.Hi < b.Hi || (a.Hi == b.Hi && a.Lo <= b.Lo);
}

bool Inside(i64 u, i64 v, i64 w, i64 h) {
  constexpr i64 kSmall = i64(1) << 15;
  if (w < kSmall && h < kSmall) {
    const u64 uh = u64(u * h), vw = u64(v * w), wh = u64(w * h);
    return uh * uh + vw * vw <= wh * wh;
  }
  const U256 lhs = Add(Square(u128(u) * u128(h)), Square(u128(v) * u128(w)));
  return LessEq(lhs, Square(u128(w) * u128(h)));
}

// The largest u with the parity of w - 1, 0 <= u <= w - 1, inside at height v (v >= 0);
// -1 when there is none. The floating estimate is corrected by the exact test.
i64 HalfExtent(i64 w, i64 h, i64 v) {
  const long double est =
      static_cast<long double>(w) *
      std::sqrt(static_cast<long double>(h - v) * static_cast<long double>(h + v)) / h;
  i64 u = std::min<i64>(w - 1, static_cast<i64>(est));
  if ((u - (w - 1)) % 2 != 0) --u;
  while (u + 2 <= w - 1 && Inside(u + 2, v, w, h)) u += 2;
  while (u >= 0 && !Inside(u, v, w, h)) u -= 2;
  return u;
}

// Pixels left out at each end of row `row` of the ellipse in a w x h box.
i64 EllipseInset(i64 w, i64 h, i64 row) {
  const i64 v = std::abs(2 * row + 1 - h);
  if (v <= 1) return 0;  // the middle row(s) reach both sides of the box
  i64 u = HalfExtent(w, h, v);
  if (u < 0) u = (w - 1) & 1;  // at least the middle pixel(s), so the row is never empty
  return (w - 1 - u) / 2;
}

// ---- Rectangles and ellipses with a pen ------------------------------------------------

// One row of a shape, columns relative to the shape's outer box: the pen covers
// OuterL..OuterR except FillL..FillR, which the brush covers (no fill when FillL > FillR).
struct ShapeRow {
  i64 OuterL = 0;
  i64 OuterR = -1;
  i64 FillL = 0;
  i64 FillR = -1;
};

// A rectangle or an ellipse in a box of w x h pixels (w, h >= 1) drawn with a pen of width
// penWidth: the outer box is the box grown by penWidth / 2 on each side; the brush fills the
// inside of the shape in the box shrunk by (penWidth - 1) / 2.
class Shape {
 public:
  Shape(bool ellipse, i64 w, i64 h, i64 penWidth)
      : ellipse_(ellipse),
        grow_(penWidth / 2),
        shrink_((penWidth - 1) / 2),
        outerW_(w + 2 * grow_),
        outerH_(h + 2 * grow_),
        innerW_(w - 2 * shrink_),
        innerH_(h - 2 * shrink_) {}

  i64 Grow() const { return grow_; }
  i64 OuterWidth() const { return outerW_; }
  i64 OuterHeight() const { return outerH_; }

  // 0 <= row < OuterHeight().
  ShapeRow Row(i64 row) const {
    ShapeRow r;
    const i64 ko = Inset(outerW_, outerH_, row);
    r.OuterL = ko;
    r.OuterR = outerW_ - 1 - ko;
    const i64 d = grow_ + shrink_;  // the inner box's offset in the outer one
    const i64 ri = row - d;
    if (innerW_ <= 0 || innerH_ <= 0 || ri <= 0 || ri >= innerH_ - 1) return r;
    // Inside pixels have all four neighbours in the shape.
    const i64 f = std::max({Inset(innerW_, innerH_, ri) + 1, Inset(innerW_, innerH_, ri - 1),
                            Inset(innerW_, innerH_, ri + 1)});
    r.FillL = std::max(d + f, r.OuterL);
    r.FillR = std::min(d + innerW_ - 1 - f, r.OuterR);
    return r;
  }

 private:
  i64 Inset(i64 w, i64 h, i64 row) const { return ellipse_ ? EllipseInset(w, h, row) : 0; }

  bool ellipse_;
  i64 grow_, shrink_, outerW_, outerH_, innerW_, innerH_;
};

void DrawRow(Target& target, i64 y, i64 x, const ShapeRow& r, const PixelInk& pen,
             const PixelInk& brush) {
  if (r.FillL > r.FillR) {
    target.Span(y, x + r.OuterL, x + r.OuterR, pen);
    return;
  }
  target.Span(y, x + r.OuterL, x + r.FillL - 1, pen);
  target.Span(y, x + r.FillL, x + r.FillR, brush);
  target.Span(y, x + r.FillR + 1, x + r.OuterR, pen);
}

// Draws the shape with its outer box at (x, y), working out only the visible rows.
void DrawShape(Target& target, const Shape& shape, i64 x, i64 y, const PixelInk& pen,
               const PixelInk& brush) {
  if (x >= target.Width() || x + shape.OuterWidth() <= 0) return;
  const i64 first = std::max<i64>(0, -y);
  const i64 last = std::min<i64>(shape.OuterHeight() - 1, target.Height() - 1 - y);
  for (i64 row = first; row <= last; ++row) DrawRow(target, y + row, x, shape.Row(row), pen, brush);
}

i64 EffectiveWidth(const TPen& pen) {
  return std::max(1, pen.Width);
}

// The box of Rectangle and Ellipse: corners in either order, right and bottom left out.
struct Box {
  i64 L, T, W, H;
};

Box Normalised(i64 x1, i64 y1, i64 x2, i64 y2) {
  return {std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1), std::abs(y2 - y1)};
}

void DrawBox(Target& target, bool ellipse, const Box& box, const TPen& pen, const TBrush& brush) {
  if (box.W == 0 || box.H == 0) return;
  const Shape shape(ellipse, box.W, box.H, EffectiveWidth(pen));
  DrawShape(target, shape, box.L - shape.Grow(), box.T - shape.Grow(), target.Ink(pen.Color),
            target.Ink(brush.Color));
}

// ---- Lines -------------------------------------------------------------------------------

i64 FloorDiv(i128 a, i64 b) {  // b > 0
  i128 q = a / b;
  if (a % b != 0 && a < 0) --q;
  return static_cast<i64>(q);
}

// Width 1: for each step t = 0..n-1 along the major axis (n = its length, the end left out)
// the minor coordinate is b0 + floor((2·t·db + n) / 2n), the nearest pixel with ties
// upwards. Only the steps inside the image are walked; the start is found exactly.
void ThinLine(Target& target, i64 x0, i64 y0, i64 x1, i64 y1, const PixelInk& ink) {
  const i64 dx = x1 - x0, dy = y1 - y0;
  if (dx == 0 && dy == 0) return;
  const bool xMajor = std::abs(dx) >= std::abs(dy);
  const i64 a0 = xMajor ? x0 : y0, b0 = xMajor ? y0 : x0;
  const i64 da = xMajor ? dx : dy, db = xMajor ? dy : dx;
  const i64 sizeA = xMajor ? target.Width() : target.Height();
  const i64 sizeB = xMajor ? target.Height() : target.Width();
  const i64 step = da > 0 ? 1 : -1;
  const i64 n = std::abs(da);
  i64 tFirst = 0, tLast = n - 1;
  if (step > 0) {
    tFirst = std::max<i64>(tFirst, -a0);
    tLast = std::min<i64>(tLast, sizeA - 1 - a0);
  } else {
    tFirst = std::max<i64>(tFirst, a0 - (sizeA - 1));
    tLast = std::min<i64>(tLast, a0);
  }
  if (tFirst > tLast) return;
  const i64 twoN = 2 * n;
  const i128 num = i128(2) * tFirst * db + n;
  const i64 q = FloorDiv(num, twoN);
  i64 rem = static_cast<i64>(num - i128(q) * twoN);  // 0 <= rem < 2n
  i64 b = b0 + q;
  for (i64 t = tFirst; t <= tLast; ++t) {
    if (b >= 0 && b < sizeB) {
      const i64 a = a0 + step * t;
      if (xMajor) {
        target.Span(b, a, a, ink);
      } else {
        target.Span(a, b, b, ink);
      }
    }
    rem += 2 * db;  // |db| <= n, so at most one correction
    if (rem >= twoN) {
      ++b;
      rem -= twoN;
    } else if (rem < 0) {
      --b;
      rem += twoN;
    }
  }
}

// Width n > 1: the pixels whose centres lie within n/2 of the segment. Each row meets this
// convex region in one interval: the union of what the two end discs and the band between
// the ends' perpendiculars give. Long double keeps 64 bits, enough for 33-bit coordinates.
void ThickLine(Target& target, i64 x0, i64 y0, i64 x1, i64 y1, i64 width, const PixelInk& ink) {
  using ld = long double;
  if (x0 == x1 && y0 == y1) return;
  const ld shift = width % 2 == 0 ? 0.5L : 0.0L;
  const ld ax = ld(x0) - shift, ay = ld(y0) - shift, bx = ld(x1) - shift, by = ld(y1) - shift;
  const ld rho = ld(width) / 2;
  const ld dx = ld(x1 - x0), dy = ld(y1 - y0);
  const ld len2 = dx * dx + dy * dy;
  const ld rhoLen = rho * std::sqrt(len2);
  const ld top = std::max<ld>(0, std::floor(std::min(ay, by) - rho));
  const ld bottom = std::min<ld>(ld(target.Height() - 1), std::ceil(std::max(ay, by) + rho));
  if (top > bottom) return;
  constexpr ld kInf = std::numeric_limits<ld>::infinity();
  for (i64 j = i64(top); j <= i64(bottom); ++j) {
    ld lo = kInf, hi = -kInf;
    for (const auto& [ex, ey] : {std::pair{ax, ay}, std::pair{bx, by}}) {
      const ld off = ld(j) - ey, rest = rho * rho - off * off;
      if (rest < 0) continue;
      const ld s = std::sqrt(rest);
      lo = std::min(lo, ex - s);
      hi = std::max(hi, ex + s);
    }
    // The band, in i' = i - ax with j' = j - ay: 0 <= i'·dx + j'·dy <= len2 and
    // |i'·dy - j'·dx| <= rho·len.
    ld bandLo = -kInf, bandHi = kInf;
    bool band = true;
    const auto within = [&](ld a, ld c0, ld c1) {  // c0 <= a·i' <= c1
      if (a == 0) {
        band = band && c0 <= 0 && 0 <= c1;
      } else if (a > 0) {
        bandLo = std::max(bandLo, c0 / a);
        bandHi = std::min(bandHi, c1 / a);
      } else {
        bandLo = std::max(bandLo, c1 / a);
        bandHi = std::min(bandHi, c0 / a);
      }
    };
    const ld jj = ld(j) - ay;
    within(dx, -jj * dy, len2 - jj * dy);
    within(dy, jj * dx - rhoLen, jj * dx + rhoLen);
    if (band && bandLo <= bandHi) {
      lo = std::min(lo, ax + bandLo);
      hi = std::max(hi, ax + bandHi);
    }
    if (lo > hi) continue;
    lo = std::max<ld>(lo, -1);
    hi = std::min<ld>(hi, ld(target.Width()));
    target.Span(j, i64(std::ceil(lo)), i64(std::floor(hi)), ink);
  }
}

}  // namespace

TCanvas::TCanvas(QImage* image) : image_(image) {}

void TCanvas::Rectangle(std::int32_t left, std::int32_t top, std::int32_t right,
                        std::int32_t bottom) {
  Target target(*image_);
  DrawBox(target, false, Normalised(left, top, right, bottom), Pen, Brush);
}

void TCanvas::Ellipse(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  Target target(*image_);
  DrawBox(target, true, Normalised(x1, y1, x2, y2), Pen, Brush);
}

void TCanvas::MoveTo(std::int32_t x, std::int32_t y) {
  penX_ = x;
  penY_ = y;
}

void TCanvas::LineTo(std::int32_t x, std::int32_t y) {
  Target target(*image_);
  const PixelInk ink = target.Ink(Pen.Color);
  const i64 width = EffectiveWidth(Pen);
  if (width == 1) {
    ThinLine(target, penX_, penY_, x, y, ink);
  } else {
    ThickLine(target, penX_, penY_, x, y, width, ink);
  }
  penX_ = x;
  penY_ = y;
}

void TCanvas::EllipseAtEach(const TPointArray& centres, std::int32_t r) {
  const i64 a = std::abs(i64(r));
  if (a == 0 || centres.empty()) return;
  Target target(*image_);
  const Shape shape(true, 2 * a, 2 * a, EffectiveWidth(Pen));
  const PixelInk pen = target.Ink(Pen.Color), brush = target.Ink(Brush.Color);
  const i64 reach = a + shape.Grow();  // from the centre to the outer box's left and top
  const i64 w = shape.OuterWidth(), h = shape.OuterHeight();

  // A shape too tall to keep is worked out afresh per centre, visible rows only.
  constexpr i64 kMaxStampRows = i64(1) << 16;
  if (h > kMaxStampRows) {
    for (const TPoint& c : centres) DrawShape(target, shape, c.X - reach, c.Y - reach, pen, brush);
    return;
  }

  struct Segment {
    i64 Row, L, R;
    const PixelInk* Ink;
  };
  std::vector<Segment> stamp;
  const bool merge = target.Direct() && pen.Pixel == brush.Pixel;
  for (i64 row = 0; row < h; ++row) {
    const ShapeRow rr = shape.Row(row);
    if (rr.FillL > rr.FillR || merge) {
      stamp.push_back({row, rr.OuterL, rr.OuterR, &pen});
      continue;
    }
    if (rr.OuterL < rr.FillL) stamp.push_back({row, rr.OuterL, rr.FillL - 1, &pen});
    stamp.push_back({row, rr.FillL, rr.FillR, &brush});
    if (rr.FillR < rr.OuterR) stamp.push_back({row, rr.FillR + 1, rr.OuterR, &pen});
  }

  const i64 width = target.Width(), height = target.Height();
  const auto clipped = [&](i64 x, i64 y) {
    for (const Segment& s : stamp) target.Span(y + s.Row, x + s.L, x + s.R, *s.Ink);
  };

  // A small stamp on a 32-bit image is also kept as w x h pixels with a mask, written
  // row by row without branches wherever the dot lies wholly inside; the plot's dots are
  // 8 pixels wide, a width the compiler gets as a constant.
  constexpr i64 kMaxMaskedPixels = 64 * 64;
  if (!target.Direct() || w * h > kMaxMaskedPixels) {
    for (const TPoint& c : centres) {
      const i64 x = c.X - reach, y = c.Y - reach;
      if (x >= width || y >= height || x + w <= 0 || y + h <= 0) continue;
      clipped(x, y);
    }
    return;
  }
  std::vector<std::uint32_t> pixels(w * h, 0), mask(w * h, 0);
  for (const Segment& s : stamp) {
    for (i64 i = s.L; i <= s.R; ++i) {
      pixels[s.Row * w + i] = s.Ink->Pixel;
      mask[s.Row * w + i] = ~std::uint32_t(0);
    }
  }
  const std::uint32_t* const pixelsAt = pixels.data();
  const std::uint32_t* const maskAt = mask.data();
  const auto run = [&](auto fixedWidth) {
    constexpr i64 kFixed = decltype(fixedWidth)::value;
    const i64 n = kFixed > 0 ? kFixed : w;
    for (const TPoint& c : centres) {
      const i64 x = c.X - reach, y = c.Y - reach;
      if (x >= 0 && y >= 0 && x + w <= width && y + h <= height) {
        for (i64 row = 0; row < h; ++row) {
          std::uint32_t* __restrict d = target.Row(y + row) + x;
          const std::uint32_t* __restrict p = pixelsAt + row * n;
          const std::uint32_t* __restrict m = maskAt + row * n;
          for (i64 i = 0; i < n; ++i) d[i] = (d[i] & ~m[i]) | p[i];
        }
      } else if (x < width && y < height && x + w > 0 && y + h > 0) {
        clipped(x, y);
      }
    }
  };
  if (w == 8) {
    run(std::integral_constant<i64, 8>{});
  } else {
    run(std::integral_constant<i64, 0>{});
  }
}

}  // namespace fit
