#include "canvas/canvas.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace fit {
namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

const QColor kRed(255, 0, 0), kBlue(0, 0, 255), kBlack(0, 0, 0), kWhite(255, 255, 255);
const QColor kGrey(128, 128, 128);

QImage Blank(int w, int h, QImage::Format format = QImage::Format_RGB32) {
  QImage image(w, h, format);
  image.fill(kGrey);
  return image;
}

char Letter(QColor c) {
  if (c == kRed) return 'r';
  if (c == kBlue) return 'b';
  if (c == kBlack) return '#';
  if (c == kWhite) return 'w';
  if (c == kGrey) return '.';
  return '?';
}

// The pixels of columns x..x+w-1, rows y..y+h-1 as one letter each, a row per string.
std::vector<std::string> Picture(const QImage& image, int x, int y, int w, int h) {
  std::vector<std::string> rows;
  for (int j = y; j < y + h; ++j) {
    std::string row;
    for (int i = x; i < x + w; ++i) row += Letter(image.pixelColor(i, j));
    rows.push_back(row);
  }
  return rows;
}

std::vector<std::string> Picture(const QImage& image) {
  return Picture(image, 0, 0, image.width(), image.height());
}

std::vector<std::string> Uniform(int w, int h, char c) {
  return std::vector<std::string>(h, std::string(w, c));
}

// ---- The worked examples of the header ---------------------------------------------------

TEST(CanvasExamples, HeaderExamples) {
  {  // the plot's frame: white field, black one-pixel ring, either corner order
    for (bool swapped : {false, true}) {
      QImage image = Blank(659, 271);
      TCanvas canvas(&image);
      if (swapped) {
        canvas.Rectangle(659, 271, 0, 0);
      } else {
        canvas.Rectangle(0, 0, 659, 271);
      }
      for (int y = 0; y < 271; ++y) {
        for (int x = 0; x < 659; ++x) {
          const bool ring = x == 0 || y == 0 || x == 658 || y == 270;
          ASSERT_EQ(image.pixelColor(x, y), ring ? kBlack : kWhite) << x << "," << y;
        }
      }
    }
  }
  {  // the plot's dot around (65, 242)
    QImage image = Blank(659, 271);
    TCanvas canvas(&image);
    canvas.Brush.Color = kBlack;
    canvas.Ellipse(65 + 4, 242 + 4, 65 - 4, 242 - 4);
    const std::vector<std::string> disc = {"...####...", "..######..", ".########.",
                                           ".########.", ".########.", ".########.",
                                           "..######..", "...####...", ".........."};
    EXPECT_EQ(Picture(image, 60, 238, 10, 9), disc);  // columns 60..69, rows 238..246
  }
  {  // a short line leaves out its end; the pen position moves to it
    QImage image = Blank(5, 3);
    TCanvas canvas(&image);
    canvas.MoveTo(0, 0);
    canvas.LineTo(3, 1);
    EXPECT_EQ(Picture(image), (std::vector<std::string>{"##...", "..#..", "....."}));
    canvas.LineTo(3, 2);  // continues from (3, 1)
    EXPECT_EQ(Picture(image), (std::vector<std::string>{"##...", "..##.", "....."}));
  }
  {  // a line across the whole 32-bit range, only its visible part drawn
    QImage image = Blank(659, 271);
    TCanvas canvas(&image);
    canvas.MoveTo(-2000000000, 5);
    canvas.LineTo(2000000000, 7);
    std::vector<std::string> expected = Uniform(659, 271, '.');
    expected[6] = std::string(659, '#');  // the exact line's row at column 0 is 6.0
    EXPECT_EQ(Picture(image), expected);
  }
}

// ---- Ellipses ---------------------------------------------------------------------------

