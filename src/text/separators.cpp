#include "text/separators.h"

#include <langinfo.h>
#include <locale.h>

#include <cstring>
#include <stdexcept>
#include <utility>

#include "base/text_bytes.h"
#include "base/well_formed_utf8.h"

namespace fit {

namespace {

// The locale's value when it is one character, otherwise the default.
std::string OneCharacterOr(const char* value, const char* fallback) {
  if (value != nullptr && IsOneUtf8Character(value)) return value;
  return fallback;
}

bool IsSyntaxByte(char c) {
  return IsDecimalDigit(c) || c == '+' || c == '-';
}

bool IsPlain(const std::string& decimal, const std::string& thousands) {
  return decimal.size() == 1 && decimal != " " &&
         (thousands.size() > 1 || !IsSyntaxByte(thousands[0]));
}

}  // namespace

bool IsOneUtf8Character(std::string_view text) {
  const std::size_t length = WellFormedUtf8Length(text);
  return length != 0 && length == text.size();
}

SeparatorPair::SeparatorPair(std::string decimal, std::string thousands)
    : decimal_(std::move(decimal)), thousands_(std::move(thousands)) {
  if (!IsOneUtf8Character(decimal_) || !IsOneUtf8Character(thousands_))
    throw std::invalid_argument("a number separator must be exactly one UTF-8 character");
  bytes_.DecimalFirst = decimal_[0];
  bytes_.Plain = IsPlain(decimal_, thousands_);
  // A thousands separator that is the blank, or the decimal separator, would remove the
  // blanks between the numbers or every decimal point: then the line reader removes nothing.
  const bool removed = thousands_ != " " && thousands_ != decimal_;
  bytes_.ThousandsSize = removed ? static_cast<unsigned char>(thousands_.size()) : 0;
  std::memcpy(bytes_.Thousands, thousands_.data(), thousands_.size());
}

SeparatorPair LoadSeparators() {
  const SeparatorPair defaults;
  std::string decimal = defaults.Decimal(), thousands = defaults.Thousands();
  // newlocale reads LC_ALL, LC_NUMERIC and LANG the way setlocale would, but builds a
  // separate locale object, so the process's own locale stays as it is.
  if (locale_t numeric = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0))) {
    decimal = OneCharacterOr(nl_langinfo_l(RADIXCHAR, numeric), defaults.Decimal().c_str());
    thousands = OneCharacterOr(nl_langinfo_l(THOUSEP, numeric), defaults.Thousands().c_str());
    freelocale(numeric);
  }
  return SeparatorPair(std::move(decimal), std::move(thousands));
}

}  // namespace fit
