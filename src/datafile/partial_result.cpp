/*
 * Writes a partial result as text, reads such text back, and tells whether two results share the
 * same reading settings. PartialResultText puts the fields in a fixed order, each ended by one
 * blank, with the sums last; ParsePartialResult takes them off the front in that same order, so
 * the two must change together. Escape keeps blanks and commas out of names, which lets a blank
 * end a field and a comma part two header names. The reader is strict: names and sums pass only in
 * the writer's own spelling, and a field that does not fit gives nullopt.
 */
#include "datafile/partial_result.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "base/plain_decimal.h"

namespace fit {
namespace {

constexpr std::string_view kVersion = "linefit-partial/1";

// Takes an unsigned char because a plain char may be signed, and a byte such as 0xE9 would then
// compare as negative. Escape and Unescape share this test, so they cannot disagree on which bytes
// need escaping.
bool Escaped(unsigned char c) {
  return c < 0x21 || c > 0x7E || c == '%' || c == ',';
}

std::string Escape(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  for (const char c : bytes) {
    const auto u = static_cast<unsigned char>(c);
    if (Escaped(u)) {
      text += '%';
      // The high half comes first: a blank, 0x20, becomes "%20", so "a b" is written "a%20b".
      text += kHex[u >> 4];
      text += kHex[u & 15];
    } else {
      text += c;
    }
  }
  return text;
}

// The bytes of an escaped text, only when it is the one text Escape writes for them.
std::optional<std::string> Unescape(std::string_view text) {
  const auto hex = [](char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
  };
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c != '%') {
      // A byte that Escape would have encoded may not stand raw: "a,b" is refused, "a%2Cb" gives
      // "a,b".
      if (Escaped(c)) return std::nullopt;
      bytes += text[i];
      continue;
    }
    // Both digits must be there: for "%4", i + 2 is 2, equal to the size, so the text is refused
    // before text[i + 2] is read.
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = hex(text[i + 1]), low = hex(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    const auto byte = static_cast<unsigned char>(high * 16 + low);
    // "%41" is refused, since Escape writes 'A' as itself; lower-case digits already failed in
    // hex.
    if (!Escaped(byte)) return std::nullopt;
    bytes += static_cast<char>(byte);
    i += 2;
  }
  return bytes;
}

// The next field up to a blank, which must start with `key`; its value.
bool Field(std::string_view& rest, std::string_view key, std::string_view& value) {
  const std::size_t blank = rest.find(' ');
  // The blank is required even after the last field, so a line cut short inside a field fails
  // here.
  if (blank == std::string_view::npos) return false;
  const std::string_view field = rest.substr(0, blank);
  rest.remove_prefix(blank + 1);
  if (!field.starts_with(key)) return false;
  value = field.substr(key.size());
  return true;
}

struct DelimiterName {
  char Delimiter;
  std::string_view Name;
};
// Both directions use this table. A delimiter without an entry would leave its field out of the
// text, and ParsePartialResult would then refuse it.
constexpr DelimiterName kDelimiterNames[] = {{0, "detect"}, {',', "comma"}, {';', "semicolon"},
                                             {'\t', "tab"}, {'|', "bar"},   {kBlankRuns, "space"}};
// Indexed by the value of DecimalMark, so the order here must follow the enumerators.
constexpr std::string_view kDecimalNames[] = {"detect", "point", "comma"};

}  // namespace

std::string PartialResultText(const PartialResult& partial) {
  std::string text(kVersion);
  text += partial.WindowRules ? " read=window" : " read=file";
  for (const DelimiterName& name : kDelimiterNames)
    if (name.Delimiter == partial.Data.Delimiter) text += " delimiter=" + std::string(name.Name);
  text += " decimal=" + std::string(kDecimalNames[static_cast<int>(partial.Data.Decimal)]);
  text += " x=" + Escape(partial.Data.XColumn);
  text += " y=" + Escape(partial.Data.YColumn);
  text += " weights=";
  text += !partial.Weighted() ? "none" : partial.Data.WeightsAreErrors ? "y-errors" : "weights";
  text += ':' + Escape(partial.Data.WeightColumn);
  text += " rejected=" + std::to_string(partial.Rejected);
  text += " notices=" + std::to_string(partial.Notices);
  // The count goes before the names because an empty list is ambiguous without it: "0:" is no
  // names, "1:" is one empty name, and {"x","y"} gives "2:x,y".
  text += " header=" + std::to_string(partial.Header.size()) + ':';
  for (std::size_t i = 0; i < partial.Header.size(); ++i) {
    if (i > 0) text += ',';
    text += Escape(partial.Header[i]);
  }
  text += ' ';
  text += partial.Weighted() ? partial.WeightedSums.ToText() : partial.Sums.ToText();
  return text;
}

