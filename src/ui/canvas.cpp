#include "ui/canvas.h"

namespace fit {

TCanvas::TCanvas(QImage* image) : image_(image) {}

}  // namespace fit
