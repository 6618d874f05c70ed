/*
 * Keeps the files written by name in one scratch directory, created once per process, while
 * reading takes a path as given.
 */
#include "support/temp_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace fit::testing {

const std::string& ScratchDir() {
  static const std::string dir = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string d = std::string(tmp != nullptr ? tmp : "/tmp") + "/linefit_test_XXXXXX";
    EXPECT_NE(mkdtemp(d.data()), nullptr);
    return d;
  }();
  return dir;
}

std::string WriteFile(const std::string& name, const std::string& text) {
  const std::string path = ScratchDir() + "/" + name;
  // The temporary stream is flushed and closed at the end of this statement, before the caller
  // gets the path.
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace fit::testing
