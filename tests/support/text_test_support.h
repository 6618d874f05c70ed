// Shared by the number text tests and the data area's (targets that link fit_text): fixed
// separators and recorded notices.
#pragma once

#include <gtest/gtest.h>

#include "support/bits.h"
#include "support/expect_throw.h"
#include "support/notice_recorder.h"
#include "text/separators.h"

namespace fit::testing {

// Every test runs with the separators "." and "," (never the machine's locale) and with
// the notices recorded; both are restored afterwards.
class TextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedSeparators_ = Separators();
    SetSeparators({".", ","});
  }
  void TearDown() override { SetSeparators(savedSeparators_); }

  // Lives as long as the fixture: from before SetUp to after TearDown.
  NoticeRecorder notices_;

 private:
  SeparatorPair savedSeparators_;
};

}  // namespace fit::testing
