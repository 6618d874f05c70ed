/*
 * Runs ApplicationTitle over a table of paths and expected titles.
 */
#include "app/app_title.h"

#include <gtest/gtest.h>

namespace fit {
namespace {

TEST(ApplicationTitle, FileNameUpToFirstDotWithTailLowerCased) {
  // The first character keeps its case, so linefit stays lower; .hidden has its first dot at the
  // start, leaving nothing.
  const struct {
    const char* path;
    const char* title;
  } cases[] = {
      {"FitTool.exe", "Fittool"},
      {"/usr/local/bin/LineFit", "Linefit"},
      {"build/default/src/app/linefit", "linefit"},
      {"a.b.c", "a"},
      {"ABC", "Abc"},
      {"lower", "lower"},
      {".hidden", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ApplicationTitle(c.path), c.title) << c.path;
}

}  // namespace
}  // namespace fit
