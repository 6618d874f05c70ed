#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

#include "support/text_test_support.h"
#include "text/separators.h"

// glibc's newlocale (2.36) does not free the search list it builds from LOCPATH, once per
// call; the decimal-comma test below sets LOCPATH, so the leak checker of the sanitizer
// build is told about that list (and nothing else).
extern "C" const char* __lsan_default_suppressions() {
  return "leak:__argz_add_sep\n";
}

namespace fit {
namespace {

using SeparatorsTest = testing::TextTest;

constexpr const char* kNotOneCharacter = "a number separator must be exactly one UTF-8 character";

TEST_F(SeparatorsTest, OnlyOneUtf8CharacterIsAccepted) {
  SeparatorPair pair{"\xD9\xAB", "\xE2\x80\xAF"};
  EXPECT_EQ(pair.Decimal(), "\xD9\xAB");
  EXPECT_EQ(pair.Thousands(), "\xE2\x80\xAF");
  for (const char* bad : {"", "ab", "\xC0\xAE", "\xE2\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                          "\x80", "\xFF", ".."}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW_MSG(SeparatorPair(bad, ","), std::invalid_argument, kNotOneCharacter);
    EXPECT_THROW_MSG(SeparatorPair(".", bad), std::invalid_argument, kNotOneCharacter);
    EXPECT_THROW_MSG(pair = SeparatorPair(bad, ","), std::invalid_argument, kNotOneCharacter);
  }
  EXPECT_EQ(pair.Decimal(), "\xD9\xAB");  // unchanged by a refused assignment
  EXPECT_EQ(SeparatorPair(), SeparatorPair(".", ","));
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
  const std::string globalBefore = std::setlocale(LC_ALL, nullptr);
  {
    // The C locale: "." and an empty thousands separator, which falls back to ",".
    ScopedEnv all("LC_ALL", "C");
    const SeparatorPair loaded = LoadSeparators();
    EXPECT_EQ(loaded.Decimal(), ".");
    EXPECT_EQ(loaded.Thousands(), ",");
  }
  {
    // A locale that cannot be opened gives both defaults.
    ScopedEnv all("LC_ALL", "xx_NOWHERE.UTF-8");
    const SeparatorPair loaded = LoadSeparators();
    EXPECT_EQ(loaded.Decimal(), ".");
    EXPECT_EQ(loaded.Thousands(), ",");
  }
  EXPECT_EQ(std::setlocale(LC_ALL, nullptr), globalBefore);
}

// Real locales built from the system's sources at test time into a temporary LOCPATH, so
// that the test needs no locale installed on the machine: de_DE (decimal comma, thousands
// ".") and fr_FR (decimal comma, thousands U+202F, three bytes in UTF-8). A program that
// ignored the locale would read "." and "," here.
TEST_F(SeparatorsTest, LoadSeparatorsReadsARealDecimalCommaLocale) {
  if (std::system("command -v localedef >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "localedef is not installed (Debian: libc-bin), so no decimal-comma locale "
                    "can be built for this test";
  std::string pattern = ::testing::TempDir() + "linefit-locales-XXXXXX";
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path dir = pattern;
  struct RemoveAll {
    std::filesystem::path path;
    ~RemoveAll() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  } cleanup{dir};
  for (const char* name : {"de_DE", "fr_FR"}) {
    const std::string out = (dir / (std::string(name) + ".UTF-8")).string();
    // -c: write the locale even when localedef warns about its source.
    const std::string command =
        std::string("localedef -c -i ") + name + " -f UTF-8 '" + out + "' >/dev/null 2>&1";
    (void)std::system(command.c_str());
    if (!std::filesystem::exists(std::filesystem::path(out) / "LC_NUMERIC"))
      GTEST_SKIP() << "localedef could not build " << name
                   << ".UTF-8: the locale sources are missing (Debian package: locales)";
  }

  const std::string globalBefore = std::setlocale(LC_ALL, nullptr);
  ScopedEnv locpath("LOCPATH", dir.c_str());
  ScopedEnv lang("LANG", "C");
  ScopedEnv numeric("LC_NUMERIC", nullptr);
  using Pair = std::pair<std::string, std::string>;
  const auto load = [] {
    const SeparatorPair loaded = LoadSeparators();
    return std::pair(loaded.Decimal(), loaded.Thousands());
  };
  {
    ScopedEnv all("LC_ALL", "de_DE.UTF-8");
    EXPECT_EQ(load(), Pair(",", "."));
  }
  {
    ScopedEnv all("LC_ALL", "fr_FR.UTF-8");
    EXPECT_EQ(load(), Pair(",", "\xE2\x80\xAF"));
  }
  {
    // LC_NUMERIC chooses when LC_ALL is unset; LC_ALL overrides it.
    ScopedEnv all("LC_ALL", nullptr);
    ScopedEnv de("LC_NUMERIC", "de_DE.UTF-8");
    EXPECT_EQ(load(), Pair(",", "."));
    ScopedEnv c("LC_ALL", "C");
    EXPECT_EQ(load(), Pair(".", ","));
  }
  EXPECT_EQ(std::setlocale(LC_ALL, nullptr), globalBefore);
}

}  // namespace
}  // namespace fit
