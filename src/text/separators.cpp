#include "text/separators.h"

#include <langinfo.h>
#include <locale.h>

#include <cstring>
#include <stdexcept>
#include <utility>

#include "base/text_bytes.h"
#include "base/well_formed_utf8.h"

namespace fit {

constinit SeparatorByteView separators_detail::currentBytes;

namespace {

SeparatorPair& Current() {
  static SeparatorPair separators;
  return separators;
}

// The locale's value when it is one character, otherwise the default.
std::string OneCharacterOr(const char* value, const char* fallback) {
  if (value != nullptr && IsOneUtf8Character(value)) return value;
  return fallback;
}

bool IsSyntaxByte(char c) {
  return IsDecimalDigit(c) || c == '+' || c == '-';
}

bool IsPlain(const SeparatorPair& separators) {
  return separators.Decimal.size() == 1 && separators.Decimal != " " &&
         (separators.Thousands.size() > 1 || !IsSyntaxByte(separators.Thousands[0]));
}

}  // namespace

bool IsOneUtf8Character(std::string_view text) {
  const std::size_t length = WellFormedUtf8Length(text);
  return length != 0 && length == text.size();
}

const SeparatorPair& Separators() {
  return Current();
}

void SetSeparators(SeparatorPair separators) {
  if (!IsOneUtf8Character(separators.Decimal) || !IsOneUtf8Character(separators.Thousands))
    throw std::invalid_argument("a number separator must be exactly one UTF-8 character");
  SeparatorByteView bytes;
  bytes.DecimalFirst = separators.Decimal[0];
  bytes.Plain = IsPlain(separators);
  // A thousands separator that is the blank, or the decimal separator, would remove the
  // blanks between the numbers or every decimal point: then the line reader removes nothing.
  const bool removed = separators.Thousands != " " && separators.Thousands != separators.Decimal;
  bytes.ThousandsSize = removed ? static_cast<unsigned char>(separators.Thousands.size()) : 0;
  std::memcpy(bytes.Thousands, separators.Thousands.data(), separators.Thousands.size());
  separators_detail::currentBytes = bytes;
  Current() = std::move(separators);
}

void LoadSeparators() {
  const SeparatorPair defaults;
  SeparatorPair loaded = defaults;
  // newlocale reads LC_ALL, LC_NUMERIC and LANG the way setlocale would, but builds a
  // separate locale object, so the process's own locale stays as it is.
  if (locale_t numeric = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0))) {
    loaded.Decimal = OneCharacterOr(nl_langinfo_l(RADIXCHAR, numeric), defaults.Decimal.c_str());
    loaded.Thousands = OneCharacterOr(nl_langinfo_l(THOUSEP, numeric), defaults.Thousands.c_str());
    freelocale(numeric);
  }
  SetSeparators(std::move(loaded));
}

}  // namespace fit
