#include "core/checked_arith.h"

namespace fit {

void RaiseArithError(ArithErrorKind kind) {
  throw EArithError(kind);
}

}  // namespace fit