TEST(CanvasEllipse, DotOutlineAndFill) {
  // The 8x8 dot with the pen and brush told apart: a one-pixel 8-connected outline.
  QImage image = Blank(10, 10);
  TCanvas canvas(&image);
  canvas.Pen.Color = kRed;
  canvas.Brush.Color = kBlue;
  canvas.Ellipse(5, 5, -3, -3);  // centre (1, 1): columns and rows -3..4, clipped at 0
  canvas.Ellipse(9, 9, 1, 1);    // columns and rows 1..8, drawn over the first
  const std::vector<std::string> expected = {
      "bbbbr.....",  // the first dot's middle rows, its left outline clipped
      "bbbrrrr...",  // the second dot's top row over the first dot
      "bbrbbbbr..",  //
      "brbbbbbbr.",  //
      "rrbbbbbbr.",  // the first dot's bottom row, then the second's outline
      ".rbbbbbbr.",  //
      ".rbbbbbbr.",  //
      "..rbbbbr..",  //
      "...rrrr...",  //
      ".........."};
  EXPECT_EQ(Picture(image), expected);
}

TEST(CanvasEllipse, ShapeTable) {
  // For each box: the shape fills exactly its box's extent, is mirror-symmetric, each row
  // one run, every corner order gives the same pixels, and a circle is symmetric about its
  // diagonal. Thin and flat boxes are where a plain centre test leaves rows or columns empty.
  struct Case {
    int W, H;
  };
  const Case cases[] = {{1, 1},  {2, 2}, {3, 3}, {8, 8},  {9, 9},  {16, 16}, {31, 31}, {2, 10},
                        {10, 2}, {1, 7}, {7, 1}, {3, 17}, {40, 3}, {7, 5},   {24, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.W << "x" << c.H);
    const int x = 3, y = 2;
    const int corners[4][4] = {{x, y, x + c.W, y + c.H},
                               {x + c.W, y + c.H, x, y},
                               {x + c.W, y, x, y + c.H},
                               {x, y + c.H, x + c.W, y}};
    std::vector<std::vector<std::string>> pictures;
    for (const auto& k : corners) {
      QImage image = Blank(50, 36);
      TCanvas canvas(&image);
      canvas.Pen.Color = kBlack;
      canvas.Brush.Color = kBlack;
      canvas.Ellipse(k[0], k[1], k[2], k[3]);
      pictures.push_back(Picture(image));
    }
    for (int i = 1; i < 4; ++i) EXPECT_EQ(pictures[i], pictures[0]) << "corner order " << i;
    const std::vector<std::string>& p = pictures[0];
    // nothing outside the box; the box's sides all touched
    for (int j = 0; j < 36; ++j) {
      for (int i = 0; i < 50; ++i) {
        const bool inBox = i >= x && i < x + c.W && j >= y && j < y + c.H;
        if (!inBox) {
          ASSERT_EQ(p[j][i], '.') << i << "," << j;
        }
      }
    }
    std::string rowMask, colMask;
    for (int j = y; j < y + c.H; ++j)
      rowMask += p[j].substr(x, c.W) == std::string(c.W, '.') ? '0' : '1';
    for (int i = x; i < x + c.W; ++i) {
      bool any = false;
      for (int j = y; j < y + c.H; ++j) any = any || p[j][i] == '#';
      colMask += any ? '1' : '0';
    }
    EXPECT_EQ(rowMask, std::string(c.H, '1'));
    EXPECT_EQ(colMask, std::string(c.W, '1'));
    for (int j = 0; j < c.H; ++j) {
      const std::string row = p[y + j].substr(x, c.W);
      EXPECT_EQ(row, std::string(row.rbegin(), row.rend())) << "left-right, row " << j;
      EXPECT_EQ(row, p[y + c.H - 1 - j].substr(x, c.W)) << "top-bottom, row " << j;
      const auto first = row.find('#'), last = row.rfind('#');
      EXPECT_EQ(row.substr(first, last - first + 1), std::string(last - first + 1, '#'));
      for (int i = 0; i < c.W && c.W == c.H; ++i) {
        EXPECT_EQ(row[i], p[y + i][x + j]) << "diagonal";
      }
    }
    // With the pen and brush told apart, the pen has exactly the shape's pixels that have a
    // left, right, upper or lower neighbour outside it.
    QImage twoColours = Blank(50, 36);
    TCanvas canvas(&twoColours);
    canvas.Pen.Color = kRed;
    canvas.Brush.Color = kBlue;
    canvas.Ellipse(x, y, x + c.W, y + c.H);
    const std::vector<std::string> q = Picture(twoColours);
    for (int j = 1; j < 35; ++j) {
      for (int i = 1; i < 49; ++i) {
        if (p[j][i] != '#') continue;
        const bool edge =
            p[j][i - 1] != '#' || p[j][i + 1] != '#' || p[j - 1][i] != '#' || p[j + 1][i] != '#';
        ASSERT_EQ(q[j][i], edge ? 'r' : 'b') << i << "," << j;
      }
    }
  }
}

