// The partial result's line (datafile/partial_result.h) over any bytes, as --merge reads them.
//
// Input: the bytes of one line.
// Checks: reading never throws; a line that reads is the one text of its result: writing
// the result back gives the same bytes; merging its sums (the weighted ones with a weight
// column, and only those) with themselves gives twice its count.
#include <cstdint>
#include <string>
#include <string_view>

#include "datafile/partial_result.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const std::optional<fit::PartialResult> partial = fit::ParsePartialResult(line);
  if (!partial) return 0;
  const std::string text = fit::PartialResultText(*partial);
  FUZZ_CHECK(text == line, "read back as another text: %s", text.c_str());
  if (partial->Weighted()) {
    FUZZ_CHECK(partial->Sums == fit::ExactFitSums{}, "weighted, but unweighted sums too");
    fit::WeightedFitSums twice = partial->WeightedSums;
    twice.Merge(partial->WeightedSums);
    FUZZ_CHECK(twice.N == 2 * partial->WeightedSums.N, "merged count %llu",
               static_cast<unsigned long long>(twice.N));
  } else {
    FUZZ_CHECK(partial->WeightedSums == fit::WeightedFitSums{}, "weighted sums without weights");
    fit::ExactFitSums twice = partial->Sums;
    twice.Merge(partial->Sums);
    FUZZ_CHECK(twice.N == 2 * partial->Sums.N, "merged count %llu",
               static_cast<unsigned long long>(twice.N));
  }
  FUZZ_CHECK(fit::SameReading(*partial, *partial), "read otherwise than itself");
  return 0;
}
