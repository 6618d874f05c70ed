// GetNextNumber over any line, from any position, and the two reads a data line gets.
//
// Input: the separators, one byte for the start position (1 to the line's length + 3),
// then the line.
// Checks: no exception; the result is 0, -1 or a position beyond `from` and at most one
// past the trimmed rest; 0 leaves the value alone and gives no notice; -1 gives exactly one
// notice, of the documented form naming the line, and NotANumberMark; a position comes
// with a finite value other than NotANumberMark and no notice.
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fuzz_input.h"
#include "text/line_reader.h"
#include "text/separators.h"

namespace {

using fit::fuzz::Hex;
using fit::fuzz::SameBits;

std::vector<std::string> notices;

bool EndsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// One read, checked against the contract; returns its result.
int Read(std::string_view line, int from, const fit::SeparatorPair& separators) {
  const long double untouched = -0x1.5p-7L;
  long double value = untouched;
  notices.clear();
  int result = 0;
  try {
    fit::NumberRead read = fit::GetNextNumber(line, from, value, separators);
    result = read.Position;
    if (!read.Notice.empty()) notices.push_back(std::move(read.Notice));
  } catch (...) {
    FUZZ_CHECK(false, "GetNextNumber raised");
  }
  const long long len = static_cast<long long>(line.size());
  const long long restLen = from <= len ? len - from + 1 : 0;
  if (result == 0) {
    FUZZ_CHECK(notices.empty(), "result 0 with a notice");
    FUZZ_CHECK(SameBits(value, untouched), "result 0 changed the value to %s", Hex(value).c_str());
  } else if (result == -1) {
    FUZZ_CHECK(notices.size() == 1, "result -1 with %zu notices", notices.size());
    FUZZ_CHECK(SameBits(value, fit::NotANumberMark), "result -1 with value %s", Hex(value).c_str());
    const std::string& n = notices[0];
    const std::string tail =
        " of line " + std::string(line) + " is not a valid number, line will be ignored";
    FUZZ_CHECK(n.rfind("The string ", 0) == 0 && EndsWith(n, tail), "notice: %s", n.c_str());
  } else {
    FUZZ_CHECK(result > from && result <= from + restLen + 1, "result %d from %d, rest %lld",
               result, from, restLen);
    FUZZ_CHECK(notices.empty(), "a position with a notice");
    FUZZ_CHECK(std::isfinite(value) && !SameBits(value, fit::NotANumberMark),
               "a position with value %s", Hex(value).c_str());
  }
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fit::fuzz::FuzzInput in(data, size);
  const fit::SeparatorPair separators = in.Separators();
  const std::uint8_t start = in.Byte();
  const std::string line(in.Rest());
  if (line.size() > 1 << 16) return 0;

  const int from = 1 + start % (static_cast<int>(line.size()) + 3);
  Read(line, from, separators);

  // As the data area reads a line: X from 1, Y from where X ended.
  const int p = Read(line, 1, separators);
  if (p > 0) Read(line, p, separators);
  return 0;
}
