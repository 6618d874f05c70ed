// Arithmetic errors: the three kinds a real operation can raise, and the text a user sees.
//
// An arithmetic error ends the running event handler where it occurs (whatever the
// handler had already changed stays) and is shown by the top-level report: RunEventHandler
// (report/notice.h) catches it where control returns to the GUI toolkit.
//
//   ArithErrorText(ArithErrorKind::ZeroDivide) -> "Floating point division by zero"
//   ReportText("Floating point overflow")      -> "Floating point overflow."
//   ReportText("Done.")                        -> "Done."   (nothing after '.')
//   ReportText("(x)")                          -> "(x)"     (')' comes before '.')
#pragma once

#include <exception>
#include <string>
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

// The text of the top-level report: a full stop is appended when the last byte of `text`
// comes after '.' in byte order. An empty text stays empty.
std::string ReportText(std::string_view text);

}  // namespace fit
