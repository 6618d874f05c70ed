#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>

#include "text/separators.h"
#include "text_test_support.h"

namespace fit {
namespace {

using SeparatorsTest = testing::TextTest;

TEST_F(SeparatorsTest, OnlyOneUtf8CharacterIsAccepted) {
  SetSeparators({"\xD9\xAB", "\xE2\x80\xAF"});
  EXPECT_EQ(Separators().Decimal, "\xD9\xAB");
  EXPECT_EQ(Separators().Thousands, "\xE2\x80\xAF");
  for (const char* bad : {"", "ab", "\xC0\xAE", "\xE2\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                          "\x80", "\xFF", ".."}) {
    EXPECT_THROW(SetSeparators({bad, ","}), std::invalid_argument) << bad;
    EXPECT_THROW(SetSeparators({".", bad}), std::invalid_argument) << bad;
  }
  EXPECT_EQ(Separators().Decimal, "\xD9\xAB");  // unchanged by the refused ones
  EXPECT_TRUE(IsOneUtf8Character("\xF0\x9F\x98\x80"));
  EXPECT_TRUE(IsOneUtf8Character(std::string_view("\0", 1)));
}

// Restores an environment variable at the end of a scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST_F(SeparatorsTest, LoadSeparatorsReadsTheEnvironmentNotTheGlobalLocale) {
  const std::string global_before = std::setlocale(LC_ALL, nullptr);
  SetSeparators({"\xD9\xAB", ";"});
  {
    // The C locale: "." and an empty thousands separator, which falls back to ",".
    ScopedEnv all("LC_ALL", "C");
    LoadSeparators();
    EXPECT_EQ(Separators().Decimal, ".");
    EXPECT_EQ(Separators().Thousands, ",");
  }
  SetSeparators({"\xD9\xAB", ";"});
  {
    // A locale that cannot be opened gives both defaults.
    ScopedEnv all("LC_ALL", "xx_NOWHERE.UTF-8");
    LoadSeparators();
    EXPECT_EQ(Separators().Decimal, ".");
    EXPECT_EQ(Separators().Thousands, ",");
  }
  EXPECT_EQ(std::setlocale(LC_ALL, nullptr), global_before);
}

}  // namespace
}  // namespace fit
