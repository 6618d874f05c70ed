// ParseReal over any bytes with any pair of separators.
//
// Input: the decimal and thousands separators (see FuzzInput::Separators), one byte of
// floating-point flags to leave set and the x87 control word to load before a second
// call, then the text.
// Checks: no exception; success gives a finite value; the second read, under the caller's
// flags, rounding and precision, gives the same bits as the first under the defaults;
// ParseRealOrDefault agrees; the text ends at its first NUL; blanks around the text change
// nothing (unless the blank is the decimal separator); no floating-point flag newly set,
// both control words unchanged.
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <string>

#include "fuzz_input.h"
#include "text/parse_real.h"
#include "text/separators.h"

namespace {

using fit::fuzz::Hex;
using fit::fuzz::SameBits;

struct FpControl {
  std::uint16_t x87 = 0;  // x87 control word: masks, precision, rounding
  std::uint32_t sse = 0;  // MXCSR without its six flag bits
  friend bool operator==(const FpControl&, const FpControl&) = default;
};

FpControl ReadFpControl() {
  FpControl c;
  std::uint32_t mxcsr = 0;
  asm volatile("fnstcw %0" : "=m"(c.x87));
  asm volatile("stmxcsr %0" : "=m"(mxcsr));
  c.sse = mxcsr & ~0x3Fu;
  return c;
}

constexpr int kFlags[] = {FE_INVALID, FE_DIVBYZERO, FE_OVERFLOW, FE_UNDERFLOW, FE_INEXACT};

struct Outcome {
  bool ok = false;
  long double value = 0.0L;
};

// x87 control words a caller might have set: the default (all masked, 64-bit precision, to
// nearest), then rounding down, up and toward zero, then 24- and 53-bit precision.
constexpr std::uint16_t kCallerControl[] = {0x037F, 0x077F, 0x0B7F, 0x0F7F, 0x007F, 0x027F};

void LoadX87Control(std::uint16_t cw) {
  asm volatile("fldcw %0" ::"m"(cw));
}

// One call with the flags `preset` raised and the x87 control word `control` loaded
// before it; checks the floating-point state it leaves.
Outcome Parse(std::string_view text, int preset, std::uint16_t control,
              const fit::SeparatorPair& separators) {
  std::feclearexcept(FE_ALL_EXCEPT);
  if (preset) std::feraiseexcept(preset);
  LoadX87Control(control);
  const FpControl before = ReadFpControl();
  Outcome o;
  try {
    o.ok = fit::ParseReal(text, o.value, separators);
  } catch (...) {
    FUZZ_CHECK(false, "ParseReal raised");
  }
  const int flags = std::fetestexcept(FE_ALL_EXCEPT);
  const FpControl after = ReadFpControl();
  FUZZ_CHECK((flags & ~preset) == 0, "flags 0x%x newly set (preset 0x%x)", flags & ~preset, preset);
  FUZZ_CHECK(after == before, "control words changed: x87 %04x -> %04x, mxcsr %08x -> %08x",
             before.x87, after.x87, before.sse, after.sse);
  LoadX87Control(kCallerControl[0]);
  std::feclearexcept(FE_ALL_EXCEPT);
  return o;
}

bool SameOutcome(const Outcome& a, const Outcome& b) {
  return a.ok == b.ok && (!a.ok || SameBits(a.value, b.value));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fit::fuzz::FuzzInput in(data, size);
  const fit::SeparatorPair separators = in.Separators();
  const std::uint8_t flagBits = in.Byte();
  const std::uint16_t control = kCallerControl[(flagBits >> 5) % std::size(kCallerControl)];
  int preset = 0;
  for (int i = 0; i < 5; ++i)
    if (flagBits & (1 << i)) preset |= kFlags[i];
  const std::string text(in.Rest());

  const std::uint16_t plain = kCallerControl[0];
  const Outcome first = Parse(text, 0, plain, separators);
  if (first.ok)
    FUZZ_CHECK(std::isfinite(first.value), "accepted with value %s", Hex(first.value).c_str());
  FUZZ_CHECK(SameOutcome(Parse(text, preset, control, separators), first),
             "a read with flags 0x%x and control word %04x differs", preset, control);

  const long double fallback = -0x1.2345p-3L;
  const long double orDefault = fit::ParseRealOrDefault(text, fallback, separators);
  FUZZ_CHECK(SameBits(orDefault, first.ok ? first.value : fallback), "ParseRealOrDefault gives %s",
             Hex(orDefault).c_str());

  const std::size_t nul = text.find('\0');
  if (nul != std::string::npos) {
    FUZZ_CHECK(
        SameOutcome(Parse(std::string_view(text).substr(0, nul), 0, plain, separators), first),
        "text after the NUL at %zu was read", nul);
  }
  // (Unless the blank is the decimal separator: then "+" is invalid but " + " reads 0.)
  if (separators.Decimal() != " ") {
    FUZZ_CHECK(SameOutcome(Parse("  " + text.substr(0, nul) + "  ", 0, plain, separators), first),
               "surrounding blanks change the result");
  }
  return 0;
}
