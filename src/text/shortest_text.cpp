#include "text/shortest_text.h"

#include <charconv>
#include <cmath>

namespace fit {

std::string ShortestText(long double value) {
  // to_chars would write "nan" as "-nan" for a NaN with its sign bit set; a script reads
  // one spelling.
  if (std::isnan(value)) return "nan";
  char buffer[64];
  const std::to_chars_result written = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, written.ptr);
}

}  // namespace fit
