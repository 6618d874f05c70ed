// The program's exit statuses, one set for every mode (data/linefit.1 lists them).
#pragma once

namespace fit {

inline constexpr int kExitSuccess = 0;     // done; the batch mode: results and no notice
inline constexpr int kExitNotice = 1;      // the batch mode: results written after a notice
inline constexpr int kExitUsage = 2;       // a bad command line, or a file not read or written
inline constexpr int kExitArithError = 3;  // the batch mode: an arithmetic error (or a lack of
                                           // memory) ended the calculation
}  // namespace fit
