#include "core/arith_error.h"

namespace fit {

std::string_view ArithErrorText(ArithErrorKind kind) {
  switch (kind) {
    case ArithErrorKind::ZeroDivide:
      return "Floating point division by zero";
    case ArithErrorKind::InvalidOp:
      return "Invalid floating point operation";
    case ArithErrorKind::Overflow:
      return "Floating point overflow";
  }
  return "Invalid floating point operation";
}

const char* ArithError::what() const noexcept {
  // The texts are string literals, so data() is NUL-terminated.
  return ArithErrorText(kind_).data();
}

}  // namespace fit
