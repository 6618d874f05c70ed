/*
 * Throws the ArithError for a failed check, so control never returns to the caller's arithmetic.
 */
#include "core/checked_arith.h"

namespace fit {

void RaiseArithError(ArithErrorKind kind) {
  throw ArithError(kind);
}

}  // namespace fit