TEST(CanvasEllipse, HugeBoxesDrawTheirVisiblePart) {
  // A box 2^32 - 1 pixels wide and 10 high: far from its left and right ends the rows are
  // full, so the visible part is the top and bottom outline rows and the fill between.
  QImage image = Blank(40, 30);
  TCanvas canvas(&image);
  canvas.Pen.Color = kRed;
  canvas.Brush.Color = kBlue;
  canvas.Ellipse(kMin, 10, kMax, 20);
  std::vector<std::string> expected = Uniform(40, 30, '.');
  for (int j = 10; j < 20; ++j) expected[j] = std::string(40, j == 10 || j == 19 ? 'r' : 'b');
  EXPECT_EQ(Picture(image), expected);

  QImage tall = Blank(40, 30);
  TCanvas tallCanvas(&tall);
  tallCanvas.Pen.Color = kRed;
  tallCanvas.Brush.Color = kBlue;
  tallCanvas.Ellipse(30, kMax, 20, kMin);
  expected = Uniform(40, 30, '.');
  for (auto& row : expected) row.replace(20, 10, "rbbbbbbbbr");
  EXPECT_EQ(Picture(tall), expected);

  // The image deep inside the largest ellipse: all brush. Far outside it: nothing.
  QImage inside = Blank(40, 30);
  TCanvas insideCanvas(&inside);
  insideCanvas.Brush.Color = kBlue;
  insideCanvas.Ellipse(kMin, kMin, kMax, kMax);
  EXPECT_EQ(Picture(inside), Uniform(40, 30, 'b'));
  insideCanvas.Ellipse(kMax, kMax, kMax - 100, kMax - 100);
  insideCanvas.Ellipse(kMin, kMin, kMin + 2000000000, kMin + 2000000000);  // ends left of 0
  EXPECT_EQ(Picture(inside), Uniform(40, 30, 'b'));
}

TEST(CanvasEllipse, WidePenIsCentredOnTheOutline) {
  // Width 3 on the 8x8 box (columns/rows 4..11): the shape of the 10x10 box 3..12 in red
  // (rows 4, 8, 8, 10, 10, 10, 10, 8, 8, 4 wide), the inside of the 6x6 box 5..10 in blue
  // (that shape's rows 4, 6, 6, 6, 6, 4 less its outline: a 4x4 square); three pixels thick.
  QImage image = Blank(16, 16);
  TCanvas canvas(&image);
  canvas.Pen.Color = kRed;
  canvas.Pen.Width = 3;
  canvas.Brush.Color = kBlue;
  canvas.Ellipse(4, 4, 12, 12);
  const std::vector<std::string> expected = {"................",  //
                                             "................",  //
                                             "................",  //
                                             "......rrrr......",  //
                                             "....rrrrrrrr....",  //
                                             "....rrrrrrrr....",  //
                                             "...rrrbbbbrrr...",  //
                                             "...rrrbbbbrrr...",  //
                                             "...rrrbbbbrrr...",  //
                                             "...rrrbbbbrrr...",  //
                                             "....rrrrrrrr....",  //
                                             "....rrrrrrrr....",  //
                                             "......rrrr......",  //
                                             "................",  //
                                             "................",  //
                                             "................"};
  EXPECT_EQ(Picture(image), expected);
}

// ---- Rectangles -------------------------------------------------------------------------

