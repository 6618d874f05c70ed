// FormatText over any 80-bit bit pattern: each of the system's patterns, and a single
// fixed directive with any width and count.
//
// Input: one byte choosing the decimal separator, two values (any bit patterns), a width
// and a count byte, an integer, then a text.
// Checks: RealToFixed, where it answers, gives the record's digits and sign as one integer;
// the decimal record for 0, 1, 4, 18 and `count` decimals (at most 18 digits, no
// trailing '0', first digit non-zero, no digit beyond the d-th decimal, infinity and NaN
// by the bit pattern, negative only with digits); each number's text has one of the documented
// forms (blanks in front up to the width; INF, -INF, NAN by the bit pattern; fixed with exactly d
// decimals and no leading zeros; scientific for 10^18 and beyond); at most 18 significant digits; a
// minus sign only on a negative value whose text has a non-zero digit; a normal value's text reads
// back within half a unit of its last decimal (plus the 18-digit rounding); each system
// pattern is the concatenation of its parts.
#include <cmath>
#include <cstdint>
#include <string>

#include "fuzz_input.h"
#include "text/decimal_record.h"
#include "text/format_text.h"
#include "text/parse_real.h"
#include "text/separators.h"

namespace {

using fit::ExtendedBits;
using fit::fuzz::Hex;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The decimal record of v for d decimals.
void CheckRecord(long double v, int d) {
  const fit::DecimalRecord r = fit::RealToDecimal(v, d);
  const std::string vs = Hex(v);
  const std::string_view digits = r.DigitString();
  FUZZ_CHECK(r.DigitCount <= 18, "value %s d %d: %d digits", vs.c_str(), d, r.DigitCount);
  for (char c : digits) FUZZ_CHECK(IsDigit(c), "value %s d %d: digit 0x%02x", vs.c_str(), d, c);
  if (!digits.empty()) {
    FUZZ_CHECK(digits.front() != '0' && digits.back() != '0', "value %s d %d: digits %.*s",
               vs.c_str(), d, static_cast<int>(digits.size()), digits.data());
  }
  const ExtendedBits b = ExtendedBits::Of(v);
  if (b.ExponentField == ExtendedBits::kMaxExponentField) {
    const bool inf =
        b.Significand == ExtendedBits::kIntegerBit || !(b.Significand & ExtendedBits::kIntegerBit);
    FUZZ_CHECK(digits.empty() &&
                   (inf ? r.IsInfinity() && r.IsNegative == b.Sign : r.IsNaN() && !r.IsNegative),
               "value %s: exponent %d negative %d", vs.c_str(), r.DecimalExponent, r.IsNegative);
    return;
  }
  FUZZ_CHECK(!r.IsInfinity() && !r.IsNaN(), "value %s: a finite value marked %d", vs.c_str(),
             r.DecimalExponent);
  FUZZ_CHECK(!r.IsNegative || (b.Sign && !digits.empty()), "value %s d %d: negative record",
             vs.c_str(), d);
  if (digits.empty())
    FUZZ_CHECK(r.DecimalExponent == 0 || r.DecimalExponent == -d,
               "value %s d %d: zero record with exponent %d", vs.c_str(), d, r.DecimalExponent);
  if (b.ExponentField == 0)
    FUZZ_CHECK(digits.empty() && r.DecimalExponent == 0, "value %s: zero or denormal gives %.*s",
               vs.c_str(), static_cast<int>(digits.size()), digits.data());
  // A digit at or after the d-th decimal would have been rounded away.
  if (!digits.empty())
    FUZZ_CHECK(static_cast<int>(digits.size()) - r.DecimalExponent <= d,
               "value %s d %d: %zu digits with exponent %d", vs.c_str(), d, digits.size(),
               r.DecimalExponent);
}

// RealToFixed against the record for d decimals: the same digits and sign.
void CheckFixed(long double v, int d) {
  fit::FixedDecimal fixed;
  if (!fit::RealToFixed(v, d, fixed)) return;
  const fit::DecimalRecord r = fit::RealToDecimal(v, d);
  const std::string vs = Hex(v);
  std::uint64_t units = 0;
  for (const char c : r.DigitString()) units = units * 10 + static_cast<unsigned>(c - '0');
  const int zeros = d - (static_cast<int>(r.DigitCount) - r.DecimalExponent);
  FUZZ_CHECK(r.DigitCount == 0 || (zeros >= 0 && r.DigitCount + zeros <= 18 && r.Digits[0] != '0'),
             "value %s d %d: RealToFixed answered for digits %.*s exponent %d", vs.c_str(), d,
             static_cast<int>(r.DigitCount), r.Digits, r.DecimalExponent);
  for (int i = 0; r.DigitCount != 0 && i < zeros; ++i) units *= 10;
  FUZZ_CHECK(fixed.Units == units && fixed.IsNegative == r.IsNegative,
             "value %s d %d: RealToFixed %llu negative %d, record %llu negative %d", vs.c_str(), d,
             static_cast<unsigned long long>(fixed.Units), fixed.IsNegative,
             static_cast<unsigned long long>(units), r.IsNegative);
}

// UTF-8 characters in `s`: the bytes that do not continue a character.
std::size_t Characters(const std::string& s) {
  std::size_t n = 0;
  for (const char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// The text of one fixed directive with `d` decimals and width `w` for the value v; the
// width counts characters, so a separator of several bytes takes one column.
void CheckNumberText(const std::string& t, long double v, int d, int w,
                     const fit::SeparatorPair& separators) {
  const std::string& sep = separators.Decimal();
  const char* what = t.c_str();
  const std::string vs = Hex(v);
  const std::size_t pad = t.find_first_not_of(' ');
  FUZZ_CHECK(pad != std::string::npos, "value %s: text of blanks only '%s'", vs.c_str(), what);
  const std::string core = t.substr(pad);
  FUZZ_CHECK(Characters(t) == std::max<std::size_t>(w, Characters(core)),
             "value %s width %d: padding of '%s'", vs.c_str(), w, what);

  const ExtendedBits b = ExtendedBits::Of(v);
  if (b.ExponentField == ExtendedBits::kMaxExponentField) {
    const bool inf =
        b.Significand == ExtendedBits::kIntegerBit || !(b.Significand & ExtendedBits::kIntegerBit);
    const char* want = inf ? (b.Sign ? "-INF" : "INF") : "NAN";
    FUZZ_CHECK(core == want, "value %s: '%s', want %s", vs.c_str(), what, want);
    return;
  }

  std::size_t i = 0;
  const bool neg = core[0] == '-';
  if (neg) ++i;
  std::string digits;  // every digit of the text but the exponent's, in order
  const std::size_t e = core.find('E');
  if (e != std::string::npos) {
    // Scientific: d[.ddd]E<exponent>, for values of 10^18 and beyond.
    FUZZ_CHECK(i < e && core[i] >= '1' && core[i] <= '9', "value %s: '%s'", vs.c_str(), what);
    digits += core[i++];
    if (i < e) {
      FUZZ_CHECK(core.compare(i, sep.size(), sep) == 0, "value %s: '%s'", vs.c_str(), what);
      i += sep.size();
      FUZZ_CHECK(i < e && core[e - 1] != '0', "value %s: '%s'", vs.c_str(), what);
      for (; i < e; ++i) {
        FUZZ_CHECK(IsDigit(core[i]), "value %s: '%s'", vs.c_str(), what);
        digits += core[i];
      }
    }
    const std::string exp = core.substr(e + 1);
    const std::size_t m = d >= 1 && d <= 4 ? d : 1;
    FUZZ_CHECK(exp.size() >= m && exp.find_first_not_of("0123456789") == std::string::npos &&
                   std::stol(exp) >= 18,
               "value %s d %d: exponent of '%s'", vs.c_str(), d, what);
  } else {
    const std::size_t intStart = i;
    while (i < core.size() && IsDigit(core[i])) digits += core[i++];
    const std::size_t intLen = i - intStart;
    FUZZ_CHECK(intLen >= 1 && intLen <= 18 && (intLen == 1 || core[intStart] != '0'),
               "value %s: integer part of '%s'", vs.c_str(), what);
    if (d > 0) {
      FUZZ_CHECK(core.compare(i, sep.size(), sep) == 0, "value %s: '%s'", vs.c_str(), what);
      i += sep.size();
      const std::size_t fracStart = i;
      while (i < core.size() && IsDigit(core[i])) digits += core[i++];
      FUZZ_CHECK(i - fracStart == static_cast<std::size_t>(d), "value %s d %d: '%s'", vs.c_str(), d,
                 what);
    }
    FUZZ_CHECK(i == core.size(), "value %s: trailing characters in '%s'", vs.c_str(), what);
  }
  const std::size_t first = digits.find_first_not_of('0');
  const bool nonZero = first != std::string::npos;
  if (nonZero) {
    const std::size_t last = digits.find_last_not_of('0');
    FUZZ_CHECK(last - first + 1 <= 18, "value %s: more than 18 significant digits in '%s'",
               vs.c_str(), what);
  }
  FUZZ_CHECK(!neg || (b.Sign && nonZero), "value %s: minus sign in '%s'", vs.c_str(), what);
  if (b.ExponentField == 0) {
    FUZZ_CHECK(!nonZero && !neg, "value %s (zero or denormal): '%s'", vs.c_str(), what);
    return;
  }
  if (!(b.Significand & ExtendedBits::kIntegerBit)) return;  // unnormal: a text is enough

  FUZZ_CHECK(neg == (b.Sign && nonZero), "value %s: sign of '%s'", vs.c_str(), what);
  long double back = 0;
  const long double mag = std::fabs(v);
  if (!fit::ParseReal(core, back, separators)) {
    // Only the largest values can round up past the largest extended real.
    FUZZ_CHECK(mag > 0x1p16383L, "value %s: '%s' does not read back", vs.c_str(), what);
    return;
  }
  const long double halfUnit = 0.5L * std::pow(10.0L, -static_cast<long double>(d));
  const long double err = std::fabs(back - v);
  FUZZ_CHECK(err <= halfUnit * (1 + 0x1p-40L) + mag * 0x1p-52L,
             "value %s d %d: '%s' reads back as %s", vs.c_str(), d, what, Hex(back).c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fit::fuzz::FuzzInput in(data, size);
  // Separators that cannot be taken for part of a number, so the texts read back.
  static constexpr const char* kDecimal[] = {".", ",", "\xD9\xAB", "\xC2\xB7"};
  const std::string sep = kDecimal[in.Byte() % 4];
  const fit::SeparatorPair separators{sep, sep == "," ? "." : ","};
  const long double x = in.AnyExtended();
  const long double y = in.AnyExtended();
  const int width = in.Byte() % 32;
  const int count = in.Byte() % 24;
  const std::int32_t integer = static_cast<std::int32_t>(in.U16() | (in.U16() << 16));
  const std::string text(in.Rest());

  try {
    for (long double v : {x, y}) {
      for (int d : {0, 1, 4, 18, count % 19}) {
        CheckRecord(v, d);
        CheckFixed(v, d);
      }
      CheckNumberText(fit::FormatText("%6.1f", {v}, separators), v, 1, 6, separators);
      CheckNumberText(fit::FormatText("%6.4f", {v}, separators), v, 4, 6, separators);
      const std::string directive = "%" + std::to_string(width) + "." + std::to_string(count) + "f";
      CheckNumberText(fit::FormatText(directive, {v}, separators), v, count <= 18 ? count : 2,
                      width, separators);
      CheckNumberText(fit::FormatText("%f", {v}, separators), v, 2, 0, separators);
    }
    const std::string fx = fit::FormatText("%6.1f", {x}, separators);
    const std::string fy = fit::FormatText("%6.1f", {y}, separators);
    FUZZ_CHECK(fit::FormatText("%6.1f,%6.1f", {x, y}, separators) == fx + "," + fy, "data line");
    const char* sign = y >= 0 ? "+" : "-";
    FUZZ_CHECK(fit::FormatText("Best fit line Y=%6.1fX %s %6.1f", {x, sign, y}, separators) ==
                   "Best fit line Y=" + fx + "X " + sign + " " + fy,
               "equation");
    FUZZ_CHECK(fit::FormatText("Correlation Coefficient (R)= %6.4f", {x}, separators) ==
                   "Correlation Coefficient (R)= " + fit::FormatText("%6.4f", {x}, separators),
               "R caption");
    FUZZ_CHECK(fit::FormatText("R Squared = %6.4f", {y}, separators) ==
                   "R Squared = " + fit::FormatText("%6.4f", {y}, separators),
               "R squared caption");
    const std::string message = fit::FormatText(
        "The string %s in position %d of line %s is not a valid number, line will be ignored",
        {text, integer, text});
    FUZZ_CHECK(message == "The string " + text + " in position " + std::to_string(integer) +
                              " of line " + text + " is not a valid number, line will be ignored",
               "message");
  } catch (...) {
    FUZZ_CHECK(false, "FormatText raised");
  }
  return 0;
}
