// Files a test writes for the program to read, in one directory made for the test program
// on its first use (under $TMPDIR, else /tmp) and left behind for a look after a failure.
//
//   WriteFile("points.txt", "1 2\n3 4\n")  -> "/tmp/linefit_test_a1B2c3/points.txt"
//   ReadFile("/tmp/linefit_test_a1B2c3/points.txt")  -> "1 2\n3 4\n"
//   ReadFile("/no/such/file")  -> ""
#pragma once

#include <string>

namespace fit::testing {

// The test program's directory; a failure to make it fails the test that asked first.
const std::string& ScratchDir();

// Writes `text` byte for byte to ScratchDir()/name, replacing any earlier file; its path.
std::string WriteFile(const std::string& name, const std::string& text);

// The bytes of the file at `path`; empty if it cannot be read.
std::string ReadFile(const std::string& path);

}  // namespace fit::testing
