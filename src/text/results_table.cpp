/*
 * Builds a text table of a fit's statistics, with the point count first and the rejected count
 * last.
 */
#include "text/results_table.h"

#include <string_view>

#include "text/shortest_text.h"

namespace fit {

std::string ResultsTable(const FitStatistics& s, std::uint64_t rejected) {
  const long double values[] = {s.M, s.B, s.R, s.RSquared, s.SeM, s.SeB, s.S};
  const char* const names[] = {"M", "B", "R", "R2", "se_M", "se_B", "s"};
  std::string text = "n         " + std::to_string(s.N) + '\n';
  for (int i = 0; i < 7; ++i) {
    text += names[i];
    // Pads each label to 10 characters, so "se_M" gets 6 blanks; a longer label would wrap the
    // unsigned count.
    text.append(10 - std::string_view(names[i]).size(), ' ');
    text += ShortestText(values[i]);
    text += '\n';
  }
  text += "rejected  " + std::to_string(rejected) + '\n';
  return text;
}

}  // namespace fit
