// The window's scale without a window: the rounding rule and the plot bitmap's size.
#include <gtest/gtest.h>

#include "canvas/window_scale.h"

namespace fit {
namespace {

TEST(WindowScale, HeaderExamples) {
  EXPECT_EQ(ScaledLength(659, 1.25), 824);
  EXPECT_EQ(ScaledLength(271, 1.25), 339);
  EXPECT_EQ(ScaledLength(35, 1.5), 53);
  EXPECT_EQ(ScaledLength(271, 1.5), 407);
  EXPECT_EQ(ScaledLength(10, 1.15), 12);
  EXPECT_EQ(ScaledLength(942, 1), 942);
  EXPECT_EQ(PlotBitmapSize(1), QSize(659, 271));
  EXPECT_EQ(PlotBitmapSize(1.25), QSize(824, 339));
  EXPECT_EQ(PlotBitmapSize(1.5), QSize(989, 407));
  EXPECT_EQ(PlotBitmapSize(2), QSize(1318, 542));
  EXPECT_DOUBLE_EQ(WindowScale(nullptr), 1);
  EXPECT_DOUBLE_EQ(LayoutScale(nullptr), 1);
}

// The nearest integer, a half rounded up, also where the double of a decimal scale lies
// just below or above the exact product.
TEST(WindowScale, RoundingTable) {
  const struct {
    int a;
    double s;
    int scaled;
  } rows[] = {
      {0, 1.5, 0},      {1, 1.5, 2},      {3, 1.5, 5},       {5, 1.5, 8},
      {1, 1.25, 1},     {2, 1.25, 3},     {3, 1.25, 4},      {22, 1.25, 28},    // 27.5
      {15, 1.1, 17},    {5, 1.1, 6},      {11, 1.75, 19},    {19, 1.75, 33},    // 33.25
      {10, 1.15, 12},   {30, 1.15, 35},   {942, 1.15, 1083}, {578, 1.15, 665},  // 664.7
      {659, 0.75, 494}, {271, 0.75, 203}, {659, 16, 10544},  {1 << 20, 16, 1 << 24},
      {659, 2.5, 1648}, {271, 2.5, 678},  {7, 0.25, 2},      {6, 0.25, 2},  // 1.5
  };
  for (const auto& r : rows) EXPECT_EQ(ScaledLength(r.a, r.s), r.scaled) << r.a << " x " << r.s;
}

}  // namespace
}  // namespace fit
