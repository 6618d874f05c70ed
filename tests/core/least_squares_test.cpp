#include "core/least_squares.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

#include "core/points.h"
#include "support/core_test_support.h"

namespace fit {
namespace {

constexpr const char* kNotice = "LeastSquares() Error - X or Y  values cannot all be the same";
// Preset into M, B and R, so that a value the fit did not store shows as this one.
constexpr long double kUntouched = 0x1.5p+99L;
constexpr long double kMax = std::numeric_limits<long double>::max();

// Fits, shows the notice, or raises an arithmetic error of the kind named.
enum class Outcome { Fits, Notice, ZeroDivide, InvalidOp, Overflow };

struct FitCase {
  const char* name;
  TRealPointArray points;
  Outcome outcome;
  // What M, B and R hold afterwards, also after an error.
  long double M = kUntouched, B = kUntouched, R = kUntouched;
};

std::optional<ArithErrorKind> KindRaised(Outcome outcome) {
  switch (outcome) {
    case Outcome::ZeroDivide:
      return ArithErrorKind::ZeroDivide;
    case Outcome::InvalidOp:
      return ArithErrorKind::InvalidOp;
    case Outcome::Overflow:
      return ArithErrorKind::Overflow;
    default:
      return std::nullopt;
  }
}

TRealPointArray YAllEqual(int n, long double y) {
  TRealPointArray points;
  for (int i = 0; i < n; ++i) points.push_back({static_cast<long double>(i), y});
  return points;
}

TRealPointArray SixPoints() {
  return {{0.2L, 8.59L}, {1.6L, 6.44L}, {2.7L, 5.89L}, {3.3L, 4.41L}, {4.7L, 4.51L}, {5.5L, 5.96L}};
}

// Expected values were worked out with exact rational arithmetic on the points as held,
// rounded once to a 64-bit significand, independently of this code.
const FitCase kCases[] = {
    {"BuiltIn", testing::BuiltInPoints(), Outcome::Fits, 0x1.170a3d70a3d70a3ep+1L,
     -0x1.5c28f5c28f5c28fap-2L, 0x1.fd3e2c95c04cc016p-1L},
    {"Rising", {{0, 0}, {1, 1}}, Outcome::Fits, 1, 0, 1},
    {"Falling", {{0, 3}, {1, 1}, {2, -1}}, Outcome::Fits, -2, 3, -1},
    {"SixPoints", SixPoints(), Outcome::Fits, -0x1.25167e64afaa4f44p-1L, 0x1.ebc64d439fbdbb98p+2L,
     -0x1.775c85a24abafbc6p-1L},
    {"Empty", {}, Outcome::Notice, 0, 0, 0},
    {"SinglePoint", {{3, 4}}, Outcome::Notice, 0, 0, 0},
    {"SameX", {{2, 1}, {2, 5}}, Outcome::Notice, 0, 0, 0},
    {"AllYEqual", {{0, 2}, {1, 2}, {2, 2}}, Outcome::Notice, 0, 0, 0},
    {"XAllPointOne", {{0.1L, 1}, {0.1L, 2}, {0.1L, 3}}, Outcome::Notice, 0, 0, 0},
    // X that differ in their last bits fit: the slope is 1 / 2^-40.
    {"XDifferInLastBits",
     {{1, 5}, {1 + 0x1p-40L, 6}},
     Outcome::Fits,
     0x1p40L,
     -0x1.fffffffff6p+39L,
     1},
    // Equal Y fail whatever their value's binary form, however many.
    {"FiveYPointOne", YAllEqual(5, 0.1L), Outcome::Notice, 0, 0, 0},
    {"EightYPointOne", YAllEqual(8, 0.1L), Outcome::Notice, 0, 0, 0},
    {"ElevenYSevenPointThree", YAllEqual(11, 7.3L), Outcome::Notice, 0, 0, 0},
    {"ThreeYFourPointSeven", YAllEqual(3, 4.7L), Outcome::Notice, 0, 0, 0},
    {"YMaxTwice", {{1, kMax}, {2, kMax}}, Outcome::Notice, 0, 0, 0},
    // Squares and products far past the range inside the sums, results within it.
    {"SquareOfHugeX", {{0, 0}, {0x1p8192L, 1}}, Outcome::Fits, 0x1p-8192L, 0, 1},
    {"ProductOfHugeX",
     {{0, 0}, {0x1.8p8191L, 1}},
     Outcome::Fits,
     0x1.5555555555555556p-8192L,
     0,
     1},
    {"ProductOfHugeY", {{0, 0}, {1, 0x1.8p8191L}}, Outcome::Fits, 0x1.8p8191L, 0, 1},
    {"SubnormalX",
     {{0, 0}, {0x1p-16445L, 0x1p-16000L}, {0x1p-16444L, 0x1p-15999L}},
     Outcome::Fits,
     0x1p445L,
     0,
     1},
    // Results past the range: M is 2^-30 / 2^-16440, then 2·max; then B is 1.5·max with M
    // already stored.
    {"SlopeQuotient", {{0, 0}, {0x1p-8220L, 0x1p8190L}}, Outcome::Overflow},
    {"SlopeOfExtremes", {{0, -kMax}, {1, kMax}}, Outcome::Overflow},
    {"InterceptPastTheRange", {{1, kMax}, {2, kMax / 2}}, Outcome::Overflow, -kMax / 2},
};

void PrintTo(const FitCase& c, std::ostream* os) {
  *os << c.name;
}

class LeastSquaresCases : public ::testing::TestWithParam<FitCase> {};

TEST_P(LeastSquaresCases, GivesExactResultsNoticeOrError) {
  const FitCase& c = GetParam();
  long double M = kUntouched, B = kUntouched, R = kUntouched;
  std::optional<ArithErrorKind> raised;
  std::string_view notice = "(none: an arithmetic error)";
  try {
    notice = LeastSquares(c.points, M, B, R);
  } catch (const ArithError& e) {
    raised = e.Kind();
  }

  EXPECT_EQ(raised, KindRaised(c.outcome));
  if (c.outcome == Outcome::Notice) {
    EXPECT_EQ(notice, kNotice);
  } else if (!raised) {
    EXPECT_EQ(notice, "");
  }
  EXPECT_SAME_BITS(M, c.M);
  EXPECT_SAME_BITS(B, c.B);
  EXPECT_SAME_BITS(R, c.R);
}

INSTANTIATE_TEST_SUITE_P(Table, LeastSquaresCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace fit
