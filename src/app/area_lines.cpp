/*
 * Cuts a text at LF first, then passes each cut through SplitAreaLine, which sends those with a CR
 * or non-ASCII bytes to SplitDecodedAreaLine for the remaining breaks.
 */
#include "app/area_lines.h"

#include "base/line_break.h"
#include "base/well_formed_utf8.h"

namespace fit {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The length of the line break (base/line_break.h) at `at` in the well-formed `text`, 0
// when none stands there.
std::size_t LineEndAt(std::string_view text, std::size_t at) {
  const Utf8Character c = DecodeUtf8(text.substr(at));
  return IsLineBreak(c.Code) ? c.Length : 0;
}

}  // namespace

void SplitDecodedAreaLine(std::string_view line, bool first,
                          const std::function<void(std::string_view piece)>& piece) {
  if (first && line.starts_with(kByteOrderMark)) line.remove_prefix(kByteOrderMark.size());
  // The pieces are views into this local copy, so a callback that keeps one must copy it.
  const std::string text = WellFormedUtf8(line);
  std::size_t start = 0;
  for (std::size_t at = 0; at < text.size();) {
    if (const std::size_t end = LineEndAt(text, at); end > 0) {
      piece(std::string_view(text).substr(start, at - start));
      at += end;
      start = at;
    } else {
      ++at;
    }
  }
  // Handed on even when empty: a last line "1\r" gives "1", then "".
  piece(std::string_view(text).substr(start));
}

std::vector<std::string> AreaLines(std::string_view text) {
  std::vector<std::string> lines;
  const auto keep = [&](std::string_view piece) { lines.emplace_back(piece); };
  for (bool first = true;; first = false) {
    const std::size_t end = text.find('\n');
    SplitAreaLine(text.substr(0, end), first, end == std::string_view::npos, keep);
    // Must return before the removal below: npos + 1 wraps to 0, which would remove nothing and
    // loop forever.
    if (end == std::string_view::npos) return lines;
    text.remove_prefix(end + 1);
  }
}

}  // namespace fit