// Fills a local result and returns it only at the end, so a refused line never hands out a
// half-read one.
std::optional<PartialResult> ParsePartialResult(std::string_view line) {
  PartialResult partial;
  std::string_view rest = line, value;
  if (!Field(rest, "", value) || value != kVersion) return std::nullopt;
  if (!Field(rest, "read=", value) || (value != "file" && value != "window")) return std::nullopt;
  partial.WindowRules = value == "window";
  if (!Field(rest, "delimiter=", value)) return std::nullopt;
  const auto delimiter = std::find_if(std::begin(kDelimiterNames), std::end(kDelimiterNames),
                                      [&](const DelimiterName& d) { return d.Name == value; });
  if (delimiter == std::end(kDelimiterNames)) return std::nullopt;
  partial.Data.Delimiter = delimiter->Delimiter;
  if (!Field(rest, "decimal=", value)) return std::nullopt;
  const auto decimal = std::find(std::begin(kDecimalNames), std::end(kDecimalNames), value);
  if (decimal == std::end(kDecimalNames)) return std::nullopt;
  partial.Data.Decimal = static_cast<DecimalMark>(decimal - std::begin(kDecimalNames));
  for (std::string* column : {&partial.Data.XColumn, &partial.Data.YColumn}) {
    if (!Field(rest, column == &partial.Data.XColumn ? "x=" : "y=", value)) return std::nullopt;
    std::optional<std::string> bytes = Unescape(value);
    if (!bytes) return std::nullopt;
    *column = std::move(*bytes);
  }
  if (!Field(rest, "weights=", value)) return std::nullopt;
  {
    // The first colon is the separator: no kind contains one, while a column name may, as colons
    // are not escaped. "weights:a:b" gives the column "a:b".
    const std::size_t colon = value.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const std::string_view kind = value.substr(0, colon);
    std::optional<std::string> column = Unescape(value.substr(colon + 1));
    // "none" must come with an empty column and the other kinds with a named one, so "none:w" and
    // "weights:" are both refused.
    if (!column || (kind == "none") != column->empty()) return std::nullopt;
    if (kind != "none" && kind != "weights" && kind != "y-errors") return std::nullopt;
    partial.Data.WeightColumn = std::move(*column);
    partial.Data.WeightsAreErrors = kind == "y-errors";
  }
  // Window rules go only with default settings: no weights, delimiter and decimal mark detected,
  // no columns named.
  if (partial.WindowRules && (partial.Weighted() || partial.Data.Delimiter != 0 ||
                              partial.Data.Decimal != DecimalMark::Detect ||
                              !partial.Data.XColumn.empty() || !partial.Data.YColumn.empty()))
    return std::nullopt;
  if (!Field(rest, "rejected=", value) || !ParsePlainDecimal(value, partial.Rejected))
    return std::nullopt;
  if (!Field(rest, "notices=", value) || !ParsePlainDecimal(value, partial.Notices))
    return std::nullopt;
  if (!Field(rest, "header=", value)) return std::nullopt;
  const std::size_t colon = value.find(':');
  std::uint64_t names = 0;
  if (colon == std::string_view::npos || !ParsePlainDecimal(value.substr(0, colon), names))
    return std::nullopt;
  std::string_view list = value.substr(colon + 1);
  if (names == 0 && !list.empty()) return std::nullopt;
  for (std::uint64_t i = 0; i < names; ++i) {
    const std::size_t comma = list.find(',');
    // A comma must be missing exactly at the last name. "3:x,y" fails at the second name and
    // "1:x,y" at the first, so a huge count stops the loop as soon as the list runs out.
    if ((comma == std::string_view::npos) != (i + 1 == names)) return std::nullopt;
    std::optional<std::string> name = Unescape(list.substr(0, comma));
    if (!name) return std::nullopt;
    partial.Header.push_back(std::move(*name));
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
  }
  // Only the one text of the sums: the sums' own reader may accept other spellings.
  if (partial.Weighted()) {
    std::optional<WeightedFitSums> sums = WeightedFitSums::FromText(rest);
    if (!sums || sums->ToText() != rest) return std::nullopt;
    partial.WeightedSums = std::move(*sums);
  } else {
    std::optional<ExactFitSums> sums = ExactFitSums::FromText(rest);
    if (!sums || sums->ToText() != rest) return std::nullopt;
    partial.Sums = std::move(*sums);
  }
  return partial;
}

// Compares the settings only; header names, rejected and notice counts and the sums may differ. A
// new setting in the text must be added here too, or results read differently would count as the
// same.
bool SameReading(const PartialResult& a, const PartialResult& b) {
  return a.WindowRules == b.WindowRules && a.Data.Delimiter == b.Data.Delimiter &&
         a.Data.Decimal == b.Data.Decimal && a.Data.XColumn == b.Data.XColumn &&
         a.Data.YColumn == b.Data.YColumn && a.Data.WeightColumn == b.Data.WeightColumn &&
         a.Data.WeightsAreErrors == b.Data.WeightsAreErrors;
}

}  // namespace fit
