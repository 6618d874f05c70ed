// Apart from image_plotter.cpp, so that the window module, which has no use for it, does
// not take in the whole batch mode with it.
#include "app/image_plotter.h"

namespace fit {

int RunBatch(const BatchOptions& options, int input, std::ostream& out, std::ostream& err) {
  ImagePlotter plotter;
  return RunBatch(options, input, out, err, &plotter);
}

}  // namespace fit
