/*
 * Draws the calculation's plot into an in-memory image and later writes it out as PNG. Draw hands
 * RunCalculation a callback that creates the image and a canvas on it, and the image stays in the
 * object for Write, which must therefore come after Draw. Write sends the encoded bytes to the
 * given stream for the path "-", and otherwise to a file.
 */
#include "app/image_plotter.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageWriter>
#include <QString>
#include <memory>
#include <string_view>
#include <utility>

#include "app/program_name.h"
#include "canvas/calculation.h"
#include "canvas/canvas.h"
#include "canvas/window_scale.h"
#include "io/file_write.h"
#include "text/terminal_text.h"

namespace fit {
namespace {

// The PNG's bytes; false with Qt's reason.
bool EncodePng(const QImage& picture, QByteArray& png, std::string& reason) {
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  if (writer.write(picture)) return true;
  reason = writer.errorString().toStdString();
  return false;
}

}  // namespace

ResultCaptions ImagePlotter::Draw(const TRealPointArray& points, double scale,
                                  const SeparatorPair& separators, const TextSink& notice) {
  // Drops any earlier picture, so that Drawn() stays false if this calculation never asks for a
  // canvas.
  picture_ = QImage();
  const QSize size = PlotBitmapSize(scale);
  // Declared outside the callback because the callback returns a reference to it, which must stay
  // valid for the whole calculation.
  std::unique_ptr<TCanvas> canvas;
  TPointArray screenPoints;
  return RunCalculation(
      points, size.width(), size.height(),
      [&]() -> TCanvas& {
        picture_ = QImage(size.width(), size.height(), QImage::Format_RGB32);
        picture_.fill(Qt::white);
        canvas = std::make_unique<TCanvas>(&picture_);
        return *canvas;
      },
      screenPoints, notice, {}, separators);
}

bool ImagePlotter::Write(const std::string& path, std::ostream& out, std::ostream& err) const {
  QByteArray png;
  std::string reason;
  if (path == "-") {
    if (!EncodePng(picture_, png, reason)) {
      err << kMessagePrefix << "cannot write the plot: " << reason << '\n';
      return false;
    }
    // The length is passed explicitly, since PNG data contains zero bytes.
    out.write(png.constData(), static_cast<std::streamsize>(png.size()));
    return true;
  }
  // The file is touched only after encoding succeeds; whichever step fails, the message below
  // prints `reason`.
  if (EncodePng(picture_, png, reason) &&
      WriteWholeFile(path, std::string_view(png.constData(), static_cast<std::size_t>(png.size())),
                     reason))
    return true;
  err << kMessagePrefix << "cannot write " << TerminalText(path) << ": " << reason << '\n';
  return false;
}

}  // namespace fit
