// A decimal integer as the program's own texts write one (the counts and exponents of the
// exact sums' text, the partial results' counts): digits only, no sign, no leading zero
// (but "0"), nothing around it, in the range of Int. False, with `value` unspecified,
// for anything else.
//
//   ParsePlainDecimal("42", n)  -> true, n = 42     ParsePlainDecimal("0", n)  -> true, n = 0
//   ParsePlainDecimal("042", n) -> false            ParsePlainDecimal("-1", n) -> false
//   ParsePlainDecimal("+1", n)  -> false            ParsePlainDecimal("", n)   -> false
//   ParsePlainDecimal("1 ", n)  -> false
//   ParsePlainDecimal("18446744073709551616", n) with std::uint64_t n -> false
#pragma once

#include <charconv>
#include <string_view>
#include <system_error>

namespace fit {

template <class Int>
bool ParsePlainDecimal(std::string_view text, Int& value) {
  if (text.empty() || (text.size() > 1 && text[0] == '0')) return false;
  for (const char c : text)
    if (c < '0' || c > '9') return false;  // from_chars would take a minus sign
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

}  // namespace fit
