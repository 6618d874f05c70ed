/*
 * Gathers each file directly under the resource directory :/icons into one QIcon, null when none.
 */
#include "app/app_icon.h"

#include <QDir>
#include <QFileInfo>

namespace fit {

QIcon ApplicationIcon() {
  QIcon icon;
  for (const QFileInfo& png : QDir(QStringLiteral(":/icons")).entryInfoList(QDir::Files))
    icon.addFile(png.filePath());
  return icon;
}

}  // namespace fit
