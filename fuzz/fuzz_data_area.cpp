// Leaving the data area twice without an edit in between changes nothing.
//
// Input: the separators (see FuzzInput::Separators), then the area's text, split into lines
// at '\n'. The area is read, its edits applied, and read again. Checks, bit for bit:
//   - the second read gives the same points as the first, and the same count of notices;
//   - it rewrites no line: its only edits are the marks again, on the lines marked before;
//   - each rewritten line reads, on its own, the point its typed text gave;
//   - a read whose notice callback skips the rest at the first notice gives the same
//     points and edits as one that collects every notice.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "area/data_area.h"
#include "fuzz_input.h"
#include "text/data_line.h"
#include "text/separators.h"

namespace {

using fit::fuzz::Hex;
using fit::fuzz::SameBits;

std::vector<std::string> Split(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i)
    if (i == text.size() || text[i] == '\n') {
      lines.emplace_back(text.substr(start, i - start));
      start = i + 1;
    }
  return lines;
}

fit::DataAreaResult Read(const std::vector<std::string>& lines,
                         const fit::DataAreaOptions& options = {}) {
  const std::vector<std::string_view> views(lines.begin(), lines.end());
  return fit::ReadDataArea(views, options);
}

std::vector<std::string> Applied(std::vector<std::string> lines, const fit::DataAreaResult& r) {
  for (const fit::LineEdit& e : r.Edits)
    lines[e.Line] = e.Kind == fit::LineEditKind::Mark ? "Err. " + lines[e.Line] : e.Text;
  return lines;
}

bool SamePoints(const fit::TRealPointArray& a, const fit::TRealPointArray& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!SameBits(a[i].X, b[i].X) || !SameBits(a[i].Y, b[i].Y)) return false;
  return true;
}

bool SameEdits(const std::vector<fit::LineEdit>& a, const std::vector<fit::LineEdit>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].Line != b[i].Line || a[i].Kind != b[i].Kind || a[i].Text != b[i].Text) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fit::fuzz::FuzzInput in(data, size);
  const fit::SeparatorPair separators = in.Separators();
  const std::string_view text = in.Rest();
  if (text.size() > 1 << 16) return 0;

  const std::vector<std::string> typed = Split(text);
  fit::DataAreaOptions options;
  options.Separators = separators;
  const fit::DataAreaResult first = Read(typed, options);
  const std::vector<std::string> once = Applied(typed, first);
  const fit::DataAreaResult second = Read(once, options);

  FUZZ_CHECK(SamePoints(first.Points, second.Points),
             "the second exit read other points (%zu, %zu)", first.Points.size(),
             second.Points.size());
  FUZZ_CHECK(first.NoticeCount == second.NoticeCount, "notices %zu then %zu", first.NoticeCount,
             second.NoticeCount);
  std::size_t marks = 0;
  for (const fit::LineEdit& e : first.Edits) {
    if (e.Kind == fit::LineEditKind::Mark) {
      ++marks;
      continue;
    }
    long double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    FUZZ_CHECK(
        fit::ReadDataLine(typed[e.Line], x0, y0, separators).Kind == fit::DataLineKind::Point &&
            fit::ReadDataLine(e.Text, x1, y1, separators).Kind == fit::DataLineKind::Point &&
            SameBits(x0, x1) && SameBits(y0, y1),
        "line %zu rewritten as '%s' reads %s %s, typed %s %s", e.Line, e.Text.c_str(),
        Hex(x1).c_str(), Hex(y1).c_str(), Hex(x0).c_str(), Hex(y0).c_str());
  }
  FUZZ_CHECK(second.Edits.size() == marks, "the second exit made %zu edits, %zu marks before",
             second.Edits.size(), marks);
  std::size_t k = 0;
  for (const fit::LineEdit& e : first.Edits) {
    if (e.Kind != fit::LineEditKind::Mark) continue;
    FUZZ_CHECK(second.Edits[k].Kind == fit::LineEditKind::Mark && second.Edits[k].Line == e.Line,
               "line %zu not marked again", e.Line);
    ++k;
  }

  int calls = 0;
  fit::DataAreaOptions skip;
  skip.Separators = separators;
  skip.OnNotice = [&](const fit::AreaNotice&, std::span<const fit::LineEdit>) {
    ++calls;
    return fit::NoticeAnswer::SkipRest;
  };
  const fit::DataAreaResult skipped = Read(typed, skip);
  FUZZ_CHECK(calls == (first.NoticeCount > 0 ? 1 : 0), "%d notice calls", calls);
  FUZZ_CHECK(SamePoints(first.Points, skipped.Points) && SameEdits(first.Edits, skipped.Edits) &&
                 skipped.NoticeCount == first.NoticeCount && skipped.Notices.empty(),
             "skipping the notices changed the result");
  return 0;
}
