// Helpers shared by the fitting-core tests: bit-exact comparison of extended reals, the
// kind of a raised arithmetic error, and a recorder for notices.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/extended.h"
#include "core/points.h"
#include "report/arith_error.h"
#include "report/notice.h"

namespace fit {

inline std::string Hex(long double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%La", v);
  return text;
}

// Equal bit for bit (so -0 differs from +0), printed as hex floats on failure.
inline ::testing::AssertionResult SameBits(const char* actualExpr, const char* expectedExpr,
                                           long double actual, long double expected) {
  if (ExtendedBits::Of(actual) == ExtendedBits::Of(expected)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actualExpr << " is " << Hex(actual) << ", expected "
                                       << expectedExpr << " = " << Hex(expected);
}
#define EXPECT_SAME_BITS(actual, expected) EXPECT_PRED_FORMAT2(::fit::SameBits, actual, expected)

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

// Records every notice shown while it lives, then puts the previous sink back.
class NoticeRecorder {
 public:
  NoticeRecorder()
      : previous_(SetNoticeSink([this](std::string_view text) { texts.emplace_back(text); })) {}
  ~NoticeRecorder() { SetNoticeSink(std::move(previous_)); }
  NoticeRecorder(const NoticeRecorder&) = delete;
  NoticeRecorder& operator=(const NoticeRecorder&) = delete;

  std::vector<std::string> texts;

 private:
  TextSink previous_;
};

}  // namespace fit
