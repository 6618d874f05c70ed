#include "core/scaling.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "core/points.h"
#include "support/core_test_support.h"

namespace fit {
namespace {

// Preset into every field and pixel, so that what was not stored shows.
constexpr long double kUntouchedScale = 0x1.5p+99L;
constexpr std::int32_t kUntouchedOffset = 0x5A5A5A5A;
constexpr TPoint kUntouchedPixel = {-7, -7};
constexpr long double kMax = std::numeric_limits<long double>::max();
constexpr long double kDenormMin = std::numeric_limits<long double>::denorm_min();

struct ScalingCase {
  const char* name;
  TRealPointArray points;
  std::int32_t width, height;
  std::optional<ArithErrorKind> kind;  // empty: completes
  TScaling scaling;                    // after the call, stored or untouched
  TPointArray pixels = {};             // completes: the pixels
};

// Scales were worked out with exact rational arithmetic rounded to a 64-bit significand,
// independently of this code.
constexpr long double k659 = 0x1.079999999999999ap+9L;   // 659 * 0.8, rounded
constexpr long double k271 = -0x1.b19999999999999ap+7L;  // 271 * -0.8, rounded
constexpr long double kU = kUntouchedScale;
constexpr std::int32_t kUO = kUntouchedOffset;
constexpr long double kBig = 0x1.f13cfd47ddd098p+53L;  // kBig * k659 = 2^63 - 223

// clang-format off
const ScalingCase kCases[] = {
    // YOffset = 243 - trunc(2.1 * YScale) = 243 - (-51): truncation toward zero.
    {"BuiltIn659x271", testing::BuiltInPoints(), 659, 271, {}, {0x1.079999999999999ap+7L, -0x1.85c0b81702e05c0cp+4L, -66, 294},
     {{65, 242}, {197, 198}, {329, 145}, {461, 101}, {593, 26}}},
    // From 0 the margins alone: 659 div 10 = 65 and 2439 div 10 = 243.
    {"Margins", {{0, 0}, {1, 1}}, 659, 271, {}, {k659, k271, 65, 243}, {{65, 243}, {592, 26}}},
    // trunc(5e9 * XScale) keeps its low 32 bits; 300000000 * 9 wraps to -1594967296.
    {"OffsetsWrap", {{5e9L, 0}, {5e9L + 1, 1}}, 659, 300'000'000, {}, {k659, -0x1.c9c38p+27L, 1109919809, -159496729},
     {{65, -159496729}, {592, -399496729}}},
    {"ZeroXRange",         {{1, 2}, {1, 3}},         659, 271, ArithErrorKind::ZeroDivide, {kU, kU, kUO, kUO}},
    {"ZeroYRange",         {{0, 2}, {1, 2}},         659, 271, ArithErrorKind::ZeroDivide, {k659, kU, kUO, kUO}},
    {"SinglePoint",        {{3, 4}},                 659, 271, ArithErrorKind::ZeroDivide, {kU, kU, kUO, kUO}},
    {"Empty",              {},                       659, 271, ArithErrorKind::ZeroDivide, {kU, kU, kUO, kUO}},
    {"ZeroWidthZeroRange", {{1, 2}, {1, 3}},         0,   271, ArithErrorKind::InvalidOp,  {kU, kU, kUO, kUO}},  // 0 / 0
    {"QuotientOverflows",  {{0, 0}, {kDenormMin, 1}}, 659, 271, ArithErrorKind::Overflow,  {kU, kU, kUO, kUO}},
    {"RangeOverflows",     {{-kMax, 0}, {kMax, 1}},  659, 271, ArithErrorKind::Overflow,   {kU, kU, kUO, kUO}},
    // minX * XScale is about 6e20, beyond 2^63: the X offset cannot be truncated.
    {"OffsetBeyondInt64",  {{0x1p70L, 0}, {0x1p70L + 1024, 1}}, 659, 271, ArithErrorKind::InvalidOp, {k659 / 1024, k271, kUO, kUO}},
    // trunc(minX * XScale) has the low 32 bits -223, so XOffset = 288 and the first pixel
    // column is 2^63 + 65: every field stored, no pixel.
    {"PixelBeyondInt64",   {{kBig, 0}, {kBig + 1, 1}}, 659, 271, ArithErrorKind::InvalidOp, {k659, k271, 288, 243}},
};
// clang-format on

void PrintTo(const ScalingCase& c, std::ostream* os) {
  *os << c.name;
}

class ComputeScalingCases : public ::testing::TestWithParam<ScalingCase> {};

TEST_P(ComputeScalingCases, StoresFieldsAndPixelsUpToTheFirstError) {
  const ScalingCase& c = GetParam();
  TScaling scaling = {kUntouchedScale, kUntouchedScale, kUntouchedOffset, kUntouchedOffset};
  TPointArray screenPoints(3, kUntouchedPixel);  // a stale list of another length
  std::optional<ArithErrorKind> raised;
  try {
    ComputeScaling(c.points, c.width, c.height, screenPoints, scaling);
  } catch (const ArithError& e) {
    raised = e.Kind();
  }

  EXPECT_EQ(raised, c.kind);
  EXPECT_SAME_BITS(scaling.XScale, c.scaling.XScale);
  EXPECT_SAME_BITS(scaling.YScale, c.scaling.YScale);
  EXPECT_EQ(scaling.XOffset, c.scaling.XOffset);
  EXPECT_EQ(scaling.YOffset, c.scaling.YOffset);
  // The new length is given first, before anything can fail.
  ASSERT_EQ(screenPoints.size(), c.points.size());
  if (!c.kind) {
    EXPECT_EQ(screenPoints, c.pixels);
  } else {
    for (const TPoint& p : screenPoints) EXPECT_EQ(p, kUntouchedPixel);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, ComputeScalingCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ToScreen, TruncatesTowardZeroAndKeepsTheLow32Bits) {
  const TScaling unit = {1, -1, 0, 0};
  EXPECT_EQ(ToScreen(unit, -0.7L, 0.7L), (TPoint{0, 0}));  // -0.7 -> 0, not -1
  EXPECT_EQ(ToScreen(unit, 2.999L, -2.999L), (TPoint{2, 2}));
  const TScaling shifted = {0.5L, -0.5L, -3, 7};
  EXPECT_EQ(ToScreen(shifted, 5, 3), (TPoint{0, 5}));  // 2.5 - 3 = -0.5 -> 0; 7 - 1.5 -> 5
  // The ends that truncate: 2^63 - 1 (low 32 bits -1) and -2^63 (0).
  EXPECT_EQ(ToScreen(unit, 0x1.fffffffffffffffcp62L, 0x1p63L), (TPoint{-1, 0}));
  EXPECT_EQ(ToScreen({1, -1, 5, 0}, 0x1p32L, 0), (TPoint{5, 0}));
}

TEST(ToScreen, FailsBeyondTheIntegerOrExtendedRange) {
  const TScaling unit = {1, -1, 0, 0};
  const struct {
    const char* what;
    TScaling scaling;
    long double x, y;
    ArithErrorKind kind;
  } rows[] = {
      {"x = 2^63", unit, 0x1p63L, 0, ArithErrorKind::InvalidOp},
      {"x = 2^63 - 0.5", unit, 0x1.fffffffffffffffep62L, 0, ArithErrorKind::InvalidOp},
      {"YScale * y below -2^63", unit, 0, 0x1p63L + 0x1p11L, ArithErrorKind::InvalidOp},
      {"XScale * x overflows", {kMax, -1, 0, 0}, 2, 0, ArithErrorKind::Overflow},
      {"max + XOffset, beyond the integers", {1, -1, 1, 0}, kMax, 0, ArithErrorKind::InvalidOp},
  };
  for (const auto& row : rows)
    EXPECT_EQ(KindOf([&] { ToScreen(row.scaling, row.x, row.y); }), row.kind) << row.what;
}

}  // namespace
}  // namespace fit
