#include "canvas/calculation.h"

#include <cmath>
#include <string_view>

#include "core/checked_arith.h"
#include "core/least_squares.h"
#include "core/scaling.h"
#include "text/format_text.h"

namespace fit {

ResultCaptions FormatCaptions(long double M, long double B, long double R) {
  ResultCaptions captions;
  const char* sign = B >= 0.0L ? "+" : "-";
  captions.Equation = FormatText("Best fit line Y=%6.1fX %s %6.1f", {M, sign, std::fabs(B)});
  captions.R = FormatText("Correlation Coefficient (R)= %6.4f", {R});
  captions.M = M;
  captions.B = B;
  captions.RValue = R;
  captions.RSquared = CheckedMul(R, R);
  captions.R2 = FormatText("R Squared = %6.4f", {captions.RSquared});
  return captions;
}

ResultCaptions RunCalculation(const TRealPointArray& points, std::int32_t width,
                              std::int32_t height, const std::function<TCanvas&()>& surface,
                              TPointArray& screenPoints) {
  long double M = 0.0L, B = 0.0L, R = 0.0L;
  LeastSquares(points, M, B, R);

  TScaling scaling;
  ComputeScaling(points, width, height, screenPoints, scaling);

  TCanvas& canvas = surface();
  canvas.Rectangle(0, 0, width, height);
  canvas.Brush.Color = Qt::black;
  canvas.EllipseAtEach(screenPoints, 4);
  canvas.Brush.Color = Qt::white;
  canvas.Pen.Color = QColor(255, 0, 0);
  canvas.Pen.Width = 3;

  const LineEnds line = FittedLineEnds(scaling, width, M, B);
  canvas.MoveTo(line.Left.X, line.Left.Y);
  canvas.LineTo(line.Right.X, line.Right.Y);

  canvas.Pen.Color = Qt::black;
  canvas.Pen.Width = 1;

  return FormatCaptions(M, B, R);
}

std::string PlotDescription(std::size_t count, const ResultCaptions& captions) {
  constexpr std::string_view kPrefix = "Best fit line ";
  std::string_view equation = captions.Equation;
  if (equation.starts_with(kPrefix)) equation.remove_prefix(kPrefix.size());
  std::string out = "Plot of " + std::to_string(count) + (count == 1 ? " point" : " points") +
                    " and the best fit line ";
  for (std::size_t i = 0; i < equation.size(); ++i)
    if (equation[i] != ' ' || (i + 1 < equation.size() && equation[i + 1] != ' '))
      out += equation[i];
  return out;
}

}  // namespace fit
