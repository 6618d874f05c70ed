#include "datafile/data_file.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "text/line_reader.h"
#include "text/parse_real.h"
#include "text/terminal_text.h"

namespace fit {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t kLongestEchoedField = 40;

// The bytes that separate fields; with the decimal comma the comma is part of a number.
struct SeparatorTable {
  std::array<bool, 256> Is{};
  explicit SeparatorTable(bool decimalComma) {
    for (const unsigned char c : {' ', '\t', ';', ',', '\r'}) Is[c] = true;
    if (decimalComma) Is[static_cast<unsigned char>(',')] = false;
  }
};
const SeparatorTable kPointSeparators(false);
const SeparatorTable kCommaSeparators(true);

const SeparatorTable& Table(bool decimalComma) {
  return decimalComma ? kCommaSeparators : kPointSeparators;
}

// Calls visit(field) for each field of `line` (comment already cut) until it returns false.
template <class Visit>
void ForEachField(std::string_view line, const SeparatorTable& table, Visit&& visit) {
  const char* p = line.data();
  const char* const end = p + line.size();
  for (;;) {
    while (p != end && table.Is[static_cast<unsigned char>(*p)]) ++p;
    if (p == end) return;
    const char* const start = p;
    while (p != end && !table.Is[static_cast<unsigned char>(*p)]) ++p;
    if (!visit(std::string_view(start, static_cast<std::size_t>(p - start)))) return;
  }
}

std::string TooLong() {
  return "line longer than " + std::to_string(kLongestDataLine) + " bytes";
}

std::string Quoted(std::string_view field) {
  return "'" + TerminalText(field, kLongestEchoedField) + "'";
}

}  // namespace

DataFileReader::DataFileReader(DataFileOptions options) : options_(std::move(options)) {
  layout_.DecimalComma = options_.DecimalComma;
}

DataFileReader::DataFileReader(DataFileOptions options, const DataFileLayout& layout)
    : options_(std::move(options)), layout_(layout), atStart_(false) {}

// The reason is only written for a rejection that is kept: past the first few, a
// rejected line costs a count.
template <class Reason>
void DataFileReader::Reject(Reason&& reason) {
  ++result_.LinesRejected;
  if (result_.Rejections.size() < kMostReportedRejections)
    result_.Rejections.push_back({result_.Lines, reason()});
}

void DataFileReader::Feed(std::string_view bytes) {
  if (Refused()) return;
  if (std::memchr(bytes.data(), '\0', bytes.size()) != nullptr) {
    result_ = DataFileResult{};
    result_.Fatal = kNotATextFile;
    pending_.clear();
    pending_.shrink_to_fit();
    return;
  }
  if (Failed()) return;
  if (atStart_) {
    // The mark may be cut by a chunk's end: hold the first bytes, never more than the
    // mark's length, until they tell.
    const std::size_t take = std::min(kByteOrderMark.size() - pending_.size(), bytes.size());
    pending_.append(bytes.substr(0, take));
    bytes.remove_prefix(take);
    if (pending_.size() < kByteOrderMark.size() && kByteOrderMark.starts_with(pending_)) return;
    atStart_ = false;
    std::string head = std::move(pending_);
    pending_.clear();
    if (head == kByteOrderMark) head.clear();
    FeedLines(head);
  }
  FeedLines(bytes);
}

void DataFileReader::FeedLines(std::string_view rest) {
  while (!rest.empty() && !Failed()) {
    const void* const found = std::memchr(rest.data(), '\n', rest.size());
    if (found == nullptr) {
      if (tooLong_) return;
      if (pending_.size() + rest.size() > kLongestDataLine) {
        tooLong_ = true;
        pending_.clear();
        pending_.shrink_to_fit();
      } else {
        pending_.append(rest);
      }
      return;
    }
    const std::size_t end = static_cast<std::size_t>(static_cast<const char*>(found) - rest.data());
    const std::string_view piece = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    if (tooLong_ || pending_.size() + piece.size() > kLongestDataLine) {
      tooLong_ = false;
      pending_.clear();
      ++result_.Lines;
      Reject(TooLong);
    } else if (!pending_.empty()) {
      pending_.append(piece);
      Line(pending_);
      pending_.clear();
    } else {
      Line(piece);
    }
  }
}

