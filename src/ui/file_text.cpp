#include "ui/file_text.h"

#include <QFile>
#include <QFileInfo>

namespace fit {

bool ReadTextFile(const QString& path, QString& text, QString& error) {
  text.clear();
  error.clear();
  const QString shown = QStringLiteral("Cannot read ") + path + QStringLiteral(": ");
  // Qt's own wording for a directory differs from the system's; the system's reads better
  // next to the other reasons.
  const QFileInfo info(path);
  if (info.isDir()) {
    error = shown + QStringLiteral("Is a directory");
    return false;
  }
  // A device or a pipe could block the window while it opens, or never end (/dev/zero).
  if (info.exists() && !info.isFile()) {
    error = shown + QStringLiteral("not a regular file");
    return false;
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    error = shown + file.errorString();
    return false;
  }
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    error = shown + file.errorString();
    return false;
  }
  if (bytes.contains('\0')) {
    error = shown + QStringLiteral("not a text file");
    return false;
  }
  text = QString::fromUtf8(bytes);
  return true;
}

}  // namespace fit
