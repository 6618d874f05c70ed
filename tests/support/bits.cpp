/*
 * Formats long doubles and compares them by their bits, giving the EXPECT_SAME_BITS macro its
 * verdict and failure text.
 */
#include "support/bits.h"

#include <cstdio>

namespace fit::testing {

std::string BitsAndHexFloat(long double v) {
  // Ample: an 80-bit value in this format takes under 30 characters.
  char hexFloat[64];
  std::snprintf(hexFloat, sizeof hexFloat, "%La", v);
  return Hex(v) + " (" + hexFloat + ")";
}

::testing::AssertionResult SameBits(const char* actualExpr, const char* expectedExpr,
                                    long double actual, long double expected) {
  // Comparing with == would take -0 for +0 and fail a NaN against itself.
  if (ExtendedBits::Of(actual) == ExtendedBits::Of(expected)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << actualExpr << " is " << BitsAndHexFloat(actual) << ", expected " << expectedExpr
         << " = " << BitsAndHexFloat(expected);
}

}  // namespace fit::testing
