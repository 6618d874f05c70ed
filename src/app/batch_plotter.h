// The plot step of the batch mode (app/batch.h), which the mode is given rather than
// makes: the mode itself runs without Qt, while the plot is drawn by the window's
// calculation on a QImage and written as PNG (app/image_plotter.h). The program takes
// its plotter from the window module (app/window_module.h), only for --plot; tests give
// an ImagePlotter of their own.
//
// One plotter serves one run: RunBatch calls Draw at most once, then Write if Drawn.
#pragma once

#include <ostream>
#include <string>

#include "core/points.h"
#include "report/notice.h"
#include "text/result_captions.h"
#include "text/separators.h"

namespace fit {

class BatchPlotter {
 public:
  virtual ~BatchPlotter() = default;

  // Runs the window's calculation on `points` (sorted by X) onto a white bitmap of
  // PlotBitmapSize(scale) pixels (canvas/window_scale.h) and returns its captions, written
  // with `separators`, and every notice of the calculation handed to `notice` to show.
  // Throws ArithError, or std::bad_alloc, where the calculation does: what was drawn stays.
  virtual ResultCaptions Draw(const TRealPointArray& points, double scale,
                              const SeparatorPair& separators, const TextSink& notice) = 0;

  // Whether the last Draw reached the drawing: one that stopped before leaves no picture.
  virtual bool Drawn() const = 0;

  // The picture as PNG: onto `out` for the path "-", else into the file `path`, written
  // whole. False after one line on `err`: "linefit: cannot write PATH: reason", or
  // "linefit: cannot write the plot: reason" for `out`.
  virtual bool Write(const std::string& path, std::ostream& out, std::ostream& err) const = 0;
};

}  // namespace fit
