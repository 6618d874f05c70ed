// The worked example of canvas/calculation.h, run as written there: the built-in points on the
// plot of 659 x 271 pixels, against the same drawing made step by step on a canvas.
#include "canvas/calculation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/arith_error.h"
#include "support/built_in_points.h"
#include "support/expect_throw.h"

namespace fit {
namespace {

using testing::BuiltInPoints;

QImage Grey() {
  QImage image(659, 271, QImage::Format_RGB32);
  image.fill(QColor(128, 128, 128));
  return image;
}

TEST(HeaderExamples, Calculation) {
  QImage drawn = Grey();
  TCanvas canvas(&drawn);
  TPointArray screenPoints;
  std::vector<std::string> notices;
  const ResultCaptions captions = RunCalculation(
      BuiltInPoints(), 659, 271, [&]() -> TCanvas& { return canvas; }, screenPoints,
      [&](std::string_view text) { notices.emplace_back(text); });
  EXPECT_TRUE(notices.empty());
  EXPECT_EQ(captions.Equation, "Best fit line Y=   2.2X -    0.3");
  EXPECT_EQ(captions.R, "Correlation Coefficient (R)= 0.9946");
  EXPECT_EQ(captions.R2, "R Squared = 0.9893");
  EXPECT_EQ(screenPoints, (TPointArray{{65, 242}, {197, 198}, {329, 145}, {461, 101}, {593, 26}}));
  EXPECT_EQ(canvas.Pen.Color, QColor(Qt::black));
  EXPECT_EQ(canvas.Pen.Width, 1);
  EXPECT_EQ(canvas.Brush.Color, QColor(Qt::white));

  QImage expected = Grey();
  TCanvas steps(&expected);
  steps.Rectangle(0, 0, 659, 271);
  steps.Brush.Color = Qt::black;
  for (const TPoint& p : screenPoints) steps.Ellipse(p.X + 4, p.Y + 4, p.X - 4, p.Y - 4);
  steps.Pen = {QColor(255, 0, 0), 3};
  steps.MoveTo(0, 275);
  steps.LineTo(659, 10);
  EXPECT_TRUE(drawn == expected) << "frame, dots and line as the header lists them";
}

// A calculation that fails before drawing never asks for the surface; the failed fit's
// notice is handed on before the scaling fails.
TEST(Calculation, FailedScalingAsksForNoSurface) {
  std::vector<std::string> notices;
  TPointArray screenPoints;
  bool asked = false;
  QImage image = Grey();
  TCanvas canvas(&image);
  const auto surface = [&]() -> TCanvas& {
    asked = true;
    return canvas;
  };
  EXPECT_THROW_MSG(RunCalculation({{1, 2}}, 659, 271, surface, screenPoints,
                                  [&](std::string_view text) { notices.emplace_back(text); }),
                   ArithError, "Floating point division by zero");
  EXPECT_FALSE(asked);
  EXPECT_EQ(notices, std::vector<std::string>{
                         "LeastSquares() Error - X or Y  values cannot all be the same"});
}

}  // namespace
}  // namespace fit
