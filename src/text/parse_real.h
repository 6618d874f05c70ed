// Reading a real from text: digits accumulated in extended arithmetic, then scaled by
// stored powers of ten (ScaleByPowerOfTen). Not a correctly rounded conversion.
#pragma once

#include <string_view>

namespace fit {

// True on success, with the value in `value`; `value` is meaningful only on success.
// Never raises and leaves the floating-point state as it found it.
bool ParseReal(std::string_view text, long double& value);

// ParseReal's value on success, otherwise `fallback` unchanged.
long double ParseRealOrDefault(std::string_view text, long double fallback);

}  // namespace fit