TEST(CanvasRectangle, FrameAndFillTable) {
  // Pen width 1: every pixel of the normalised area is the pen's on its outermost ring and
  // the brush's inside; nothing outside the area changes.
  struct Case {
    std::int32_t L, T, R, B;
    const char* Note;
  };
  const Case cases[] = {
      {2, 3, 10, 8, "plain"},
      {10, 8, 2, 3, "both corners swapped"},
      {10, 3, 2, 8, "left and right swapped"},
      {5, 5, 6, 6, "1x1: a single pen pixel"},
      {5, 5, 7, 7, "2x2: no inside"},
      {5, 5, 8, 8, "3x3: one brush pixel"},
      {5, 5, 5, 9, "zero width: nothing"},
      {4, 9, 12, 9, "zero height: nothing"},
      {-5, -5, 10, 10, "left and top ring outside"},
      {30, 20, 45, 35, "right and bottom ring outside"},
      {kMin, kMin, kMax, kMax, "whole 32-bit range: all brush"},
      {kMin, 7, kMax, kMin, "huge, bottom ring visible at row 6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Note);
    QImage image = Blank(40, 30);
    TCanvas canvas(&image);
    canvas.Pen.Color = kRed;
    canvas.Brush.Color = kBlue;
    canvas.Rectangle(c.L, c.T, c.R, c.B);
    const std::int64_t l = std::min(c.L, c.R), r = std::max(c.L, c.R);
    const std::int64_t t = std::min(c.T, c.B), b = std::max(c.T, c.B);
    for (std::int64_t y = 0; y < 30; ++y) {
      for (std::int64_t x = 0; x < 40; ++x) {
        const bool in = x >= l && x < r && y >= t && y < b;
        const bool ring = x == l || x == r - 1 || y == t || y == b - 1;
        const QColor want = !in ? kGrey : ring ? kRed : kBlue;
        ASSERT_EQ(image.pixelColor(int(x), int(y)), want) << x << "," << y;
      }
    }
  }
}

TEST(CanvasRectangle, WidePens) {
  // Width 3 on columns 5..11, rows 5..10: the ring from one pixel outside to one inside.
  // Width 2: one pixel outside and the edge pixel itself.
  struct Case {
    int Width;
    std::vector<std::string> Expected;
  };
  const Case cases[] = {
      {3,
       {"..............", "..............", "..............", "..............", "....rrrrrrrrr.",
        "....rrrrrrrrr.", "....rrrrrrrrr.", "....rrrbbbrrr.", "....rrrbbbrrr.", "....rrrrrrrrr.",
        "....rrrrrrrrr.", "....rrrrrrrrr.", ".............."}},
      {2,
       {"..............", "..............", "..............", "..............", "....rrrrrrrrr.",
        "....rrrrrrrrr.", "....rrbbbbbrr.", "....rrbbbbbrr.", "....rrbbbbbrr.", "....rrbbbbbrr.",
        "....rrrrrrrrr.", "....rrrrrrrrr.", ".............."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Width);
    QImage image = Blank(14, 13);
    TCanvas canvas(&image);
    canvas.Pen.Color = kRed;
    canvas.Pen.Width = c.Width;
    canvas.Brush.Color = kBlue;
    canvas.Rectangle(12, 11, 5, 5);
    EXPECT_EQ(Picture(image), c.Expected);
  }
  // After a failed line step the plot's frame comes with the red pen of width 3: the two
  // outermost rings of the picture are red, the rest white.
  QImage plot = Blank(659, 271);
  TCanvas canvas(&plot);
  canvas.Pen.Color = kRed;
  canvas.Pen.Width = 3;
  canvas.Brush.Color = kWhite;
  canvas.Rectangle(0, 0, 659, 271);
  for (int y = 0; y < 271; ++y) {
    for (int x = 0; x < 659; ++x) {
      const bool ring = x <= 1 || y <= 1 || x >= 657 || y >= 269;
      ASSERT_EQ(plot.pixelColor(x, y), ring ? kRed : kWhite) << x << "," << y;
    }
  }
}

// ---- Lines ------------------------------------------------------------------------------

std::vector<std::string> Line(int w, int h, std::vector<std::int32_t> xy, int penWidth = 1) {
  QImage image = Blank(w, h);
  TCanvas canvas(&image);
  canvas.Pen.Width = penWidth;
  canvas.MoveTo(xy[0], xy[1]);
  for (std::size_t i = 2; i + 1 < xy.size(); i += 2) canvas.LineTo(xy[i], xy[i + 1]);
  return Picture(image);
}

TEST(CanvasLine, ThinLineTable) {
  struct Case {
    std::vector<std::int32_t> Path;
    std::vector<std::string> Expected;
  };
  const Case cases[] = {
      {{0, 0, 4, 0}, {"####.", ".....", "....."}},        // end (4,0) left out
      {{4, 2, 0, 2}, {".....", ".....", ".####"}},        // leftwards, end (0,2) out
      {{1, 0, 1, 3}, {".#...", ".#...", ".#..."}},        // downwards to below the image
      {{0, 0, 3, 3}, {"#....", ".#...", "..#.."}},        // diagonal
      {{3, 1, 0, 0}, {".#...", "..##.", "....."}},        // the header's line reversed
      {{0, 0, 2, 1}, {"#....", ".#...", "....."}},        // tie at x=1 (y=0.5): down
      {{0, 0, 1, 5}, {"#....", "#....", "#...."}},        // steep, first three rows
      {{2, 2, 2, 2}, {".....", ".....", "....."}},        // to its own position: nothing
      {{0, 2, 2, 0, 4, 2}, {"..#..", ".#.#.", "#...."}},  // two segments, last end out
      {{-3, 1, 8, 1}, {".....", "#####", "....."}},       // both ends outside
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.Path[0] << "," << c.Path[1] << " -> " << c.Path[2] << "," << c.Path[3]);
    EXPECT_EQ(Line(5, 3, c.Path), c.Expected);
  }
}

TEST(CanvasLine, ClippingKeepsTheUnclippedPixels) {
  // A line starting far outside the image sets the same pixels as the same line drawn
  // whole on a larger image: the clipped start carries the exact rounding phase.
  struct Case {
    std::int32_t X0, Y0, X1, Y1;
  };
  const Case cases[] = {{-100, -50, 100, 50},  {137, -91, -60, 40}, {-7, -200, 30, 210},
                        {45, 250, -3, -180},   {-150, 13, 190, 14}, {-190, 219, 201, -199},
                        {-200, -200, 200, 200}};
  const int off = 200;  // the large image's (off, off) is the small one's origin
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.X0 << "," << c.Y0 << " -> " << c.X1 << "," << c.Y1);
    QImage whole = Blank(500, 500);  // holds every line whole
    TCanvas wc(&whole);
    wc.MoveTo(c.X0 + off, c.Y0 + off);
    wc.LineTo(c.X1 + off, c.Y1 + off);
    EXPECT_EQ(Line(40, 30, {c.X0, c.Y0, c.X1, c.Y1}), Picture(whole, off, off, 40, 30));
  }
  // The 32-bit extremes: the exact diagonal; a near-vertical line through column 4.
  std::vector<std::string> diagonal = Uniform(40, 30, '.');
  for (int i = 0; i < 30; ++i) diagonal[i][i] = '#';
  EXPECT_EQ(Line(40, 30, {kMin, kMin, kMax, kMax}), diagonal);
  EXPECT_EQ(Line(40, 30, {kMax, kMax, kMin, kMin}), diagonal);
  std::vector<std::string> vertical = Uniform(40, 30, '.');
  for (auto& row : vertical) row[4] = '#';
  EXPECT_EQ(Line(40, 30, {3, -2000000000, 5, 2000000000}), vertical);
  EXPECT_EQ(Line(40, 30, {kMin, kMax, kMin, kMin}), Uniform(40, 30, '.'));  // far left
}

