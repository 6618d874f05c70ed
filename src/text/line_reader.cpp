#include "text/line_reader.h"

#include <cstddef>
#include <stdexcept>
#include <string>
#include <utility>

#include "base/extended.h"
#include "base/text_bytes.h"
#include "text/data_line.h"
#include "text/exact_decimal.h"
#include "text/format_text.h"
#include "text/parse_real.h"
#include "text/separators.h"

namespace fit {

const long double NotANumberMark = ExtendedBits{false, 0x43E3, 0xBF21E44003ACDD2CULL}.Value();

namespace {

// The token at line[first, last) read by the full rule; out of line, so that the plain
// path keeps a small frame.
[[gnu::noinline]] NumberRead ReadFullToken(std::string_view line, std::size_t first,
                                           std::size_t last, long double& value,
                                           const SeparatorPair& separators) {
  const std::string_view thousands = separators.Bytes().RemovedThousands();  // empty: none

  // The token ends at the first blank of the rest (or at its end). Removal runs left to
  // right without overlap; a separator holds no blank byte, so no occurrence crosses the
  // blank and the token is known once the blank is found.
  std::size_t end = first;
  std::size_t removedBytes = 0;
  std::size_t firstRemoved = std::string_view::npos;
  const char firstByte = thousands.empty() ? ' ' : thousands[0];  // ' ' ends the scan anyway
  while (end < last && line[end] != ' ') {
    if (line[end] == firstByte && SeparatorAt(&line[end], line.data() + last, thousands)) {
      if (firstRemoved == std::string_view::npos) firstRemoved = end;
      end += thousands.size();
      removedBytes += thousands.size();
    } else {
      ++end;
    }
  }

  std::string_view token = line.substr(first, end - first);
  // Tokens with separators are copied without them into a buffer kept between calls.
  static thread_local std::string stripped;
  if (removedBytes != 0) {
    stripped.assign(line.data() + first, firstRemoved - first);
    for (std::size_t p = firstRemoved; p < end;) {
      if (line[p] == firstByte && SeparatorAt(&line[p], line.data() + last, thousands)) {
        p += thousands.size();
      } else {
        stripped.push_back(line[p++]);
      }
    }
    token = stripped;
  }

  // `end` is the 0-based index of the blank after the token (or one past the trimmed
  // rest): the next read starts just after it, at 1-based position end + 2.
  const int next = static_cast<int>(end) + 2;
  value = ParseRealOrDefault(token, NotANumberMark, separators);
  if (value == NotANumberMark) {
    std::string notice = FormatText(
        "The string %s in position %d of line %s is not a valid number, line will be ignored",
        {token, next, line}, separators);
    return {-1, std::move(notice)};
  }
  return {next, {}};
}

[[noreturn, gnu::noinline, gnu::cold]] void ThrowBadPosition() {
  throw std::invalid_argument("GetNextNumber: positions count from 1");
}

}  // namespace

NumberRead GetNextNumber(std::string_view line, int from, long double& value,
                         const SeparatorPair& separators) {
  if (from < 1) [[unlikely]]
    ThrowBadPosition();
  const std::size_t start = static_cast<std::size_t>(from) - 1;
  if (start >= line.size()) return {};

  // The trimmed rest is line[first, last).
  const std::string_view rest = TrimControls(line.substr(start));
  if (rest.empty()) return {};

  // A short plain token, maybe followed by thousands separators (the comma of "1.0,"):
  // ReadFullToken would find the same token, remove those separators and read the rest
  // with ParseReal's same shortcut (see SeparatorByteView::Plain).
  const SeparatorByteView& bytes = separators.Bytes();
  if (bytes.Plain) [[likely]] {
    if (const char* end = ReadShortDecimal(rest.data(), rest.data() + rest.size(),
                                           bytes.DecimalFirst, value, bytes.RemovedThousands()))
        [[likely]]
      return {static_cast<int>(end - line.data()) + 2, {}};  // such a value is never the mark
  }
  const std::size_t first = static_cast<std::size_t>(rest.data() - line.data());
  return ReadFullToken(line, first, first + rest.size(), value, separators);
}

}  // namespace fit
