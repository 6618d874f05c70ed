// The built-in points (StartX, StartY of core/points.h) as the point list the fit takes.
//   BuiltInPoints() -> {(1, 2.1), (2, 3.9), (3, 6.1), (4, 7.9), (5, 11.0)}
// and the full-precision results table of their fit (the batch mode's default output and
// the window's "Copy results"), every value the shortest text that reads back to its bits.
#pragma once

#include <cstddef>
#include <string>

#include "core/points.h"

namespace fit::testing {

inline TRealPointArray BuiltInPoints() {
  TRealPointArray points;
  for (std::size_t i = 0; i < StartX.size(); ++i) points.push_back({StartX[i], StartY[i]});
  return points;
}

inline std::string BuiltInResultsTable() {
  return "n         5\n"
         "M         2.18\n"
         "B         -0.34000000000000000006\n"
         "R         0.99461497619645333816\n"
         "R2        0.9892589508742714405\n"
         "se_M      0.13114877048604001304\n"
         "se_B      0.4349712634186309094\n"
         "s         0.41472882706655441745\n"
         "rejected  0\n"
         "df        3\n"
         "R2_adj    0.98567860116569525395\n"
         "t_M       16.622344166253908633\n"
         "p_M       0.00047398454907343214458\n"
         "t_B       -0.7816608327818948692\n"
         "p_B       0.49143012563048411252\n"
         "level     0.95\n"
         "ci_M_low  1.7626260799242007422\n"
         "ci_M_high 2.5973739200757992578\n"
         "ci_B_low  -1.7242726901712091257\n"
         "ci_B_high 1.0442726901712091256\n"
         "F         276.3023255813953489\n"
         "p_F       0.00047398454907343214458\n"
         "SS_reg    47.524\n"
         "SS_res    0.51599999999999999985\n";
}

}  // namespace fit::testing