TEST(CanvasLine, ReverseSetsTheSamePixelsApartFromTheEnds) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> coord(-10, 50);
  for (int k = 0; k < 300; ++k) {
    const int x0 = coord(rng), y0 = coord(rng), x1 = coord(rng), y1 = coord(rng);
    SCOPED_TRACE(testing::Message() << x0 << "," << y0 << " -> " << x1 << "," << y1);
    // forward plus its end point against reverse plus its end point (the forward start)
    QImage a = Blank(40, 40), b = Blank(40, 40);
    TCanvas ca(&a), cb(&b);
    ca.MoveTo(x0, y0);
    ca.LineTo(x1, y1);
    ca.Rectangle(x1, y1, x1 + 1, y1 + 1);
    cb.MoveTo(x1, y1);
    cb.LineTo(x0, y0);
    cb.Rectangle(x0, y0, x0 + 1, y0 + 1);
    ASSERT_EQ(Picture(a), Picture(b));
  }
}

TEST(CanvasLine, ThickLines) {
  // Width 3: every pixel centre within 1.5 of the segment, so one pixel beyond each end.
  std::vector<std::string> three = Uniform(20, 14, '.');
  for (int j = 9; j <= 11; ++j) three[j].replace(4, 13, std::string(13, '#'));
  EXPECT_EQ(Line(20, 14, {5, 10, 15, 10}, 3), three);
  EXPECT_EQ(Line(20, 14, {15, 10, 5, 10}, 3), three);
  // Width 2: half a pixel up and left, two rows.
  std::vector<std::string> two = Uniform(20, 14, '.');
  for (int j = 9; j <= 10; ++j) two[j].replace(4, 12, std::string(12, '#'));
  EXPECT_EQ(Line(20, 14, {5, 10, 15, 10}, 2), two);
  // Width 3 diagonal: round ends; a symmetric band of three to four pixels per row.
  EXPECT_EQ(
      Line(9, 9, {2, 2, 6, 6}, 3),
      (std::vector<std::string>{".........", ".###.....", ".####....", ".#####...", "..#####..",
                                "...#####.", "....####.", ".....###.", "........."}));
  // Across the 32-bit range: the visible part only, three rows.
  std::vector<std::string> wide = Uniform(40, 30, '.');
  for (int j = 14; j <= 16; ++j) wide[j] = std::string(40, '#');
  EXPECT_EQ(Line(40, 30, {kMin, 15, kMax, 15}, 3), wide);
  EXPECT_EQ(Line(40, 30, {kMin, kMin, kMax, kMin}, 3), Uniform(40, 30, '.'));
  // The plot's red line, from (0,275) below the picture to (659,10) right of it.
  QImage plot = Blank(659, 271);
  TCanvas canvas(&plot);
  canvas.Pen.Color = kRed;
  canvas.Pen.Width = 3;
  canvas.MoveTo(0, 275);
  canvas.LineTo(659, 10);
  for (int x = 20; x < 659; x += 37) {
    const int y = int(275 - 265.0 * x / 659 + 0.5);
    EXPECT_EQ(plot.pixelColor(x, y), kRed) << x;
    EXPECT_EQ(plot.pixelColor(x, y - 3), kGrey) << x;
    EXPECT_EQ(plot.pixelColor(x, y + 3), kGrey) << x;
  }
}

