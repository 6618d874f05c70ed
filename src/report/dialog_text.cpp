#include "report/dialog_text.h"

#include <algorithm>
#include <vector>

namespace fit {
namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // U+2026

bool StartsCodePoint(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
}

// The byte offset after the first `n` code points of `text` (its size when it has fewer).
std::size_t AfterFirst(std::string_view text, std::size_t n) {
  std::size_t at = 0;
  for (; at < text.size(); ++at)
    if (StartsCodePoint(text[at]) && n-- == 0) break;
  return at;
}

// The byte offset where the last `n` code points of `text` begin (0 when it has fewer).
std::size_t BeforeLast(std::string_view text, std::size_t n) {
  std::size_t at = text.size();
  while (n > 0 && at > 0)
    if (StartsCodePoint(text[--at])) --n;
  return at;
}

// The code points of `text`, counted up to `limit` + 1 at most: a word of megabytes is
// known to be long after a few bytes.
std::size_t CodePointsUpTo(std::string_view text, std::size_t limit) {
  std::size_t n = 0;
  for (std::size_t at = 0; at < text.size() && n <= limit; ++at) n += StartsCodePoint(text[at]);
  return n;
}

// Rule 1 applied to one word, appended to `out`; returns the code points appended.
std::size_t AppendWord(std::string& out, std::string_view word) {
  const std::size_t length = CodePointsUpTo(word, kDialogWordMax);
  if (length <= kDialogWordMax) {
    out.append(word);
    return length;
  }
  out.append(word.substr(0, AfterFirst(word, kDialogWordKept)));
  out.append(kEllipsis);
  out.append(word.substr(BeforeLast(word, kDialogWordKept)));
  return 2 * kDialogWordKept + 1;
}

}  // namespace

// Rule 1 is applied from the start until the result is known to be longer than rule 2
// allows, and then from the end for the part rule 2 keeps there: the middle of a long text
// is never looked at, nor the inside of a long word beyond finding its ends.
std::string ShortenForDialog(std::string_view text) {
  std::string head;
  std::size_t count = 0;
  std::size_t at = 0;
  while (at < text.size() && count <= kDialogTextMax) {
    if (text[at] == ' ') {
      head += ' ';
      ++count;
      ++at;
      continue;
    }
    const std::size_t end = std::min(text.find(' ', at), text.size());
    count += AppendWord(head, text.substr(at, end - at));
    at = end;
  }
  if (count <= kDialogTextMax) return head;
  head.resize(AfterFirst(head, kDialogTextKept));

  std::vector<std::string> pieces;  // from the end backwards
  std::size_t tailCount = 0;
  std::size_t end = text.size();
  while (end > 0 && tailCount < kDialogTextKept) {
    if (text[end - 1] == ' ') {
      pieces.emplace_back(" ");
      ++tailCount;
      --end;
      continue;
    }
    const std::size_t blank = text.rfind(' ', end - 1);
    const std::size_t start = blank == std::string_view::npos ? 0 : blank + 1;
    pieces.emplace_back();
    tailCount += AppendWord(pieces.back(), text.substr(start, end - start));
    end = start;
  }
  std::string tail;
  for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece) tail += *piece;
  return head.append(kEllipsis).append(tail.substr(BeforeLast(tail, kDialogTextKept)));
}

}  // namespace fit
