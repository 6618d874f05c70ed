// Shared by the number text tests: fixed separators.
#pragma once

#include <gtest/gtest.h>

#include "support/bits.h"
#include "support/expect_throw.h"
#include "text/separators.h"

namespace fit::testing {

// Every test runs with the separators "." and "," (never the machine's locale); they are
// restored afterwards.
class TextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedSeparators_ = Separators();
    SetSeparators({".", ","});
  }
  void TearDown() override { SetSeparators(savedSeparators_); }

 private:
  SeparatorPair savedSeparators_;
};

}  // namespace fit::testing
