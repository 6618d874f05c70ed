// The two number separators: the decimal separator (reading and writing reals) and the
// thousands separator (removed from a data line by the line reader, never written).
//
// Each is a UTF-8 byte string holding exactly one Unicode character. Defaults: "." and ",".
#pragma once

#include <string>

namespace fit {

struct TSeparators {
  std::string Decimal = ".";
  std::string Thousands = ",";
};

// The pair in force. Every reading and writing of reals uses it.
const TSeparators& Separators();

// Replaces both separators (tests, and LoadSeparators itself).
void SetSeparators(TSeparators separators);

// Reads the user's numeric locale from the environment, as setlocale(LC_NUMERIC, "") would
// choose it, without changing the process's global locale. A value that is exactly one
// Unicode character is used; an empty, unreadable or longer value gives the default.
void LoadSeparators();

}  // namespace fit
