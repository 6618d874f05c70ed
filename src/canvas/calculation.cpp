/*
 * Turns points into a picture and its captions: the fit's M and B feed both the line and the
 * captions, while the scaling gives the dots' pixels and the line's ends. Pen and brush belong to
 * the canvas and can outlast a call, so their final state matters to the next one.
 */
#include "canvas/calculation.h"

#include <string_view>

#include "core/least_squares.h"
#include "core/scaling.h"

namespace fit {

ResultCaptions RunCalculation(const TRealPointArray& points, std::int32_t width,
                              std::int32_t height, const std::function<TCanvas&()>& surface,
                              TPointArray& screenPoints,
                              const std::function<void(std::string_view)>& notice,
                              const std::function<void()>& between,
                              const SeparatorPair& separators) {
  // Calling an empty std::function would throw, hence the test.
  const auto betweenSteps = [&between] {
    if (between) between();
  };
  long double M = 0.0L, B = 0.0L, R = 0.0L;
  if (const std::string_view text = LeastSquares(points, M, B, R); !text.empty()) notice(text);
  betweenSteps();

  TScaling scaling;
  ComputeScaling(points, width, height, screenPoints, scaling);
  betweenSteps();

  TCanvas& canvas = surface();
  // Uses whatever pen and brush the canvas holds on entry.
  canvas.Rectangle(0, 0, width, height);
  canvas.Brush.Color = Qt::black;
  canvas.EllipseAtEach(screenPoints, 4);
  betweenSteps();
  // LineTo reads only the pen; this white is for a later Rectangle.
  canvas.Brush.Color = Qt::white;
  canvas.Pen.Color = QColor(255, 0, 0);
  canvas.Pen.Width = 3;

  const LineEnds line = FittedLineEnds(scaling, width, M, B);
  canvas.MoveTo(line.Left.X, line.Left.Y);
  canvas.LineTo(line.Right.X, line.Right.Y);

  canvas.Pen.Color = Qt::black;
  canvas.Pen.Width = 1;

  return FormatCaptions(M, B, R, separators);
}

std::string PlotDescription(std::size_t count, const ResultCaptions& captions) {
  constexpr std::string_view kPrefix = "Best fit line ";
  std::string_view equation = captions.Equation;
  if (equation.starts_with(kPrefix)) equation.remove_prefix(kPrefix.size());
  std::string out = "Plot of " + std::to_string(count) + (count == 1 ? " point" : " points") +
                    " and the best fit line ";
  // Keeps a blank only before a non-blank, so each run shrinks to its last blank and trailing ones
  // vanish: "Y=   2.2X" gives "Y= 2.2X".
  for (std::size_t i = 0; i < equation.size(); ++i)
    if (equation[i] != ' ' || (i + 1 < equation.size() && equation[i + 1] != ' '))
      out += equation[i];
  return out;
}

}  // namespace fit
