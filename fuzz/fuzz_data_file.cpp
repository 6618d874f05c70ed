// The data-file reader over any bytes, whole, in two chunks and in parts joined.
//
// Input: one byte of options (bits 0-1 the decimal mark: found, point, comma; bits 2-4
// the delimiter: found, ',' ';' TAB '|' or blank runs; bits 5-7 the columns: the default,
// 1,2 / 2,1 / 1,3 / x,y / y,x by name), one byte for where to cut (a fraction of the
// length), then the file.
// Checks: no exception; LinesUsed is the number of points, every point finite and not
// NotANumberMark; the rejections kept are the first ones, in line order, at most
// kMostReportedRejections, and hold no byte that acts on a terminal; a NUL byte (in
// UTF-16 a zero unit) gives "not a text file" and nothing else; two chunks cut anywhere
// read as the whole; parts cut at an LF outside quotes, read with the whole's layout and
// joined, read as the whole; the layout DetectDataFileLayout finds is the reader's.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "datafile/data_file.h"
#include "fuzz_input.h"
#include "text/line_reader.h"

namespace {

using fit::fuzz::Hex;
using fit::fuzz::SameBits;

bool Same(const fit::DataFileResult& a, const fit::DataFileResult& b) {
  if (a.Points.size() != b.Points.size() || a.Header != b.Header || a.Lines != b.Lines ||
      a.LinesUsed != b.LinesUsed || a.LinesRejected != b.LinesRejected || a.Fatal != b.Fatal ||
      a.Rejections.size() != b.Rejections.size())
    return false;
  for (std::size_t i = 0; i < a.Points.size(); ++i)
    if (!SameBits(a.Points[i].X, b.Points[i].X) || !SameBits(a.Points[i].Y, b.Points[i].Y))
      return false;
  for (std::size_t i = 0; i < a.Rejections.size(); ++i)
    if (a.Rejections[i].Line != b.Rejections[i].Line ||
        a.Rejections[i].Reason != b.Rejections[i].Reason)
      return false;
  return true;
}

// A NUL byte, or in UTF-16 (a byte order mark first) a zero unit.
bool HoldsNul(std::string_view bytes) {
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
      if (bytes[i] == 0 && bytes[i + 1] == 0) return true;
    return false;
  }
  return std::memchr(bytes.data(), '\0', bytes.size()) != nullptr;
}

void CheckContract(const fit::DataFileResult& r, std::string_view bytes) {
  const bool nul = HoldsNul(bytes);
  FUZZ_CHECK(nul == (r.Fatal == "not a text file"), "NUL %d, fatal [%s]", nul, r.Fatal.c_str());
  if (nul) {
    FUZZ_CHECK(r.Points.empty() && r.Lines == 0 && r.Rejections.empty() && r.Header.empty(),
               "a refused input kept something");
    return;
  }
  FUZZ_CHECK(r.LinesUsed == r.Points.size(), "%llu used, %zu points",
             static_cast<unsigned long long>(r.LinesUsed), r.Points.size());
  FUZZ_CHECK(r.LinesUsed + r.LinesRejected <= r.Lines, "more lines counted than seen");
  for (const fit::TRealPoint& p : r.Points)
    FUZZ_CHECK(std::isfinite(p.X) && std::isfinite(p.Y) && !SameBits(p.X, fit::NotANumberMark) &&
                   !SameBits(p.Y, fit::NotANumberMark),
               "point (%s, %s)", Hex(p.X).c_str(), Hex(p.Y).c_str());
  const std::size_t kept = r.LinesRejected < fit::kMostReportedRejections
                               ? r.LinesRejected
                               : fit::kMostReportedRejections;
  FUZZ_CHECK(r.Rejections.size() == kept, "%zu rejections kept of %llu", r.Rejections.size(),
             static_cast<unsigned long long>(r.LinesRejected));
  std::uint64_t last = 0;
  for (const fit::RejectedLine& line : r.Rejections) {
    FUZZ_CHECK(line.Line > last && line.Line <= r.Lines, "rejection at line %llu",
               static_cast<unsigned long long>(line.Line));
    last = line.Line;
    for (const char c : line.Reason) {
      const auto u = static_cast<unsigned char>(c);
      FUZZ_CHECK((u >= 0x20 && u != 0x7F) || u == '\t', "byte %02x in a reason", u);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fit::fuzz::FuzzInput in(data, size);
  const std::uint8_t optionByte = in.Byte();
  const std::uint8_t cutByte = in.Byte();
  const std::string_view bytes = in.Rest();
  static const char* const kColumns[][2] = {{"", ""},   {"1", "2"}, {"2", "1"},
                                            {"1", "3"}, {"x", "y"}, {"y", "x"}};
  static const fit::DecimalMark kMarks[] = {fit::DecimalMark::Detect, fit::DecimalMark::Point,
                                            fit::DecimalMark::Comma, fit::DecimalMark::Detect};
  static const char kDelimiters[] = {0, ',', ';', '\t', '|', fit::kBlankRuns};
  fit::DataFileOptions options;
  options.Decimal = kMarks[optionByte & 3];
  options.Delimiter = kDelimiters[(optionByte >> 2 & 7) % 6];
  options.XColumn = kColumns[(optionByte >> 5) % 6][0];
  options.YColumn = kColumns[(optionByte >> 5) % 6][1];

  fit::DataFileResult whole;
  try {
    whole = fit::ReadDataFile(bytes, options);
  } catch (...) {
    FUZZ_CHECK(false, "the reader raised");
  }
  CheckContract(whole, bytes);

  const std::size_t cut = bytes.size() * cutByte / 255;
  fit::DataFileReader chunked(options);
  chunked.Feed(bytes.substr(0, cut));
  chunked.Feed(bytes.substr(cut));
  chunked.Finish();
  FUZZ_CHECK(Same(chunked.Result(), whole), "two chunks cut at %zu differ from the whole", cut);

  fit::DataFileReader reader(options);
  reader.Feed(bytes);
  reader.Finish();
  const fit::DataFileLayout layout = reader.Layout();
  const fit::DataFileLayout detected = fit::DetectDataFileLayout(bytes, options);
  if (!reader.Refused())
    FUZZ_CHECK(detected.Delimiter == layout.Delimiter &&
                   detected.DecimalComma == layout.DecimalComma &&
                   detected.Header == layout.Header && detected.XField == layout.XField &&
                   detected.YField == layout.YField && detected.ColumnError == layout.ColumnError,
               "DetectDataFileLayout differs from the reader's layout");

  // Parts: a first one from the start, the next from a line start outside quotes.
  const std::size_t lineEnd = bytes.find('\n', cut);
  if (lineEnd == std::string_view::npos || whole.Fatal.size() > 0 ||
      layout.Encoding != fit::TextEncoding::Utf8)
    return 0;
  fit::DataFileReader first(options, layout, true);
  first.Feed(bytes.substr(0, lineEnd + 1));
  // The parallel reader reads such a file whole, and starts its parts after the header.
  if (first.MidLine() || first.HeaderPending()) return 0;
  first.Finish();
  fit::DataFileResult joined = first.TakeResult();
  fit::DataFileReader second(options, layout);
  second.Feed(bytes.substr(lineEnd + 1));
  second.Finish();
  fit::AppendDataFileResult(joined, second.TakeResult());
  FUZZ_CHECK(Same(joined, whole), "parts cut at line end %zu differ from the whole", lineEnd);
  return 0;
}
