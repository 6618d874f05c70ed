// Shared by the number text tests: fixed separators, a notice recorder, bit views.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/extended.h"
#include "report/notice.h"
#include "text/separators.h"

namespace fit::testing {

// "43E3:BF21E44003ACDD2C", with a leading '-' for a set sign bit: exact, and readable in a
// failure message.
inline std::string Hex(long double v) {
  return ExtendedBits::Of(v).Text();
}

inline long double FromBits(bool sign, std::uint16_t exponent, std::uint64_t significand) {
  return ExtendedBits{sign, exponent, significand}.Value();
}

// Every test runs with the separators "." and "," (never the machine's locale) and with
// the notices recorded; both are restored afterwards.
class TextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedSeparators_ = Separators();
    SetSeparators({".", ","});
    savedSink_ = SetNoticeSink([this](std::string_view text) { notices_.emplace_back(text); });
  }
  void TearDown() override {
    SetNoticeSink(savedSink_);
    SetSeparators(savedSeparators_);
  }

  std::vector<std::string> notices_;

 private:
  SeparatorPair savedSeparators_;
  TextSink savedSink_;
};

}  // namespace fit::testing
