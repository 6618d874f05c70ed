// Points written as data-area lines: the lines read back, as the area's exit reads them,
// to the points' own bits under the separators of the common locales; the values no text
// reaches, and a locale in which no line holds two numbers, are listed, not hidden.
#include "text/point_lines.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/extended.h"
#include "support/text_test_support.h"
#include "text/data_line.h"
#include "text/parse_real.h"
#include "text/separators.h"

namespace fit {
namespace {

using testing::FromBits;

using PointLinesTest = ::testing::Test;

std::string Lines(const TRealPointArray& points, std::vector<std::size_t>& inexact,
                  const SeparatorPair& separators = {}) {
  std::string text;
  AppendPointLines(points, 0, points.size(), text, inexact, separators);
  return text;
}

TEST_F(PointLinesTest, HeaderExamples) {
  struct Row {
    SeparatorPair Separators;
    TRealPoint Point;
    const char* Line;
  };
  const Row rows[] = {
      {{".", ","}, {0.5L, 0.071L}, "0.5 0.071\n"},
      {{".", ","}, {-0.0L, 1E-5L}, "-0 0.00001\n"},
      {{".", ","}, {2.0L / 3, 1E25L}, "0.6666666666666666667 1e+25\n"},
      {{",", "."}, {0.5L, 1234.5L}, "0,5 1234,5\n"},
      {{",", "\u202F"}, {-1.25L, 100000.0L}, "-1,25 100000\n"},
      {{".", "e"}, {1E25L, 2.0L}, "1E25 2\n"},
  };
  for (const Row& row : rows) {
    std::vector<std::size_t> inexact;
    EXPECT_EQ(Lines({row.Point}, inexact, row.Separators), row.Line);
    EXPECT_TRUE(inexact.empty());
  }
}

// Random values of every kind, under the separators of the C, German and French locales
// and a decimal point the line reader cannot shortcut: each line reads back to its point's
// bits, or its index is listed; listed ones stay as rare as the reader makes them.
TEST_F(PointLinesTest, EveryLineReadsBackOrIsListed) {
  const SeparatorPair pairs[] = {{".", ","}, {",", "."}, {",", "\u202F"}, {"\u066B", "\u066C"}};
  std::mt19937_64 random(20261226);
  for (const SeparatorPair& pair : pairs) {
    TRealPointArray points;
    for (int i = 0; i < 1200; ++i) {
      long double v = 0.0L;
      switch (i % 4) {
        case 0:  // a value with three decimals, as a data file holds them
          ParseReal(std::to_string(static_cast<long long>(random() % 2000000) - 1000000) + "." +
                        std::to_string(random() % 1000),
                    v, pair);
          break;
        case 1:  // any bits of a fit's magnitudes
          v = FromBits(random() & 1, static_cast<std::uint16_t>(0x3FFF - 80 + random() % 160),
                       random() | 0x8000000000000000ULL);
          break;
        case 2:  // a denormal or a zero
          v = FromBits(random() & 1, 0, random() >> (random() % 64));
          break;
        default:  // any normal value that is not NotANumberMark
          v = FromBits(random() & 1, static_cast<std::uint16_t>(1 + random() % 0x7FFE),
                       random() | 0x8000000000000000ULL);
      }
      points.push_back({v, -v});
    }
    std::vector<std::size_t> inexact;
    std::string text;
    AppendPointLines(points, 0, points.size(), text, inexact, pair);
    std::size_t start = 0, index = 0, listed = 0;
    for (; start < text.size(); ++index) {
      const std::size_t end = text.find('\n', start);
      ASSERT_NE(end, std::string::npos);
      const std::string line = text.substr(start, end - start);
      start = end + 1;
      long double x = 0.0L, y = 0.0L;
      const bool same = ReadDataLine(line, x, y, pair).Kind == DataLineKind::Point &&
                        ExtendedBits::Of(x) == ExtendedBits::Of(points[index].X) &&
                        ExtendedBits::Of(y) == ExtendedBits::Of(points[index].Y);
      const bool isListed = listed < inexact.size() && inexact[listed] == index;
      EXPECT_EQ(same, !isListed) << pair.Decimal() << " line " << index << ": " << line;
      if (isListed) ++listed;
    }
    EXPECT_EQ(index, points.size());
    EXPECT_EQ(listed, inexact.size());
    EXPECT_LT(inexact.size(), points.size() / 20) << pair.Decimal();
  }
}

TEST_F(PointLinesTest, UnreachableValuesAreListed) {
  // No text reaches this value (text/round_trip_text.h): it is written, and listed.
  const long double unreachable = FromBits(false, 0x4011, 0xFD00D78E6D61A8EB);
  std::vector<std::size_t> inexact;
  const std::string text = Lines({{1, 2}, {unreachable, 3}, {4, 5}}, inexact);
  EXPECT_EQ(inexact, (std::vector<std::size_t>{1}));
  EXPECT_EQ(text.substr(0, 4), "1 2\n");
  EXPECT_EQ(text.substr(text.size() - 4), "4 5\n");

  // The blank as the decimal separator: a fraction's separator ends the line's X, so only
  // whole numbers are exact.
  inexact.clear();
  EXPECT_EQ(Lines({{1, 2}, {0.5L, 3}, {4, -1.5L}}, inexact, {" ", ","}), "1 2\n0 5 3\n4 -1 5\n");
  EXPECT_EQ(inexact, (std::vector<std::size_t>{1, 2}));
}

}  // namespace
}  // namespace fit
