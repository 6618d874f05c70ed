// Shared by the number text tests and the data area's (targets that link fit_text):
// recorded notices.
#pragma once

#include <gtest/gtest.h>

#include "support/bits.h"
#include "support/expect_throw.h"
#include "support/notice_recorder.h"
#include "text/separators.h"

namespace fit::testing {

// Every test runs with the notices recorded, and restored afterwards. Each call that reads
// or writes a number is given its separators ("." and "," unless a test says otherwise),
// never the machine's locale.
class TextTest : public ::testing::Test {
 protected:
  // Lives as long as the fixture: from before SetUp to after TearDown.
  NoticeRecorder notices_;
};

}  // namespace fit::testing
