/*
 * Lines are converted to UTF-8 for the rule, and its edits are written back in groups sized by
 * measured time. NextGroupSize supplies the `most` that RewriteGroupEnd takes for the following
 * group; only ApplyLineEdits changes the lines, the rest is arithmetic.
 */
#include "ui/area_rewrites.h"

#include <QString>

namespace fit {

AreaLine AreaLineOf(QStringView line, std::string& buffer) {
  // Plain ASCII, the common case, is copied unit by unit.
  buffer.resize(static_cast<std::size_t>(line.size()));
  for (qsizetype i = 0; i < line.size(); ++i) {
    const char16_t unit = line[i].unicode();
    // The first non-ASCII unit restarts the conversion for the whole line, overwriting the units
    // already copied.
    if (unit >= 0x80) {
      const QByteArray bytes = line.toUtf8();
      buffer.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
      return AreaLine{buffer, line.isValidUtf16()};
    }
    buffer[static_cast<std::size_t>(i)] = static_cast<char>(unit);
  }
  return AreaLine{buffer, true};
}

void ApplyLineEdits(MemoLines& lines, std::span<const LineEdit> edits) {
  for (const LineEdit& edit : edits) {
    const int j = static_cast<int>(edit.Line);
    if (edit.Kind == LineEditKind::Mark)
      lines.Replace(j, QStringLiteral("Err. ").append(lines.LineView(j)));
    else
      lines.Replace(j,
                    QString::fromUtf8(edit.Text.data(), static_cast<qsizetype>(edit.Text.size())));
  }
}

std::size_t RewriteGroupEnd(std::span<const LineEdit> edits, std::size_t from, std::size_t most) {
  // Starting past `from` puts one edit in the group even when `most` is 0, so a loop over groups
  // advances.
  std::size_t end = from + 1;
  while (end < edits.size() && end - from < most &&
         edits[end].Line - edits[from].Line < kLinesPerFlush)
    ++end;
  return end;
}

std::size_t NextGroupSize(std::size_t size, qint64 flushMs) {
  if (flushMs > kFlushMs && size > kFewestEditsPerFlush) return size / 2;
  // The wide gap between the thresholds damps swings: doubling a 9 ms group gives roughly 18 ms,
  // well under the halving point.
  if (flushMs < kFlushMs / 4 && size < kMostEditsPerFlush) return size * 2;
  return size;
}

ExitProgress ReadingProgress(std::size_t done, std::size_t total) {
  return {static_cast<qint64>(done), 2 * static_cast<qint64>(total)};
}

ExitProgress RewriteProgress(qint64 lineCount, std::size_t applied, std::size_t editCount) {
  // Multiplying first keeps the fraction: 100 * 3 / 4 is 75, whereas 3 / 4 alone truncates to 0.
  return {lineCount + lineCount * static_cast<qint64>(applied) / static_cast<qint64>(editCount),
          2 * lineCount};
}

ExitProgress SortWaitProgress(qint64 lineCount) {
  return {2 * lineCount - 1, 2 * lineCount};
}

}  // namespace fit
