// Arithmetic errors: the three kinds a real operation can raise, and the text a user sees.
//
// An arithmetic error ends the running event handler where it occurs (whatever the
// handler had already changed stays) and becomes the top-level report: RunEventHandler
// (report/notice.h) catches it where control returns to the GUI toolkit.
//
//   ArithErrorText(ArithErrorKind::ZeroDivide)      -> "Floating point division by zero"
//   ArithError(ArithErrorKind::Overflow).what()      -> "Floating point overflow"
//   reported by RunEventHandler (report/notice.h) as "Floating point overflow."
#pragma once

#include <exception>
#include <string_view>

namespace fit {

enum class ArithErrorKind {
  ZeroDivide,  // a non-zero value divided by zero
  InvalidOp,   // 0 / 0, square root of a negative, truncation outside the 64-bit range
  Overflow,    // a finite operation whose rounded result is beyond the largest extended
};

std::string_view ArithErrorText(ArithErrorKind kind);

class ArithError : public std::exception {
 public:
  explicit ArithError(ArithErrorKind kind) : kind_(kind) {}
  ArithErrorKind Kind() const noexcept { return kind_; }
  const char* what() const noexcept override;

 private:
  ArithErrorKind kind_;
};

}  // namespace fit
