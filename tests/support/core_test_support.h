// Helpers shared by the fitting-core tests: the kind of a raised arithmetic error, and
// printing points and kinds in failure messages, with the support headers they use.
#pragma once

#include <gtest/gtest.h>

#include <ostream>

#include "core/arith_error.h"
#include "core/points.h"
#include "support/bits.h"
#include "support/built_in_points.h"
#include "support/expect_throw.h"

namespace fit {

inline void PrintTo(const TPoint& p, std::ostream* os) {
  *os << '(' << p.X << ", " << p.Y << ')';
}
inline void PrintTo(ArithErrorKind kind, std::ostream* os) {
  *os << ArithErrorText(kind);
}

// Runs op and returns the kind it raised; a test failure when it raises nothing.
template <class Op>
ArithErrorKind KindOf(Op&& op) {
  try {
    op();
  } catch (const ArithError& e) {
    return e.Kind();
  }
  ADD_FAILURE() << "no arithmetic error raised";
  return ArithErrorKind::InvalidOp;
}

}  // namespace fit
