#include "core/least_squares.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

#include "core/points.h"
#include "core_test_support.h"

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

// Regrouping the formulas (M from the centred sums, B from the means, R's numerator as
// SumX·(SumY/n), R as a quotient by Sx then by Sy) changes the last bits of these results.
TRealPointArray SixPoints() {
  return {{0.2L, 8.59L}, {1.6L, 6.44L}, {2.7L, 5.89L}, {3.3L, 4.41L}, {4.7L, 4.51L}, {5.5L, 5.96L}};
}

// Expected values were worked out with exact rational arithmetic rounded to a 64-bit
// significand after each operation, independently of this code.
const FitCase kCases[] = {
    {"BuiltIn", testing::BuiltInPoints(), Outcome::Fits, 0x1.170a3d70a3d70a3ep+1L,
     -0x1.5c28f5c28f5c29p-2L, 0x1.fd3e2c95c04cc018p-1L},
    {"Rising", {{0, 0}, {1, 1}}, Outcome::Fits, 1, 0, 0x1.0000000000000002p+0L},  // R = 1+2^-63
    {"Falling", {{0, 3}, {1, 1}, {2, -1}}, Outcome::Fits, -2, 3, -0x1.0000000000000002p+0L},
    {"SixPoints", SixPoints(), Outcome::Fits, -0x1.25167e64afaa4f44p-1L, 0x1.ebc64d439fbdbb96p+2L,
     -0x1.775c85a24abafbbp-1L},
    {"Empty", {}, Outcome::Notice, 0, 0, 0},
    {"SinglePoint", {{3, 4}}, Outcome::Notice, 0, 0, 0},
    {"SameX", {{2, 1}, {2, 5}}, Outcome::Notice, 0, 0, 0},
    {"AllYEqual", {{0, 2}, {1, 2}, {2, 2}}, Outcome::Notice, 0, 0, 0},
    {"XDifferInLastBits", {{1, 5}, {1 + 0x1p-40L, 6}}, Outcome::Notice, 0, 0, 0},
    {"XAllPointOne", {{0.1L, 1}, {0.1L, 2}, {0.1L, 3}}, Outcome::Notice, 0, 0, 0},
    // All Y equal, yet rounding makes the Y products differ: the test passes.
    {"FiveYPointOne", YAllEqual(5, 0.1L), Outcome::Fits, 0, 0.1L, 0},
    // The Y variance term rounds negative; M and B were stored before the square root.
    {"EightYPointOne", YAllEqual(8, 0.1L), Outcome::InvalidOp, -0x1.8618618618618618p-68L,
     0x1.99999999999999a2p-4L},
    // The Y variance term rounds to zero: a non-zero numerator over Sx·Sy = 0 ...
    {"ElevenYSevenPointThree", YAllEqual(11, 7.3L), Outcome::ZeroDivide, 0x1.b14bbdfd760e6304p-62L,
     0x1.d33333333333332cp+2L},
    // ... and 0 / 0 when the numerator of R is zero as well.
    {"ThreeYFourPointSeven", YAllEqual(3, 4.7L), Outcome::InvalidOp, 0, 0x1.2cccccccccccccccp+2L},
    // Near the limit of the range: a square in the loop, a product of the test (n·SumX2,
    // then n·SumY2 with SumX2, SumY2 themselves finite), and the quotient of M.
    {"SquareInLoop", {{0, 0}, {0x1p8192L, 1}}, Outcome::Overflow},
    {"SumInLoop", {{1, kMax}, {2, kMax}}, Outcome::Overflow},
    {"TestProductX", {{0, 0}, {0x1.8p8191L, 1}}, Outcome::Overflow},
    {"TestProductY", {{0, 0}, {1, 0x1.8p8191L}}, Outcome::Overflow},
    {"SlopeQuotient", {{0, 0}, {0x1p-8220L, 0x1p8190L}}, Outcome::Overflow},  // 2^-30 / 2^-16440
};

void PrintTo(const FitCase& c, std::ostream* os) {
  *os << c.name;
}

class LeastSquaresCases : public ::testing::TestWithParam<FitCase> {};

TEST_P(LeastSquaresCases, GivesExactResultsNoticeOrError) {
  const FitCase& c = GetParam();
  testing::NoticeRecorder notices;
  long double M = kUntouched, B = kUntouched, R = kUntouched;
  std::optional<ArithErrorKind> raised;
  try {
    LeastSquares(c.points, M, B, R);
  } catch (const ArithError& e) {
    raised = e.Kind();
  }

  EXPECT_EQ(raised, KindRaised(c.outcome));
  if (c.outcome == Outcome::Notice)
    EXPECT_EQ(notices.Texts, std::vector<std::string>{kNotice});
  else
    EXPECT_TRUE(notices.Texts.empty());
  EXPECT_SAME_BITS(M, c.M);
  EXPECT_SAME_BITS(B, c.B);
  EXPECT_SAME_BITS(R, c.R);
}

INSTANTIATE_TEST_SUITE_P(Table, LeastSquaresCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace fit
