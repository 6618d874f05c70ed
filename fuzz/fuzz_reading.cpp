// The reading rule's two implementations compared on every input: the steps
// (ParseRealBySteps, the tests' oracle) and the exact shortcut for short plain tokens
// (ReadShortDecimal), as ParseReal and the line reader use them.
//
// Input: the separators (see FuzzInput::Separators), one byte for a start position (1 to
// the line's length + 3), then the text, read both as a text and as a data line.
// Checks, bit for bit:
//   - ParseReal agrees with the steps alone (success and value);
//   - where the shortcut takes the text (separators Plain), the steps read what it took
//     alike, and it ended at the text's end or at a blank; so too with the thousands
//     separator the line reader removes as its trailing separator, the steps reading what
//     it took without those trailing copies;
//   - GetNextNumber from 1, from where that read ended and from the start position agrees
//     with a model of the line reader's rule that reads every token by the steps (result,
//     value and notice).
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fuzz_input.h"
#include "support/parse_real_by_steps.h"
#include "text/data_line.h"
#include "text/exact_decimal.h"
#include "text/format_text.h"
#include "text/line_reader.h"
#include "text/parse_real.h"
#include "text/separators.h"

namespace {

using fit::fuzz::Hex;
using fit::fuzz::SameBits;
using fit::testing::ParseRealBySteps;

std::vector<std::string> notices;

struct Read {
  int result = 0;
  long double value = 0.0L;
  std::optional<std::string> notice;
};

bool SameRead(const Read& a, const Read& b) {
  return a.result == b.result && SameBits(a.value, b.value) && a.notice == b.notice;
}

// The line reader's rule written out plainly: trim the rest, remove the thousands
// separator left to right (unless it is the blank or the decimal separator), the token
// ends at the first blank left, read by the steps; the position after that blank, counted
// in the line as passed in.
Read Model(std::string_view line, int from, long double untouched,
           const fit::SeparatorPair& separators) {
  Read r{0, untouched, std::nullopt};
  const std::size_t start = static_cast<std::size_t>(from) - 1;
  if (start >= line.size()) return r;
  const std::string_view rest = fit::TrimControls(line.substr(start));
  if (rest.empty()) return r;
  const std::string& thousands = separators.Thousands();
  const bool remove = thousands != " " && thousands != separators.Decimal();
  std::string token;
  std::size_t i = 0;
  while (i < rest.size()) {
    if (remove && rest.substr(i, thousands.size()) == thousands) {
      i += thousands.size();
    } else if (rest[i] == ' ') {
      break;
    } else {
      token += rest[i++];
    }
  }
  const int next = static_cast<int>(static_cast<std::size_t>(rest.data() - line.data()) + i) + 2;
  if (!ParseRealBySteps(token, r.value, separators)) r.value = fit::NotANumberMark;
  if (SameBits(r.value, fit::NotANumberMark)) {
    r.result = -1;
    r.notice = fit::FormatText(
        "The string %s in position %d of line %s is not a valid number, line will be ignored",
        {token, next, line});
  } else {
    r.result = next;
  }
  return r;
}

Read Reader(std::string_view line, int from, long double untouched,
            const fit::SeparatorPair& separators) {
  Read r{0, untouched, std::nullopt};
  notices.clear();
  fit::NumberRead read = fit::GetNextNumber(line, from, r.value, separators);
  r.result = read.Position;
  if (!read.Notice.empty()) notices.push_back(std::move(read.Notice));
  FUZZ_CHECK(notices.size() <= 1, "%zu notices from one read", notices.size());
  if (!notices.empty()) r.notice = notices[0];
  return r;
}

// The reader against the model from `from`; returns the reader's result.
int CompareLineReads(std::string_view line, int from, const fit::SeparatorPair& separators) {
  const long double untouched = -0x1.5p-7L;
  const Read model = Model(line, from, untouched, separators);
  const Read reader = Reader(line, from, untouched, separators);
  FUZZ_CHECK(SameRead(reader, model), "from %d: the reader gives %d, %s%s; the rule gives %d, %s%s",
             from, reader.result, Hex(reader.value).c_str(), reader.notice ? " with a notice" : "",
             model.result, Hex(model.value).c_str(), model.notice ? " with a notice" : "");
  return reader.result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fit::fuzz::FuzzInput in(data, size);
  const fit::SeparatorPair separators = in.Separators();
  const std::uint8_t start = in.Byte();
  const std::string text(in.Rest());
  if (text.size() > 1 << 16) return 0;

  long double fast = -1.0L, steps = -1.0L;
  const bool fastOk = fit::ParseReal(text, fast, separators);
  const bool stepsOk = ParseRealBySteps(text, steps, separators);
  FUZZ_CHECK(fastOk == stepsOk && (!fastOk || SameBits(fast, steps)),
             "ParseReal gives %d, %s; the steps give %d, %s", fastOk, Hex(fast).c_str(), stepsOk,
             Hex(steps).c_str());

  const fit::SeparatorByteView& bytes = separators.Bytes();
  if (bytes.Plain) {
    long double shortcut = -1.0L;
    const char* const end = text.data() + text.size();
    if (const char* stop = fit::ReadShortDecimal(text.data(), end, bytes.DecimalFirst, shortcut)) {
      FUZZ_CHECK(stop == end || *stop == ' ', "the shortcut stopped at byte 0x%02x",
                 static_cast<unsigned char>(*stop));
      const std::string_view taken(text.data(), static_cast<std::size_t>(stop - text.data()));
      long double bySteps = -1.0L;
      FUZZ_CHECK(ParseRealBySteps(taken, bySteps, separators) && SameBits(bySteps, shortcut),
                 "the shortcut reads %zu bytes as %s, the steps as %s", taken.size(),
                 Hex(shortcut).c_str(), Hex(bySteps).c_str());
    }
    const std::string_view trailing = bytes.RemovedThousands();
    long double withTrailing = -1.0L;
    if (const char* stop =
            fit::ReadShortDecimal(text.data(), end, bytes.DecimalFirst, withTrailing, trailing)) {
      FUZZ_CHECK(stop == end || *stop == ' ',
                 "the shortcut with trailing separators stopped at "
                 "byte 0x%02x",
                 static_cast<unsigned char>(*stop));
      std::string_view taken(text.data(), static_cast<std::size_t>(stop - text.data()));
      while (!trailing.empty() && taken.ends_with(trailing)) taken.remove_suffix(trailing.size());
      long double bySteps = -1.0L;
      FUZZ_CHECK(ParseRealBySteps(taken, bySteps, separators) && SameBits(bySteps, withTrailing),
                 "the shortcut with trailing separators reads %zu bytes as %s, the steps as %s",
                 taken.size(), Hex(withTrailing).c_str(), Hex(bySteps).c_str());
    }
  }

  const int p = CompareLineReads(text, 1, separators);
  if (p > 0) CompareLineReads(text, p, separators);
  CompareLineReads(text, 1 + start % (static_cast<int>(text.size()) + 3), separators);
  return 0;
}
