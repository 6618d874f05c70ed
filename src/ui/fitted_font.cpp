#include "ui/fitted_font.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

namespace fit {
namespace {

qreal WidestLine(const QFont& font, const QStringList& lines) {
  const QFontMetricsF metrics(font);
  qreal widest = 0;
  for (const QString& line : lines) {
    qsizetype end = line.size();
    while (end > 0 && line[end - 1] == QLatin1Char(' ')) --end;
    widest = std::max(widest, metrics.horizontalAdvance(line.left(end)));
  }
  return widest;
}

}  // namespace

QFont NarrowedToFit(QFont font, const QStringList& lines, qreal width) {
  font.setStretch(100);
  const qreal widest = WidestLine(font, lines);
  if (widest <= width) return font;
  // Glyph advances are rounded at each stretch, so the proportional guess is checked and
  // lowered until the lines fit.
  int stretch = std::clamp(static_cast<int>(std::floor(100 * width / widest)), kMinStretch, 100);
  for (font.setStretch(stretch); stretch > kMinStretch && WidestLine(font, lines) > width;)
    font.setStretch(--stretch);
  return font;
}

}  // namespace fit
