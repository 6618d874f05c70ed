#include "area/data_area.h"

#include <cmath>
#include <utility>

#include "base/extended.h"
#include "core/point_order.h"
#include "text/data_line.h"
#include "text/normal_form.h"

namespace fit {
namespace {

// False only where v's one-decimal text surely does not read back as v. Below 1E17 that
// text is m/10 for an integer m, and a value read from it lies within a few units of 2^-64
// of m/10, so 10v lies within m * 2^-62 of m; far from every integer, no one-decimal text
// gives v. This spares most lines typed with more decimals the second read.
bool MayReadBackFromOneDecimal(long double v) {
  const long double a = std::fabs(v);
  if (!(a < 1e17L)) return true;  // the reader decides
  const long double t = a * 10.0L;
  // t rounded to an integer: at 2^63 the 64-bit significand has no fraction bits left.
  // (nearbyint saves and restores the floating-point environment, which costs more than
  // the rest of the test.)
  const long double m = (t + 0x1p63L) - 0x1p63L;
  return std::fabs(t - m) <= m * 0x1p-58L;
}

bool SameBits(const long double& a, const long double& b) {
  return ExtendedBits::Of(a) == ExtendedBits::Of(b);
}

bool ReadsBack(long double x, long double y, std::string_view normal,
               const SeparatorPair& separators) {
  long double rx = 0.0L, ry = 0.0L;
  return ReadDataLine(normal, rx, ry, separators).Kind == DataLineKind::Point && SameBits(rx, x) &&
         SameBits(ry, y);
}

}  // namespace

bool NormalFormReadsBack(long double x, long double y, std::string_view normal,
                         const SeparatorPair& separators) {
  if (!MayReadBackFromOneDecimal(x) || !MayReadBackFromOneDecimal(y)) return false;
  return ReadsBack(x, y, normal, separators);
}

DataAreaResult ReadDataArea(std::size_t count, const AreaLineSource& line,
                            const DataAreaOptions& options) {
  DataAreaResult result;
  result.Points.reserve(count);
  // At most one edit a line. Reserved whole, so that a long area never moves its edits
  // while they are made (pages that no edit reaches are never touched).
  if (options.Edits) result.Edits.reserve(count);
  bool showing = static_cast<bool>(options.OnNotice);
  const std::size_t every = options.ProgressEvery > 0 ? options.ProgressEvery : 1;
  std::string normal;
  std::size_t j = 0;
  for (; j < count; ++j) {
    if (options.OnProgress && j > 0 && j % every == 0) options.OnProgress(j, count);
    const AreaLine text = line(j);
    long double x = 0.0L, y = 0.0L;
    DataLineRead read = ReadDataLine(text.Utf8, x, y, options.Separators);
    const DataLineKind kind = read.Kind;
    if (kind != DataLineKind::Point && kind != DataLineKind::Blank) ++result.LinesRejected;

    if (!read.Notice.empty()) {
      ++result.NoticeCount;
      AreaNotice notice{j, std::move(read.Notice)};
      if (!options.OnNotice) {
        result.Notices.push_back(std::move(notice));
      } else if (showing) {
        switch (options.OnNotice(notice, std::span<const LineEdit>(result.Edits))) {
          case NoticeAnswer::Continue:
            break;
          case NoticeAnswer::SkipRest:
            showing = false;
            break;
          case NoticeAnswer::Abort:
            result.Aborted = true;
            break;
        }
        if (result.Aborted) break;
      }
    }

    if (kind == DataLineKind::Point) {
      result.Points.push_back({x, y});
      if (!options.Edits) continue;
      // A value no one-decimal text gives leaves its line as typed, whatever the line is
      // (it cannot be that text either): no normal form to write.
      if (!MayReadBackFromOneDecimal(x) || !MayReadBackFromOneDecimal(y)) continue;
      AssignNormalForm(normal, x, y, options.Separators);
      // A line that is its normal form reads back by itself: the common case after one
      // exit, and the cheapest.
      if (text.Faithful && normal == text.Utf8) continue;
      if (ReadsBack(x, y, normal, options.Separators))
        result.Edits.push_back({j, LineEditKind::NormalForm, normal});
    } else if (kind == DataLineKind::BadX && options.Edits) {
      result.Edits.push_back({j, LineEditKind::Mark, std::string()});
    }
  }
  result.LinesRead = j;
  if (options.SortPoints) SortPointsByX(result.Points);
  if (options.OnProgress && !result.Aborted) options.OnProgress(count, count);
  return result;
}

DataAreaResult ReadDataArea(std::span<const std::string_view> lines,
                            const DataAreaOptions& options) {
  return ReadDataArea(
      lines.size(),
      [lines](std::size_t j) {
        return AreaLine{lines[j], true};
      },
      options);
}

}  // namespace fit
