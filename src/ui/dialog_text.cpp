#include "ui/dialog_text.h"

#include <algorithm>
#include <vector>

#include "base/text_bytes.h"

namespace fit {
namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // U+2026

// The byte offset after the first `n` code points of `text` (its size when it has fewer).
std::size_t AfterFirst(std::string_view text, std::size_t n) {
  std::size_t at = 0;
  for (; at < text.size(); ++at)
    if (StartsUtf8Character(text[at]) && n-- == 0) break;
  return at;
}

// The byte offset where the last `n` code points of `text` begin (0 when it has fewer).
std::size_t BeforeLast(std::string_view text, std::size_t n) {
  std::size_t at = text.size();
  while (n > 0 && at > 0)
    if (StartsUtf8Character(text[--at])) --n;
  return at;
}

// Rule 1 applied to one word, appended to `out`; returns the code points appended.
std::size_t AppendWord(std::string& out, std::string_view word, const WordFits& fits) {
  const std::size_t length = Utf8CharacterCount(word, kDialogWordMeasuredMax);
  if (length <= kDialogWordMeasuredMax && fits(word)) {
    out.append(word);
    return length;
  }
  // The cut is shorter than the word, or the word stays.
  std::size_t kept = length < 2 ? 0 : std::min(kDialogWordKept, (length - 2) / 2);
  if (kept == 0) {
    out.append(word);
    return length;
  }
  std::string cut;
  for (;; --kept) {
    cut.assign(word.substr(0, AfterFirst(word, kept)));
    cut.append(kEllipsis);
    cut.append(word.substr(BeforeLast(word, kept)));
    if (kept == 1 || fits(cut)) break;
  }
  out.append(cut);
  return 2 * kept + 1;
}

}  // namespace

// Rule 1 is applied from the start until the result is known to be longer than rule 2
// allows, and then from the end for the part rule 2 keeps there: the middle of a long text
// is never looked at, nor the inside of a long word beyond finding its ends.
std::string ShortenForDialog(std::string_view text) {
  return ShortenForDialog(text, [](std::string_view word) {
    return Utf8CharacterCount(word, kDialogWordMax) <= kDialogWordMax;
  });
}

std::string ShortenForDialog(std::string_view text, const WordFits& fits) {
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
    count += AppendWord(head, text.substr(at, end - at), fits);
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
    tailCount += AppendWord(pieces.back(), text.substr(start, end - start), fits);
    end = start;
  }
  std::string tail;
  for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece) tail += *piece;
  return head.append(kEllipsis).append(tail.substr(BeforeLast(tail, kDialogTextKept)));
}

}  // namespace fit
