#include "app/area_lines.h"

#include <QByteArray>
#include <QString>

namespace fit {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

void SplitDecodedAreaLine(std::string_view line, bool first,
                          const std::function<void(std::string_view piece)>& piece) {
  // QString::fromUtf8 drops a leading mark, as the area does for the whole text; the
  // marks that begin a later line stay.
  QString text;
  if (first && line.starts_with(kByteOrderMark)) line.remove_prefix(kByteOrderMark.size());
  for (; line.starts_with(kByteOrderMark); line.remove_prefix(kByteOrderMark.size()))
    text += QChar(0xFEFF);
  text += QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
  qsizetype start = 0;
  for (qsizetype i = 0; i <= text.size(); ++i) {
    if (i < text.size()) {
      const char16_t c = text[i].unicode();
      if (c != u'\r' && c != u'\u2029' && c != u'\uFDD0' && c != u'\uFDD1') continue;
    }
    const QByteArray bytes = text.mid(start, i - start).toUtf8();
    piece(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    start = i + 1;
  }
}

std::vector<std::string> AreaLines(std::string_view text) {
  std::vector<std::string> lines;
  const auto keep = [&](std::string_view piece) { lines.emplace_back(piece); };
  for (bool first = true;; first = false) {
    const std::size_t end = text.find('\n');
    SplitAreaLine(text.substr(0, end), first, end == std::string_view::npos, keep);
    if (end == std::string_view::npos) return lines;
    text.remove_prefix(end + 1);
  }
}

}  // namespace fit