// ---- Extreme pens and images --------------------------------------------------------------

TEST(CanvasPen, ExtremeWidthsAndEmptyImage) {
  // A width below 1 draws as 1; the widest pen covers the whole picture with every
  // operation, quickly; a null image takes every call and stays null.
  const auto draw = [](QImage& image, int penWidth) {
    TCanvas canvas(&image);
    canvas.Pen.Color = kRed;
    canvas.Pen.Width = penWidth;
    canvas.Brush.Color = kBlue;
    canvas.Rectangle(2, 2, 9, 7);
    canvas.Ellipse(20, 3, 28, 11);
    canvas.MoveTo(1, 12);
    canvas.LineTo(38, 25);
    canvas.EllipseAtEach({{30, 20}, {33, 22}}, 3);
    return Picture(image);
  };
  for (int width : {0, -5, kMin}) {
    QImage one = Blank(40, 30), other = Blank(40, 30);
    EXPECT_EQ(draw(other, width), draw(one, 1)) << width;
  }
  QImage widest = Blank(40, 30);
  TCanvas canvas(&widest);
  canvas.Pen.Color = kRed;
  canvas.Pen.Width = kMax;
  canvas.Brush.Color = kBlue;
  const std::vector<std::string> allRed = Uniform(40, 30, 'r');
  canvas.Rectangle(10, 10, 20, 20);
  EXPECT_EQ(Picture(widest), allRed);
  widest.fill(kGrey);
  canvas.Ellipse(10, 10, 20, 20);
  EXPECT_EQ(Picture(widest), allRed);
  widest.fill(kGrey);
  canvas.MoveTo(10, 10);
  canvas.LineTo(20, 20);
  EXPECT_EQ(Picture(widest), allRed);
  widest.fill(kGrey);
  canvas.EllipseAtEach({{10, 10}, {kMax - 4, kMin + 4}}, 4);
  EXPECT_EQ(Picture(widest), allRed);

  QImage null;
  draw(null, 1);
  draw(null, 3);
  EXPECT_TRUE(null.isNull());
}