void DataFileReader::Finish() {
  if (Failed()) return;
  if (atStart_) {  // fewer bytes than the mark, all of them the mark's start
    atStart_ = false;
    const std::string head = std::move(pending_);
    pending_.clear();
    FeedLines(head);
  }
  if (tooLong_) {
    tooLong_ = false;
    ++result_.Lines;
    Reject(TooLong);
  } else if (!pending_.empty()) {
    Line(pending_);
  }
  pending_.clear();
  pending_.shrink_to_fit();
}

void DataFileReader::Line(std::string_view line) {
  ++result_.Lines;
  if (const std::size_t hash = line.find('#'); hash != std::string_view::npos)
    line = line.substr(0, hash);
  if (!layout_.Known && !FindLayout(line)) return;

  const std::size_t xField = layout_.XField, yField = layout_.YField;
  const std::size_t needed = (xField > yField ? xField : yField) + 1;
  std::string_view x, y;
  std::size_t count = 0;
  ForEachField(line, Table(layout_.DecimalComma), [&](std::string_view field) {
    if (count == xField) x = field;
    if (count == yField) y = field;
    return ++count < needed;
  });
  if (count == 0) return;  // blank or a comment only
  if (count < needed) {
    Reject([&] {
      return "too few fields (" + std::to_string(count) + ", column " + std::to_string(needed) +
             " needed)";
    });
    return;
  }
  const char decimal = layout_.DecimalComma ? ',' : '.';
  TRealPoint point{};
  for (int i = 0; i < 2; ++i) {
    const std::string_view field = i == 0 ? x : y;
    long double& value = i == 0 ? point.X : point.Y;
    if (!ParseRealWithPoint(field, decimal, value)) {
      Reject([&] { return Quoted(field) + " is not a number"; });
      return;
    }
    if (value == NotANumberMark) {
      Reject([&] { return Quoted(field) + " reads as the not-a-number mark"; });
      return;
    }
  }
  if (sink_ == nullptr)
    result_.Points.push_back(point);
  else
    sink_->Add(point);
  ++result_.LinesUsed;
}

// The first line with fields: a header when not all of its fields are numbers. Resolves
// the columns; false when the line is used up (a header, no fields, or a fatal error).
bool DataFileReader::FindLayout(std::string_view line) {
  std::vector<std::string> fields;
  bool allNumbers = true;
  const char decimal = layout_.DecimalComma ? ',' : '.';
  ForEachField(line, Table(layout_.DecimalComma), [&](std::string_view field) {
    long double value;
    allNumbers = allNumbers && ParseRealWithPoint(field, decimal, value);
    fields.emplace_back(field);
    return true;
  });
  if (fields.empty()) return false;
  if (!allNumbers) result_.Header = fields;

  const auto resolve = [&](const std::string& column, std::size_t& index) {
    const bool number =
        !column.empty() && column.find_first_not_of("0123456789") == std::string::npos;
    if (number && column.size() <= 9 && std::stoul(column) >= 1) {
      index = std::stoul(column) - 1;
      return true;
    }
    for (std::size_t i = 0; i < result_.Header.size(); ++i) {
      if (result_.Header[i] == column) {
        index = i;
        return true;
      }
    }
    result_.Fatal = "no column named " + Quoted(column);
    return false;
  };
  if (!resolve(options_.XColumn, layout_.XField) || !resolve(options_.YColumn, layout_.YField))
    return false;
  layout_.Known = true;
  return allNumbers;
}

DataFileResult ReadDataFile(std::string_view bytes, const DataFileOptions& options) {
  DataFileReader reader(options);
  reader.Feed(bytes);
  reader.Finish();
  return reader.TakeResult();
}

void AppendDataFileResult(DataFileResult& into, DataFileResult&& next) {
  if (into.Fatal == kNotATextFile || (!into.Fatal.empty() && next.Fatal != kNotATextFile)) return;
  if (!next.Fatal.empty()) {  // refuses the whole input, as one reader would
    into = DataFileResult{};
    into.Fatal = std::move(next.Fatal);
    return;
  }
  if (into.Points.empty())
    into.Points = std::move(next.Points);
  else
    into.Points.insert(into.Points.end(), next.Points.begin(), next.Points.end());
  for (RejectedLine& rejected : next.Rejections) {
    if (into.Rejections.size() >= kMostReportedRejections) break;
    into.Rejections.push_back({rejected.Line + into.Lines, std::move(rejected.Reason)});
  }
  into.Lines += next.Lines;
  into.LinesUsed += next.LinesUsed;
  into.LinesRejected += next.LinesRejected;
}

}  // namespace fit
