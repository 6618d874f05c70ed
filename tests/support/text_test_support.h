// Shared by the number text tests and the data area's (targets that link fit_text): the
// exact views of values and the exception checks they use. Each call that reads or writes
// a number is given its separators ("." and "," unless a test says otherwise), never the
// machine's locale, and each notice is checked where the call returns it.
#pragma once

#include <gtest/gtest.h>

#include "support/bits.h"
#include "support/expect_throw.h"
#include "text/separators.h"

namespace fit::testing {

class TextTest : public ::testing::Test {};

}  // namespace fit::testing