// ---- Stamping ---------------------------------------------------------------------------

TEST(CanvasEllipseAtEach, SameAsEllipsePerDot) {
  // Random centres in and around a small picture, so dots overlap and get clipped on every
  // side, plus centres far away and near the 32-bit limits (with x ± r still in range).
  // Pen and brush differ, so a wrong drawing order or a wrong outline shows.
  struct Case {
    std::int32_t R;
    int PenWidth;
    QColor Pen, Brush;
    QImage::Format Format;
  };
  const Case cases[] = {
      {4, 1, kRed, kBlue, QImage::Format_RGB32},
      {4, 1, kBlack, kBlack, QImage::Format_RGB32},  // the plot's dots
      {-4, 1, kRed, kBlue, QImage::Format_RGB32},    // corners given the other way round
      {1, 1, kRed, kBlue, QImage::Format_RGB32},
      {7, 3, kRed, kBlue, QImage::Format_ARGB32_Premultiplied},
      {5, 2, kRed, kBlue, QImage::Format_ARGB32},
      {6, 1, kRed, kBlue, QImage::Format_RGB888},     // the slow per-pixel path
      {40, 1, kRed, kBlue, QImage::Format_RGB32},     // too large for the masked stamp
      {0, 1, kRed, kBlue, QImage::Format_RGB32},      // empty box: nothing
      {40000, 1, kRed, kBlue, QImage::Format_RGB32},  // too tall to stamp: per dot
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "r " << c.R << ", pen width " << c.PenWidth << ", format " << int(c.Format));
    const int w = 61, h = 37;
    std::mt19937 rng(c.R + 100 * c.PenWidth);
    std::uniform_int_distribution<int> xs(-15, w + 15), ys(-15, h + 15);
    const std::int32_t a = std::abs(c.R);
    TPointArray centres = {{0, 0},        {w - 1, h - 1},       {-a, 5},       {w + a - 1, 5},
                           {kMax - a, 3}, {kMin + a, kMin + a}, {5, kMax - a}, {20, -2000000000}};
    const int count = c.R > 1000 ? 20 : 600;
    for (int i = 0; i < count; ++i) centres.push_back({xs(rng), ys(rng)});

    QImage stamped = Blank(w, h, c.Format), perDot = Blank(w, h, c.Format);
    TCanvas sc(&stamped), pc(&perDot);
    for (TCanvas* canvas : {&sc, &pc}) {
      canvas->Pen.Color = c.Pen;
      canvas->Pen.Width = c.PenWidth;
      canvas->Brush.Color = c.Brush;
    }
    sc.EllipseAtEach(centres, c.R);
    for (const TPoint& p : centres) pc.Ellipse(p.X + c.R, p.Y + c.R, p.X - c.R, p.Y - c.R);
    EXPECT_EQ(Picture(stamped), Picture(perDot));
    EXPECT_TRUE(stamped == perDot);
    if (c.R != 0) {
      EXPECT_NE(Picture(stamped), Uniform(w, h, '.'));  // something was drawn
    }
  }
}

}  // namespace
}  // namespace fit
