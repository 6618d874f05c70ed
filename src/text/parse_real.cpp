#include "text/parse_real.h"

#include <limits>

#include "base/text_bytes.h"
#include "text/exact_decimal.h"
#include "text/float_state.h"
#include "text/power_of_ten.h"
#include "text/separators.h"

namespace fit {
namespace {

constexpr long double kInfinity = std::numeric_limits<long double>::infinity();

// A text that has the syntax of a real, taken apart.
struct Scanned {
  bool negative = false;
  const char* integerDigits = nullptr;
  const char* integerEnd = nullptr;
  const char* fractionDigits = nullptr;
  const char* fractionEnd = nullptr;
  long long n = 0;  // minus the number of fraction digits, plus the exponent
};

// The syntax check, steps 1 to 8. Arithmetic can only make a well-formed text invalid by
// overflow, which the extended steps find.
bool Scan(const char* p, const char* end, std::string_view sep, Scanned& s) {
  while (p != end && *p == ' ') ++p;
  if (p != end && (*p == '+' || *p == '-')) {
    s.negative = *p == '-';
    ++p;
  }
  s.integerDigits = p;
  while (p != end && IsDecimalDigit(*p)) ++p;
  s.integerEnd = p;
  bool consumed = p != s.integerDigits;
  s.fractionDigits = s.fractionEnd = p;
  if (SeparatorAt(p, end, sep)) {
    p += sep.size();
    consumed = true;
    s.fractionDigits = p;
    while (p != end && IsDecimalDigit(*p)) ++p;
    s.fractionEnd = p;
    s.n = -(s.fractionEnd - s.fractionDigits);
  }
  if (!consumed) return false;

  if (p != end && (*p == 'E' || *p == 'e')) {
    ++p;
    bool exponentNegative = false;
    if (p != end && (*p == '+' || *p == '-')) {
      exponentNegative = *p == '-';
      ++p;
    }
    // Digits are taken until the exponent is 500 or more: at most 4999.
    long long t = 0;
    while (p != end && IsDecimalDigit(*p)) {
      t = t * 10 + (*p++ - '0');
      if (t >= 500) break;
    }
    s.n += exponentNegative ? -t : t;
  }

  while (p != end && *p == ' ') ++p;
  return p == end || *p == '\0';  // the text ends at its first NUL
}

// Steps 3, 4, 9 and 10 in extended arithmetic: acc = acc * 10 + digit, each operation
// rounded, then the scaling. Out of line, so that none of its arithmetic moves outside the
// guard of ScaleInExtended.
[[gnu::noinline]] bool ScaleUnguarded(const Scanned& s, long double& value) {
  long double acc = 0.0L;
  for (const char* p = s.integerDigits; p != s.integerEnd; ++p)
    acc = acc * 10.0L + static_cast<long double>(*p - '0');
  for (const char* p = s.fractionDigits; p != s.fractionEnd; ++p)
    acc = acc * 10.0L + static_cast<long double>(*p - '0');
  if (acc == kInfinity) return false;  // the accumulation overflowed

  // Every magnitude of 5120 or more scales alike; the clamp keeps n an ordinary number.
  const long long n = s.n < -10000 ? -10000 : s.n;
  const long double result = ScaleByPowerOfTen(acc, n);
  if (result == kInfinity) return false;  // the scaling overflowed
  value = s.negative ? -result : result;
  return true;
}

bool ScaleInExtended(const Scanned& s, long double& value) {
  FloatStateGuard guard;
  return ScaleUnguarded(s, value);
}

// Every step, without the shortcut: the reading of any text the shortcut leaves.
bool ReadBySteps(std::string_view text, std::string_view decimal, long double& value) {
  Scanned s;
  if (!Scan(text.data(), text.data() + text.size(), decimal, s)) return false;
  long double result;
  if (!ScaleInExtended(s, result)) return false;
  value = result;
  return true;
}

}  // namespace

bool ParseReal(std::string_view text, long double& value, const SeparatorPair& separators) {
  const SeparatorByteView& bytes = separators.Bytes();
  if (bytes.Plain) {
    const char* const end = text.data() + text.size();
    const char* const stop = ReadShortDecimal(text.data(), end, bytes.DecimalFirst, value);
    if (stop != nullptr && stop == end) return true;
  }
  return ReadBySteps(text, separators.Decimal(), value);
}

bool ParseRealWithPoint(std::string_view text, char decimal, long double& value) {
  const char* const end = text.data() + text.size();
  const char* const stop = ReadShortDecimal(text.data(), end, decimal, value);
  if (stop != nullptr && stop == end) return true;
  return ReadBySteps(text, std::string_view(&decimal, 1), value);
}

long double ParseRealOrDefault(std::string_view text, long double fallback,
                               const SeparatorPair& separators) {
  long double value;
  return ParseReal(text, value, separators) ? value : fallback;
}

}  // namespace fit
