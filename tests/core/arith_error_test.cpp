/*
 * Pins the exact messages of the zero-divide, invalid-operation and overflow kinds, both from
 * ArithErrorText and from what() of an ArithError built from a kind.
 */
#include "core/arith_error.h"

#include <gtest/gtest.h>

namespace fit {
namespace {

TEST(ArithErrorText, EachKindHasItsText) {
  EXPECT_EQ(ArithErrorText(ArithErrorKind::ZeroDivide), "Floating point division by zero");
  EXPECT_EQ(ArithErrorText(ArithErrorKind::InvalidOp), "Invalid floating point operation");
  EXPECT_EQ(ArithErrorText(ArithErrorKind::Overflow), "Floating point overflow");
  EXPECT_STREQ(ArithError(ArithErrorKind::Overflow).what(), "Floating point overflow");
}

}  // namespace
}  // namespace fit
