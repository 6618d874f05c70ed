// The batch mode's plot as the window draws it: the calculation (canvas/calculation.h) on
// a QImage, written as PNG. Needs Qt Gui but no application object and no display.
//
//   ImagePlotter plotter;
//   RunBatch(options, input, out, err, &plotter);   // options.Plot "p.png": the plot in p.png
//   RunBatch(options, input, out, err);             // the same, with a plotter of its own
#pragma once

#include <QImage>
#include <ostream>
#include <string>

#include "app/batch.h"
#include "app/batch_plotter.h"

namespace fit {

class ImagePlotter final : public BatchPlotter {
 public:
  ResultCaptions Draw(const TRealPointArray& points, double scale, const SeparatorPair& separators,
                      const TextSink& notice) override;
  bool Drawn() const override { return !picture_.isNull(); }
  bool Write(const std::string& path, std::ostream& out, std::ostream& err) const override;

  // The picture as drawn (null before the drawing), in Format_RGB32.
  const QImage& Picture() const { return picture_; }

 private:
  QImage picture_;
};

// The batch mode with an ImagePlotter for its plot, for a caller that has Qt Gui anyway.
int RunBatch(const BatchOptions& options, int input, std::ostream& out, std::ostream& err);

}  // namespace fit
