#include "text/point_lines.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "base/extended.h"
#include "text/data_line.h"
#include "text/parse_real.h"
#include "text/round_trip_text.h"
#include "text/separators.h"

namespace fit {
namespace {

// Most values of a data file were written with a few decimals: the texts with 0 to
// kQuickDecimals decimals are tried first, each a cheap read, before the general search.
constexpr int kQuickDecimals = 6;

bool SameBits(const long double& a, const long double& b) {
  return ExtendedBits::Of(a) == ExtendedBits::Of(b);
}

// Whether the line reader reads `text` as the one number `value`: ParseReal's reading,
// after the removal of the thousands separator that the reader does.
bool ReadsBack(std::string_view text, const long double& value, const SeparatorPair& separators) {
  long double back = 0.0L, unused = 0.0L;
  return ReadDataLine(text, back, unused, separators).Kind == DataLineKind::OneNumber &&
         SameBits(back, value);
}

// `value` with `decimals` decimals, from the integer `scaled` = |value| * 10^decimals.
void Compose(bool negative, unsigned long long scaled, int decimals, const std::string& point,
             std::string& text) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, scaled).ptr;
  std::string_view all(digits, static_cast<std::size_t>(end - digits));
  text.clear();
  if (negative) text += '-';
  const std::size_t d = static_cast<std::size_t>(decimals);
  if (all.size() <= d) {
    text += '0';
    text += point;
    text.append(d - all.size(), '0');
    text += all;
    return;
  }
  text += all.substr(0, all.size() - d);
  if (d > 0) {
    text += point;
    text += all.substr(all.size() - d);
  }
}

bool QuickText(const long double& value, std::string& text, const SeparatorPair& separators) {
  const std::string& point = separators.Decimal();
  const long double magnitude = std::fabs(value);
  if (!(magnitude < 1E15L)) return false;
  long double scale = 1.0L;
  for (int decimals = 0; decimals <= kQuickDecimals; ++decimals, scale *= 10.0L) {
    const long double scaled = magnitude * scale;
    const long long whole = std::llrint(scaled);
    // Only a scaled value next to a whole number can have this many decimals: the read
    // below is spent on that one candidate.
    if (std::fabs(scaled - static_cast<long double>(whole)) > 1E-6L) continue;
    Compose(std::signbit(value), static_cast<unsigned long long>(whole), decimals, point, text);
    if (ReadsBack(text, value, separators)) return true;
  }
  return false;
}

// The fewest digits that the line reader reads back to `value`; the nearest text when none
// does.
void ValueText(const long double& value, std::string& text, const SeparatorPair& separators) {
  if (QuickText(value, text, separators)) return;
  // The correctly rounded shortest text, which the reader, exact for up to 19 digits and
  // moderate exponents, reads back in most other cases.
  char buffer[64];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  text.clear();
  for (const char* p = buffer; p != end; ++p) {
    if (*p == '.')
      text += separators.Decimal();
    else
      text += *p;
  }
  if (ReadsBack(text, value, separators)) return;
  text = RoundTripText(value, separators);
}

bool LineReadsBack(std::string_view line, const TRealPoint& point,
                   const SeparatorPair& separators) {
  long double x = 0.0L, y = 0.0L;
  return ReadDataLine(line, x, y, separators).Kind == DataLineKind::Point && SameBits(x, point.X) &&
         SameBits(y, point.Y);
}

}  // namespace

void AppendPointLines(const TRealPointArray& points, std::size_t from, std::size_t to,
                      std::string& text, std::vector<std::size_t>& inexact,
                      const SeparatorPair& separators) {
  std::string x, y, line;
  for (std::size_t i = from; i < to; ++i) {
    ValueText(points[i].X, x, separators);
    ValueText(points[i].Y, y, separators);
    line.assign(x).append(1, ' ').append(y);
    // The whole line as the exit reads it: a decimal separator that is the blank splits X.
    if (!LineReadsBack(line, points[i], separators)) inexact.push_back(i);
    text += line;
    text += '\n';
  }
}

}  // namespace fit
