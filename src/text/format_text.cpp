#include "text/format_text.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "base/text_bytes.h"
#include "text/decimal_record.h"
#include "text/power_of_ten.h"
#include "text/separators.h"

namespace fit {
namespace {

// Room for the longest fixed or scientific form: sign, 18 integer digits, a separator of
// up to 4 bytes and 18 decimals.
constexpr std::size_t kNumberRoom = 48;

class NumberBuffer {
 public:
  void Put(char c) { text_[size_++] = c; }
  void Put(std::string_view s) {
    for (char c : s) text_[size_++] = c;
  }
  std::string_view View() const { return {text_, size_}; }

 private:
  char text_[kNumberRoom];
  std::size_t size_ = 0;
};

// The count's digits in decimal, at least `width` of them (leading zeros), at most 20.
void PutUnits(NumberBuffer& out, std::uint64_t v, int width) {
  char digits[20];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0 || count < width);
  while (count > 0) out.Put(digits[--count]);
}

// A signed integer: '-' for a negative one, then at least `width` digits.
void PutSigned(NumberBuffer& out, std::int64_t value, int width) {
  if (value < 0) out.Put('-');
  const std::uint64_t magnitude =
      value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  PutUnits(out, magnitude, width);
}

// The fixed form of `value` with `decimals` decimals (0 to 18), or its scientific form.
void PutReal(NumberBuffer& out, const long double& value, int decimals,
             std::string_view separator) {
  // The record as one integer: the same digits, without the digit string.
  FixedDecimal fixed;
  if (RealToFixed(value, decimals, fixed)) {
    if (fixed.IsNegative) out.Put('-');
    const std::uint64_t scale = kIntegerPowersOfTen[decimals];
    PutUnits(out, fixed.Units / scale, 0);
    if (decimals > 0) {
      out.Put(separator);
      PutUnits(out, fixed.Units % scale, decimals);
    }
    return;
  }
  const DecimalRecord r = RealToDecimal(value, decimals);
  if (r.IsNaN()) return out.Put("NAN");
  if (r.IsInfinity()) {
    if (r.IsNegative) out.Put('-');
    return out.Put("INF");
  }
  const std::string_view digits = r.DigitString();
  const int e = r.DecimalExponent;
  if (e > DecimalRecord::kMaxDigits) {
    if (r.IsNegative) out.Put('-');
    out.Put(digits[0]);
    if (digits.size() > 1) {
      out.Put(separator);
      out.Put(digits.substr(1));
    }
    out.Put('E');
    PutSigned(out, e - 1, decimals >= 1 && decimals <= 4 ? decimals : 1);
    return;
  }
  if (r.IsNegative) out.Put('-');
  // Digit i of the string stands at place e - 1 - i before the point; places without a
  // digit of the string are zeros.
  const auto digitAt = [&](int i) {
    return i >= 0 && i < static_cast<int>(digits.size()) ? digits[i] : '0';
  };
  if (e <= 0) {
    out.Put('0');
  } else {
    for (int i = 0; i < e; ++i) out.Put(digitAt(i));
  }
  if (decimals > 0) {
    out.Put(separator);
    for (int j = 0; j < decimals; ++j) out.Put(digitAt(e + j));
  }
}

// The width counts characters, so a separator of several bytes keeps the columns.
void PutPadded(std::string& out, std::string_view text, std::size_t width) {
  const std::size_t length = Utf8CharacterCount(text);
  if (length < width) out.append(width - length, ' ');
  out.append(text);
}

void PutFixed(std::string& out, const long double& value, std::size_t width, int decimals,
              const std::string& decimal) {
  NumberBuffer number;
  PutReal(number, value, decimals, decimal);
  PutPadded(out, number.View(), width);
}

[[noreturn]] void BadDirective(const char* why) {
  throw std::invalid_argument(std::string("FormatText: ") + why);
}

// Reads decimal digits at `i`, saturating far above any useful width.
std::size_t ReadCount(std::string_view pattern, std::size_t& i) {
  std::size_t n = 0;
  while (i < pattern.size() && IsDecimalDigit(pattern[i])) {
    if (n < 100'000'000) n = n * 10 + static_cast<std::size_t>(pattern[i] - '0');
    ++i;
  }
  return n;
}

}  // namespace

void AppendFormatText(std::string& out, std::string_view pattern,
                      std::initializer_list<FormatArg> args, const SeparatorPair& separators) {
  const FormatArg* next = args.begin();
  std::size_t i = 0;
  while (i < pattern.size()) {
    const char c = pattern[i++];
    if (c != '%') {
      out.push_back(c);
      continue;
    }
    if (i < pattern.size() && pattern[i] == '%') {
      out.push_back('%');
      ++i;
      continue;
    }
    const std::size_t width = ReadCount(pattern, i);
    bool hasCount = false;
    std::size_t count = 0;
    if (i < pattern.size() && pattern[i] == '.') {
      ++i;
      hasCount = true;
      count = ReadCount(pattern, i);
    }
    if (i == pattern.size()) BadDirective("directive without a letter");
    const char letter = pattern[i++];
    if (next == args.end()) BadDirective("directive without an argument");
    const FormatArg& arg = *next++;
    switch (letter) {
      case 'f':
      case 'F': {
        if (arg.kind() != FormatArg::Kind::Real) BadDirective("%f needs a real");
        const int decimals = hasCount && count <= 18 ? static_cast<int>(count) : 2;
        PutFixed(out, arg.real(), width, decimals, separators.Decimal());
        break;
      }
      case 's':
      case 'S':
        if (arg.kind() != FormatArg::Kind::Text) BadDirective("%s needs a text");
        PutPadded(out, arg.text(), width);
        break;
      case 'd':
      case 'D': {
        if (arg.kind() != FormatArg::Kind::Integer) BadDirective("%d needs an integer");
        NumberBuffer number;
        PutSigned(number, arg.integer(), 0);
        PutPadded(out, number.View(), width);
        break;
      }
      default:
        BadDirective("unknown directive letter");
    }
  }
}

void AppendFixed(std::string& out, const long double& value, int width, int decimals,
                 const SeparatorPair& separators) {
  if (width < 0 || decimals < 0 || decimals > 18)
    throw std::invalid_argument("AppendFixed: width below 0 or decimals outside 0 to 18");
  PutFixed(out, value, static_cast<std::size_t>(width), decimals, separators.Decimal());
}

std::string FormatText(std::string_view pattern, std::initializer_list<FormatArg> args,
                       const SeparatorPair& separators) {
  std::string out;
  AppendFormatText(out, pattern, args, separators);
  return out;
}

}  // namespace fit
