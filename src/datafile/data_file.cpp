#include "datafile/data_file.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>

#include "text/line_reader.h"
#include "text/parse_real.h"
#include "text/terminal_text.h"

namespace fit {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t kLongestEchoedField = 40;
// The lines with fields that the layout is found from.
constexpr std::size_t kSampleLines = 50;
constexpr std::size_t kLargestSample = 32 * kLayoutSampleBytes;
constexpr std::string_view kNotAvailable = "#N/A";

// What a byte does in a line; the scanner's inner loops skip kPlain bytes.
enum ByteClass : unsigned char { kPlain, kBlank, kDelimiter, kQuote, kHash, kLineEnd };

struct ClassTable {
  std::array<unsigned char, 256> Of{};
  std::array<unsigned char, 256> InField{};  // inside an unquoted field: a quote is plain
  std::array<unsigned char, 256> Start{};    // at a field's start: blank runs are blanks
  bool BlankRuns = false;                    // fields at runs of kDelimiter bytes; no empty field
  ClassTable(std::string_view delimiters, bool blankRuns) : BlankRuns(blankRuns) {
    Of[' '] = Of['\t'] = kBlank;
    for (const char c : delimiters) Of[static_cast<unsigned char>(c)] = kDelimiter;
    Of['"'] = kQuote;
    Of['#'] = kHash;
    Of['\n'] = Of['\r'] = kLineEnd;
    InField = Of;
    InField['"'] = kPlain;
    Start = Of;
    if (blankRuns)
      for (const char c : delimiters) Start[static_cast<unsigned char>(c)] = kBlank;
  }
};

// One table per delimiter, and one that cuts lines for the detection before the delimiter
// is known: a quote opens a field after any of the delimiters. At namespace scope, so that
// a look-up per line costs no guard.
const ClassTable kCommaTable(",", false), kSemicolonTable(";", false), kTabTable("\t", false),
    kBarTable("|", false), kBlankTable(" \t", true), kAnyTable(",;\t| ", true);

const ClassTable& TableFor(char delimiter) {
  switch (delimiter) {
    case ',':
      return kCommaTable;
    case ';':
      return kSemicolonTable;
    case '\t':
      return kTabTable;
    case '|':
      return kBarTable;
    case kBlankRuns:
      return kBlankTable;
    default:
      return kAnyTable;
  }
}

// Where a line ends and how many line breaks its quoted fields hold.
struct ScanEnd {
  const char* At = nullptr;  // the byte that ends the line (LF or CR), or the end
  std::uint64_t Breaks = 0;
};

// Scans one line from p, calling field(text, copied) for each field: `text` is a view into
// the line, or with `copied` into `scratch` (a quoted field with "" or text after its
// closing quote), valid until the next call. After an unquoted "#" a line break ends the
// line even inside quotes, as the cutter (Cutter below) has it.
template <class Field>
ScanEnd ScanLine(const ClassTable& table, const char* p, const char* const end,
                 std::string& scratch, Field&& field) {
  const auto& of = table.Of;
  ScanEnd result;
  bool delimited = false;  // a delimiter was seen: an empty field at the end is a field
  bool hashSeen = false;
  // The line ends where a field would start: after a delimiter, that field is empty.
  const auto lineEnd = [&](const char* at) {
    if (delimited && !table.BlankRuns) field(std::string_view(), false);
    result.At = at;
    return result;
  };
  // An unquoted field from p: a quote inside it is a byte of it, blanks inside it belong
  // to it; p ends at the byte after it.
  const auto& in = table.InField;
  const auto unquoted = [&](const char* const start) {
    while (p != end && in[static_cast<unsigned char>(*p)] == kPlain) ++p;
    const char* last = p;  // after the last byte that is not a blank
    while (p != end && in[static_cast<unsigned char>(*p)] == kBlank) {
      while (p != end && in[static_cast<unsigned char>(*p)] == kBlank) ++p;
      if (p == end || in[static_cast<unsigned char>(*p)] != kPlain) break;
      while (p != end && in[static_cast<unsigned char>(*p)] == kPlain) ++p;
      last = p;
    }
    field(std::string_view(start, static_cast<std::size_t>(last - start)), false);
  };
  for (;;) {
    // The start of a field.
    while (p != end && table.Start[static_cast<unsigned char>(*p)] == kBlank) ++p;
    if (p == end) return lineEnd(end);
    const unsigned char c = of[static_cast<unsigned char>(*p)];
    if (c == kPlain) {
      unquoted(p++);
      if (p != end && of[static_cast<unsigned char>(*p)] == kDelimiter) {
        delimited = true;
        ++p;
        continue;
      }
    } else if (c == kLineEnd) {
      return lineEnd(p);
    } else if (c == kDelimiter) {
      field(std::string_view(), false);
      delimited = true;
      ++p;
      continue;
    } else if (c == kHash) {
      const bool notAvailable =
          static_cast<std::size_t>(end - p) >= kNotAvailable.size() &&
          std::string_view(p, kNotAvailable.size()) == kNotAvailable &&
          (static_cast<std::size_t>(end - p) == kNotAvailable.size() ||
           of[static_cast<unsigned char>(p[kNotAvailable.size()])] == kBlank ||
           of[static_cast<unsigned char>(p[kNotAvailable.size()])] == kDelimiter ||
           of[static_cast<unsigned char>(p[kNotAvailable.size()])] == kLineEnd);
      hashSeen = true;
      if (!notAvailable) {  // a comment to the line's end
        while (p != end && of[static_cast<unsigned char>(*p)] != kLineEnd) ++p;
        return lineEnd(p);
      }
      const char* const start = p;
      p += kNotAvailable.size();
      unquoted(start);
    } else {                      // a quote
      const char* segment = ++p;  // the quoted text not yet copied
      const char* q = segment;
      bool copied = false;
      for (;;) {
        while (q != end && *q != '"' && *q != '\n' && *q != '\r') ++q;
        if (q == end) break;
        if (*q == '"') {
          if (q + 1 == end || q[1] != '"') break;
          if (!copied) scratch.clear();
          scratch.append(segment, q + 1);  // one quote of the two
          copied = true;
          segment = q += 2;
          continue;
        }
        if (hashSeen) break;  // a line break after "#" ends the line
        q += (*q == '\r' && q + 1 != end && q[1] == '\n') ? 2 : 1;
        ++result.Breaks;
      }
      std::string_view text;
      if (copied) {
        scratch.append(segment, q);
        text = scratch;
      } else {
        text = std::string_view(segment, static_cast<std::size_t>(q - segment));
      }
      if (q == end || *q != '"') {  // open at the end, or cut by a line end after "#"
        field(text, copied);
        result.At = q;
        return result;
      }
      p = q + 1;
      // After the closing quote: blanks, then the delimiter or the line's end; other bytes
      // are kept after the quoted text.
      const char* const after = p;
      while (p != end && of[static_cast<unsigned char>(*p)] != kDelimiter &&
             of[static_cast<unsigned char>(*p)] != kLineEnd &&
             of[static_cast<unsigned char>(*p)] != kHash)
        ++p;
      const char* last = p;
      while (last != after && of[static_cast<unsigned char>(last[-1])] == kBlank) --last;
      if (last != after) {
        if (!copied) scratch.assign(text);
        scratch.append(after, last);
        text = scratch;
        copied = true;
      }
      field(text, copied);
    }
    if (p == end) {
      result.At = end;
      return result;
    }
    const unsigned char next = of[static_cast<unsigned char>(*p)];
    if (next == kLineEnd) {
      result.At = p;
      return result;
    }
    if (next == kHash) {
      hashSeen = true;
      while (p != end && of[static_cast<unsigned char>(*p)] != kLineEnd) ++p;
      result.At = p;
      return result;
    }
    // A delimiter (or, with blank runs, the blank that ends the field).
    delimited = true;
    ++p;
  }
}

// Where a line that continues past the end of a chunk ends: the scanner's quote and
// comment rules byte by byte, resumable at any byte.
class Cutter {
 public:
  enum State : unsigned char {
    kFieldStart,
    kUnquoted,
    kQuoted,
    kQuoteInQuoted,  // a quote inside quotes: closing, or the first of ""
    kAfterQuote,
    kHashStart,  // "#" at a field start, maybe "#N/A"
    kComment,
  };
  // Advances over [p, end); the line's end (LF or CR outside quotes) or `end`.
  static const char* Advance(const ClassTable& table, unsigned char& state, bool& hashSeen,
                             bool& crInQuotes, std::uint64_t& breaks, std::size_t& hashAt,
                             const char* p, const char* end) {
    const auto& of = table.Of;
    for (; p != end; ++p) {
      const char b = *p;
      const unsigned char c = of[static_cast<unsigned char>(b)];
      switch (state) {
        case kQuoteInQuoted:
          if (b == '"') {
            state = kQuoted;
            continue;
          }
          state = kAfterQuote;
          [[fallthrough]];
        case kAfterQuote:
        case kUnquoted:
          if (c == kLineEnd) return p;
          if (c == kHash) {
            hashSeen = true;
            state = kComment;
          } else if (c == kDelimiter) {
            state = kFieldStart;
          }
          continue;
        case kQuoted:
          if (b == '"') {
            state = kQuoteInQuoted;
          } else if (c == kLineEnd) {
            if (hashSeen) return p;
            if (!(b == '\n' && crInQuotes)) ++breaks;
          }
          crInQuotes = b == '\r';
          continue;
        case kHashStart:
          if (hashAt < kNotAvailable.size()) {
            if (b == kNotAvailable[hashAt]) {
              ++hashAt;
              continue;
            }
            state = kComment;
            --p;  // the byte again, in the comment
            continue;
          }
          if (c == kBlank || c == kDelimiter || c == kLineEnd) {
            state = kUnquoted;
            --p;
          } else {
            state = kComment;
          }
          continue;
        case kComment:
          if (c == kLineEnd) return p;
          continue;
        default:  // kFieldStart
          if (c == kLineEnd) return p;
          if (c == kQuote) {
            state = kQuoted;
            crInQuotes = false;
          } else if (c == kHash) {
            hashSeen = true;
            state = kHashStart;
            hashAt = 1;
          } else if (c == kPlain) {
            state = kUnquoted;
          }
          continue;
      }
    }
    return end;
  }
};

std::string TooLong() {
  return "line longer than " + std::to_string(kLongestDataLine) + " bytes";
}

std::string Quoted(std::string_view field) {
  std::string text(1, '\'');
  text += TerminalText(field, kLongestEchoedField);
  text += '\'';
  return text;
}

bool MissingWord(std::string_view field) {
  for (const std::string_view word : {"NA", "N/A", "#N/A", "NaN", "nan", "null", "NULL"})
    if (field == word) return true;
  return false;
}

// A field made of a number's bytes, with a digit, such as "1e5000" or "1.5.2": not a name.
bool LooksLikeANumber(std::string_view field) {
  if (field.empty() || field.find_first_of("0123456789") == std::string_view::npos) return false;
  if (field.find_first_not_of("0123456789+-.,eE") != std::string_view::npos) return false;
  const char c = field.front();
  return c == '+' || c == '-' || c == '.' || c == ',' || (c >= '0' && c <= '9');
}

bool ReadsWith(std::string_view field, char decimal) {
  long double value;
  return ParseRealWithPoint(field, decimal, value);
}

bool HeaderLike(std::string_view field) {
  return !ReadsWith(field, '.') && !ReadsWith(field, ',') && !MissingWord(field) &&
         !LooksLikeANumber(field);
}

bool AllDigits(const std::string& column) {
  return !column.empty() && column.find_first_not_of("0123456789") == std::string::npos;
}

// Decodes UTF-16 into UTF-8; `carry` holds a unit or a high surrogate cut by the end of
// `bytes`. False at a zero unit.
bool AppendUtf16(std::string_view bytes, bool bigEndian, std::string& carry, std::string& out) {
  std::string joined;
  if (!carry.empty()) {
    joined = carry;
    joined.append(bytes);
    bytes = joined;
    carry.clear();
  }
  const auto unitAt = [&](std::size_t i) {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    return bigEndian ? static_cast<unsigned>(a << 8 | b) : static_cast<unsigned>(b << 8 | a);
  };
  const auto put = [&](unsigned cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | cp >> 6);
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | cp >> 12);
      out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | cp >> 18);
      out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
      out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  };
  std::size_t i = 0;
  for (; i + 2 <= bytes.size(); i += 2) {
    const unsigned unit = unitAt(i);
    if (unit == 0) return false;
    if (unit >= 0xD800 && unit < 0xDC00) {
      if (i + 4 > bytes.size()) break;  // the pair may be cut
      const unsigned low = unitAt(i + 2);
      if (low >= 0xDC00 && low < 0xE000) {
        put(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        i += 2;
        continue;
      }
      put(0xFFFD);
      continue;
    }
    put(unit >= 0xDC00 && unit < 0xE000 ? 0xFFFD : unit);
  }
  carry.assign(bytes.substr(i));
  return true;
}

// The text of `start` without its byte order mark, as UTF-8; the first NUL ends it.
std::string DecodeStart(std::string_view start, TextEncoding& encoding) {
  encoding = TextEncoding::Utf8;
  std::string text;
  if (start.starts_with("\xFF\xFE") || start.starts_with("\xFE\xFF")) {
    encoding = start[0] == '\xFF' ? TextEncoding::Utf16LittleEndian : TextEncoding::Utf16BigEndian;
    std::string carry;
    start.remove_prefix(2);
    // Up to the first zero unit.
    for (std::size_t i = 0; i + 1 < start.size(); i += 2) {
      if (start[i] == 0 && start[i + 1] == 0) {
        start = start.substr(0, i);
        break;
      }
    }
    AppendUtf16(start, encoding == TextEncoding::Utf16BigEndian, carry, text);
    if (!carry.empty() && start.size() + 2 < kLayoutSampleBytes) text += "\xEF\xBF\xBD";
    return text;
  }
  if (start.starts_with(kByteOrderMark)) start.remove_prefix(kByteOrderMark.size());
  return std::string(start.substr(0, start.find('\0')));
}

// A sample line's fields as the scanner gives them.
std::vector<std::string> FieldsOf(const ClassTable& table, std::string_view line) {
  std::vector<std::string> fields;
  std::string scratch;
  ScanLine(table, line.data(), line.data() + line.size(), scratch,
           [&](std::string_view text, bool) { fields.emplace_back(text); });
  return fields;
}

// The first lines with fields of `text`, cut by `table`; a last line without line end only
// when `whole`.
std::vector<std::string_view> SampleLines(const ClassTable& table, std::string_view text,
                                          bool whole, std::size_t most) {
  std::vector<std::string_view> lines;
  const char* p = text.data();
  const char* const end = p + text.size();
  std::string scratch;
  while (p != end && lines.size() < most) {
    std::size_t fields = 0;
    const ScanEnd e = ScanLine(table, p, end, scratch, [&](std::string_view, bool) { ++fields; });
    if (e.At == end && !whole) break;
    if (fields > 0 && static_cast<std::size_t>(e.At - p) <= kLongestDataLine)
      lines.emplace_back(p, static_cast<std::size_t>(e.At - p));
    p = e.At;
    if (p != end) p += (*p == '\r' && p + 1 != end && p[1] == '\n') ? 2 : 1;
  }
  return lines;
}

struct Candidate {
  char Delimiter;
  bool Valid = false;
  bool DecimalComma = false;
  std::size_t Score = 0, Agree = 0, Fields = 0;
  bool FirstAgrees = false;
};

// How well `delimiter` cuts the sample: into two fields or more on most lines, the first
// with no fewer than one less than most (a header without the row-name column); the more
// fields read as numbers, the better, then a first line of as many fields as most, then
// more lines alike.
Candidate Judge(char delimiter, const std::vector<std::string_view>& lines, DecimalMark mark) {
  Candidate c{delimiter};
  const ClassTable& table = TableFor(delimiter);
  std::vector<std::vector<std::string>> fields;
  for (const std::string_view line : lines) fields.push_back(FieldsOf(table, line));
  const std::size_t from = fields.size() > 1 ? 1 : 0;
  std::vector<std::size_t> counts;
  for (std::size_t i = from; i < fields.size(); ++i) counts.push_back(fields[i].size());
  std::size_t mode = 0, agree = 0;
  for (const std::size_t n : counts) {
    const auto k = static_cast<std::size_t>(std::count(counts.begin(), counts.end(), n));
    if (k > agree || (k == agree && n > mode)) mode = n, agree = k;
  }
  const std::size_t first = fields.empty() ? 0 : fields.front().size();
  const auto split = static_cast<std::size_t>(
      std::count_if(counts.begin(), counts.end(), [](std::size_t n) { return n >= 2; }));
  c.Fields = mode;
  c.Agree = agree;
  c.FirstAgrees = first == mode;
  c.Valid = mode >= 2 && (split * 5 >= counts.size() * 4 || split + 1 >= counts.size()) &&
            first + 1 >= mode;
  std::size_t plain = 0, point = 0, comma = 0;
  for (const auto& line : fields) {
    for (const std::string& f : line) {
      const bool p = ReadsWith(f, '.'), k = ReadsWith(f, ',');
      if (p && k)
        ++plain;
      else if (p)
        ++point;
      else if (k)
        ++comma;
    }
  }
  c.DecimalComma = mark == DecimalMark::Comma ||
                   (mark == DecimalMark::Detect && (delimiter == ';' || delimiter == '\t') &&
                    !(point > 0 && comma == 0));
  c.Score = plain + (c.DecimalComma ? comma : point);
  return c;
}

std::string NameList(const std::vector<std::string>& header) {
  std::string list;
  for (const std::string& name : header) {
    if (name.empty()) continue;
    list += (list.empty() ? "" : ", ") + TerminalText(name, kLongestEchoedField);
  }
  return list;
}

// The layout from the sample; Known false when it holds too little and more may come.
DataFileLayout DetectLayout(std::string_view text, const DataFileOptions& options, bool whole,
                            bool force) {
  DataFileLayout layout;
  const std::vector<std::string_view> approximate =
      SampleLines(TableFor(options.Delimiter), text, whole, kSampleLines);
  if (approximate.size() < 2 && !whole && !force) return layout;
  layout.Known = true;

  char delimiter = options.Delimiter;
  if (delimiter == 0) {
    Candidate best = Judge(kBlankRuns, approximate, options.Decimal);
    const auto better = [](const Candidate& c, const Candidate& than) {
      if (!than.Valid) return true;
      if (c.Score != than.Score) return c.Score > than.Score;
      if (c.FirstAgrees != than.FirstAgrees) return c.FirstAgrees;
      if (c.Agree != than.Agree) return c.Agree > than.Agree;
      return than.Delimiter == kBlankRuns;  // else the earlier delimiter
    };
    for (const char d : {',', ';', '\t', '|'}) {
      if (d == ',' && options.Decimal == DecimalMark::Comma) continue;
      const Candidate c = Judge(d, approximate, options.Decimal);
      if (c.Valid && better(c, best)) best = c;
    }
    delimiter = best.Delimiter;
  }
  const ClassTable& table = TableFor(delimiter);
  const std::vector<std::string_view> lines = SampleLines(table, text, whole, kSampleLines);
  const Candidate chosen = Judge(delimiter, lines, options.Decimal);
  layout.Delimiter = delimiter;
  layout.DecimalComma =
      options.Decimal == DecimalMark::Comma ||
      (options.Decimal == DecimalMark::Detect && delimiter != ',' && chosen.DecimalComma);

  std::map<std::size_t, std::size_t> counts;
  std::vector<std::string> first;
  if (!lines.empty()) first = FieldsOf(table, lines[0]);
  // The count most lines after the first have, trailing empty fields aside (a trailing
  // delimiter), the smaller of two as common: a first line one shorter is a header without
  // the row-name column.
  std::map<std::size_t, std::size_t> filled;
  std::size_t most = 0;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::vector<std::string> fields = FieldsOf(table, lines[i]);
    while (!fields.empty() && fields.back().empty()) fields.pop_back();
    const std::size_t n = fields.size();
    if (++filled[n] > filled[most] || (filled[n] == filled[most] && n < most)) most = n;
  }
  const bool shorter = lines.size() > 1 && first.size() + 1 == most;
  std::vector<std::string> names = first;
  if (shorter) names.insert(names.begin(), std::string());
  const bool rowNames = !names.empty() && names.front().empty();

  const auto isName = [](const std::string& column) {
    return !column.empty() && !AllDigits(column);
  };
  const bool named =
      isName(options.XColumn) || isName(options.YColumn) || isName(options.WeightColumn);
  const auto numbered = [](const std::string& column, std::size_t fallback) {
    if (column.empty()) return fallback;
    if (AllDigits(column) && column.size() <= 9 && std::stoul(column) >= 1)
      return std::stoul(column) - 1;
    return std::size_t{0};
  };
  // Named columns: the first line is the header unless one of its fields is a number.
  bool header = named && !names.empty() && std::all_of(names.begin(), names.end(), HeaderLike);
  if (!named && !names.empty()) {
    const std::size_t x = numbered(options.XColumn, rowNames ? 1 : 0);
    const std::size_t y = numbered(options.YColumn, rowNames ? 2 : 1);
    const bool weighted = !options.WeightColumn.empty();
    const std::size_t w = weighted ? numbered(options.WeightColumn, 0) : x;
    bool any = false, all = true;
    for (const std::size_t i : {x, y, w}) {
      if (i >= names.size()) continue;
      any = true;
      all = all && HeaderLike(names[i]);
    }
    header = any && all;
  }
  if (header && !lines.empty()) {
    layout.HasHeader = true;
    layout.Header = names;
    layout.RowNames = rowNames;
    layout.Fields = names.size();
  } else {
    // The count most lines have, the larger of two as common.
    std::size_t common = 0;
    for (const std::string_view line : lines) {
      const std::size_t n = FieldsOf(table, line).size();
      ++counts[n];
      if (counts[n] > counts[common] || (counts[n] == counts[common] && n > common)) common = n;
    }
    layout.Fields = common;
  }

  const auto resolve = [&](const std::string& column, std::size_t fallback, std::size_t& index) {
    if (column.empty() || (AllDigits(column) && column.size() <= 9 && std::stoul(column) >= 1)) {
      index = column.empty() ? fallback : std::stoul(column) - 1;
      // Without a header the default columns leave a short line to its own rejection.
      if (layout.Fields == 0 || index < layout.Fields || (column.empty() && !layout.HasHeader))
        return true;
      const std::string count =
          std::to_string(layout.Fields) + (layout.Fields == 1 ? " field" : " fields");
      layout.ColumnError =
          "no column " + std::to_string(index + 1) + " (" +
          (layout.HasHeader ? "the lines have " + count + ": " + NameList(layout.Header) : count) +
          ")";
      return false;
    }
    for (std::size_t i = 0; i < layout.Header.size(); ++i) {
      if (!layout.Header[i].empty() && layout.Header[i] == column) {
        index = i;
        return true;
      }
    }
    layout.ColumnError =
        "no column named " + Quoted(column) + " (" +
        (layout.HasHeader ? "the columns: " + NameList(layout.Header) : std::string("no header")) +
        ")";
    return false;
  };
  const std::size_t skip = layout.RowNames ? 1 : 0;
  if (resolve(options.XColumn, skip, layout.XField) &&
      resolve(options.YColumn, skip + 1, layout.YField) && !options.WeightColumn.empty()) {
    layout.Weighted = true;
    resolve(options.WeightColumn, 0, layout.WField);
  }
  return layout;
}

}  // namespace

DataFileLayout DetectDataFileLayout(std::string_view start, const DataFileOptions& options) {
  TextEncoding encoding;
  const std::string text = DecodeStart(start, encoding);
  DataFileLayout layout = DetectLayout(text, options, start.size() < kLayoutSampleBytes, true);
  layout.Encoding = encoding;
  return layout;
}

std::vector<std::vector<std::string>> PreviewDataFile(std::string_view start,
                                                      const DataFileLayout& layout,
                                                      std::size_t lines) {
  TextEncoding encoding;
  const std::string text = DecodeStart(start, encoding);
  const ClassTable& table = TableFor(layout.Delimiter);
  const std::size_t header = layout.HasHeader ? 1 : 0;
  std::vector<std::vector<std::string>> rows;
  for (const std::string_view line :
       SampleLines(table, text, start.size() < kLayoutSampleBytes, lines + header))
    rows.push_back(FieldsOf(table, line));
  if (header == 1 && !rows.empty()) rows.erase(rows.begin());
  return rows;
}

DataFileReader::DataFileReader(DataFileOptions options) : options_(std::move(options)) {}

DataFileReader::DataFileReader(DataFileOptions options, const DataFileLayout& layout,
                               bool fromStart)
    : options_(std::move(options)), layout_(layout), atStart_(fromStart) {
  layout_.Known = true;
  headerToSkip_ = fromStart && layout_.HasHeader;
  if (fromStart) result_.Header = layout_.Header;
}

// The reason is only written for a rejection that is kept: past the first few, a
// rejected line costs a count.
template <class Reason>
void DataFileReader::Reject(std::uint64_t line, Reason&& reason) {
  ++result_.LinesRejected;
  if (result_.Rejections.size() < kMostReportedRejections)
    result_.Rejections.push_back({line, reason()});
}

void DataFileReader::Refuse() {
  result_ = DataFileResult{};
  result_.Fatal = kNotATextFile;
  for (std::string* s : {&head_, &sample_, &utf16Odd_, &decoded_, &pending_}) {
    s->clear();
    s->shrink_to_fit();
  }
}

void DataFileReader::Feed(std::string_view bytes) {
  if (Refused()) return;
  std::string head;
  if (atStart_) {
    // The byte order mark may be cut by a chunk's end: hold the first bytes, never more
    // than the mark's length, until they tell.
    const std::size_t take = std::min(kByteOrderMark.size() - head_.size(), bytes.size());
    head_.append(bytes.substr(0, take));
    bytes.remove_prefix(take);
    const bool maybe = kByteOrderMark.starts_with(head_) || head_ == "\xFF" || head_ == "\xFE";
    if (head_.size() < kByteOrderMark.size() && maybe && bytes.empty()) return;
    atStart_ = false;
    head = std::move(head_);
    head_.clear();
    if (head.starts_with(kByteOrderMark)) {
      head.erase(0, kByteOrderMark.size());
    } else if (head.starts_with("\xFF\xFE") || head.starts_with("\xFE\xFF")) {
      layout_.Encoding =
          head[0] == '\xFF' ? TextEncoding::Utf16LittleEndian : TextEncoding::Utf16BigEndian;
      head.erase(0, 2);
    }
    if (!head.empty()) {
      head.append(bytes);
      bytes = head;
    }
  }
  if (layout_.Encoding != TextEncoding::Utf8) {
    decoded_.clear();
    if (!AppendUtf16(bytes, layout_.Encoding == TextEncoding::Utf16BigEndian, utf16Odd_,
                     decoded_)) {
      Refuse();
      return;
    }
    bytes = decoded_;
  } else if (std::memchr(bytes.data(), '\0', bytes.size()) != nullptr) {
    Refuse();
    return;
  }
  if (Failed()) return;
  FeedText(bytes);
}

void DataFileReader::FeedText(std::string_view text) {
  if (layout_.Known) {
    FeedRecords(text);
    return;
  }
  sample_.append(text);
  while (!layout_.Known && sample_.size() >= nextTry_) {
    DetectFromSample(false);
    nextTry_ *= 2;
  }
}

void DataFileReader::DetectFromSample(bool whole) {
  const TextEncoding encoding = layout_.Encoding;
  DataFileLayout found = DetectLayout(sample_, options_, whole, sample_.size() >= kLargestSample);
  if (!found.Known) return;
  found.Encoding = encoding;
  layout_ = std::move(found);
  result_.Header = layout_.Header;
  headerToSkip_ = layout_.HasHeader;
  std::string sample = std::move(sample_);
  sample_.clear();
  sample_.shrink_to_fit();
  if (!layout_.ColumnError.empty()) {
    result_.Fatal = layout_.ColumnError;
    return;
  }
  FeedRecords(sample);
}

namespace {

// The cutter's state between chunks, in one word: the state, how much of "#N/A" was seen,
// a CR last inside quotes, a "#" seen on the line.
struct CutWord {
  unsigned char State = Cutter::kFieldStart;
  std::size_t HashAt = 0;
  bool CrInQuotes = false, HashSeen = false;
  static CutWord From(std::uint32_t word) {
    return {static_cast<unsigned char>(word & 0x0F), (word >> 4) & 0x07, (word & 0x100) != 0,
            (word & 0x200) != 0};
  }
  std::uint32_t Word() const {
    return State | static_cast<std::uint32_t>(HashAt) << 4 | (CrInQuotes ? 0x100U : 0U) |
           (HashSeen ? 0x200U : 0U);
  }
  const char* Advance(const ClassTable& table, std::uint64_t& breaks, const char* p,
                      const char* end) {
    return Cutter::Advance(table, State, HashSeen, CrInQuotes, breaks, HashAt, p, end);
  }
};

}  // namespace

// Past the line end at `at` (LF, CR or CRLF); a CR that ends the text may be the first of a
// CRLF whose LF comes next.
const char* DataFileReader::PastLineEnd(const char* at, const char* end) {
  if (*at != '\r') return at + 1;
  if (at + 1 == end) {
    afterCr_ = true;
    return end;
  }
  return at[1] == '\n' ? at + 2 : at + 1;
}

void DataFileReader::FeedRecords(std::string_view text) {
  const ClassTable& table = TableFor(layout_.Delimiter);
  const char* p = text.data();
  const char* const end = p + text.size();
  if (afterCr_ && p != end) {
    afterCr_ = false;
    if (*p == '\n') ++p;
  }
  // A line begun in an earlier chunk: the cutter finds its end.
  if (!pending_.empty() || tooLong_) {
    CutWord cut = CutWord::From(cutState_);
    const char* const at = cut.Advance(table, tooLongBreaks_, p, end);
    if (!tooLong_ && pending_.size() + static_cast<std::size_t>(at - p) > kLongestDataLine) {
      tooLong_ = true;
      pending_.clear();
      pending_.shrink_to_fit();
    }
    if (!tooLong_) pending_.append(p, at);
    if (at == end) {
      cutState_ = cut.Word();
      return;
    }
    TakePending();
    p = PastLineEnd(at, end);
  }
  while (p != end) {
    const char* at = nullptr;
    if (!Line(p, end, false, at)) {  // the line goes on in the next chunk
      CutWord cut;
      tooLongBreaks_ = 0;
      cut.Advance(table, tooLongBreaks_, p, end);
      cutState_ = cut.Word();
      if (static_cast<std::size_t>(end - p) > kLongestDataLine)
        tooLong_ = true;
      else
        pending_.assign(p, end);
      return;
    }
    p = PastLineEnd(at, end);
  }
}

// The line held in pending_ (or passed as too long), now ended.
void DataFileReader::TakePending() {
  if (tooLong_) {
    const std::uint64_t number = result_.Lines + 1;
    result_.Lines += 1 + tooLongBreaks_;
    Reject(number, TooLong);
    tooLong_ = false;
  } else if (!pending_.empty()) {
    const std::string line = std::move(pending_);
    pending_.clear();
    const char* at = nullptr;
    Line(line.data(), line.data() + line.size(), true, at);
  }
  tooLongBreaks_ = 0;
  cutState_ = 0;
}

bool DataFileReader::Line(const char* p, const char* end, bool last, const char*& at) {
  const ClassTable& table = TableFor(layout_.Delimiter);
  const std::size_t xField = layout_.XField, yField = layout_.YField;
  const bool weighted = layout_.Weighted;
  // Without weights no field is read as one: SIZE_MAX matches none.
  const std::size_t wField = weighted ? layout_.WField : SIZE_MAX;
  const std::size_t needed = std::max({xField, yField, weighted ? wField : 0}) + 1;
  const std::size_t expected = layout_.Fields == 0 ? SIZE_MAX : std::max(layout_.Fields, needed);
  std::string_view x, y, w;
  std::size_t count = 0;
  bool extra = false;
  const ScanEnd e = ScanLine(table, p, end, scratch_, [&](std::string_view text, bool copied) {
    if (count == xField) x = copied ? std::string_view(xText_ = text) : text;
    if (count == yField) y = copied ? std::string_view(yText_ = text) : text;
    if (count == wField) w = copied ? std::string_view(wText_ = text) : text;
    if (count >= expected && !text.empty()) extra = true;
    ++count;
  });
  if (e.At == end && !last) return false;
  at = e.At;
  const std::uint64_t number = result_.Lines + 1;
  // A quoted field open at the end of the input may end with its line break: no line after.
  result_.Lines += 1 + e.Breaks;
  if (e.Breaks > 0 && e.At == end && (end[-1] == '\n' || end[-1] == '\r')) --result_.Lines;
  if (static_cast<std::size_t>(e.At - p) > kLongestDataLine) {
    Reject(number, TooLong);
    return true;
  }
  if (count == 0) return true;  // blank or a comment only
  if (headerToSkip_) {
    headerToSkip_ = false;
    return true;
  }
  if (count < needed) {
    Reject(number, [&] {
      return "too few fields (" + std::to_string(count) + ", column " + std::to_string(needed) +
             " needed)";
    });
    return true;
  }
  TRealPoint point{};
  for (int i = 0; i < 2; ++i) {
    const std::string_view field = i == 0 ? x : y;
    long double& value = i == 0 ? point.X : point.Y;
    if (!ParseRealWithPoint(field, layout_.DecimalComma ? ',' : '.', value) ||
        value == NotANumberMark) {
      RejectField(number, field, i == 0 ? xField : yField);
      return true;
    }
  }
  // X and Y read, but the line holds more than the other lines do: it may be cut wrongly.
  if (extra) {
    Reject(number, [&] {
      return "too many fields (" + std::to_string(count) + ", " + std::to_string(expected) +
             " expected)";
    });
    return true;
  }
  if (weighted) {
    TakeWeighted(number, point, w);
  } else if (sink_ == nullptr) {
    result_.Points.push_back(point);
    ++result_.LinesUsed;
  } else {
    sink_->Add(point);
    ++result_.LinesUsed;
  }
  return true;
}

void DataFileReader::RejectField(std::uint64_t line, std::string_view field, std::size_t index) {
  long double value = 0.0L;
  if (!ParseRealWithPoint(field, layout_.DecimalComma ? ',' : '.', value)) {
    const auto column = [&] {
      const bool name = index < layout_.Header.size() && !layout_.Header[index].empty();
      return "column " + (name ? TerminalText(layout_.Header[index], kLongestEchoedField)
                               : std::to_string(index + 1));
    };
    if (field.empty())
      Reject(line, [&] { return column() + " is empty"; });
    else if (MissingWord(field))
      Reject(line, [&] { return column() + " is " + std::string(field); });
    else
      Reject(line, [&] { return Quoted(field) + " is not a number"; });
  } else {
    Reject(line, [&] { return Quoted(field) + " reads as the not-a-number mark"; });
  }
}

void DataFileReader::TakeWeighted(std::uint64_t line, const TRealPoint& point,
                                  std::string_view field) {
  long double weight = 1.0L;
  if (!ParseRealWithPoint(field, layout_.DecimalComma ? ',' : '.', weight) ||
      weight == NotANumberMark) {
    RejectField(line, field, layout_.WField);
    return;
  }
  const auto reason = [&](const char* what) {
    std::string text = options_.WeightsAreErrors ? "error " : "weight ";
    text += Quoted(field);
    text += what;
    return text;
  };
  if (!(weight > 0.0L)) {
    Reject(line, [&] { return reason(" is not positive"); });
    return;
  }
  if (options_.WeightsAreErrors) {
    // w = 1/s², in two roundings of extended arithmetic.
    weight = 1.0L / (weight * weight);
    if (!(weight > 0.0L) || !std::isfinite(weight)) {
      Reject(line, [&] { return reason(" gives no finite weight"); });
      return;
    }
  }
  if (sink_ == nullptr) {
    result_.Points.push_back(point);
    result_.Weights.push_back(weight);
  } else {
    sink_->AddWeighted(point, weight);
  }
  ++result_.LinesUsed;
}

void DataFileReader::Finish() {
  if (Failed()) return;
  if (atStart_) {  // fewer bytes than the mark, all of them the mark's start
    atStart_ = false;
    std::string head = std::move(head_);
    head_.clear();
    if (!head.empty()) FeedText(head);
  }
  if (!utf16Odd_.empty()) {  // half a unit, or a high surrogate alone, at the end
    utf16Odd_.clear();
    FeedText("\xEF\xBF\xBD");
  }
  if (!layout_.Known) DetectFromSample(true);
  if (Failed()) return;
  TakePending();
  afterCr_ = false;
  pending_.shrink_to_fit();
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
  into.Weights.insert(into.Weights.end(), next.Weights.begin(), next.Weights.end());
  for (RejectedLine& rejected : next.Rejections) {
    if (into.Rejections.size() >= kMostReportedRejections) break;
    into.Rejections.push_back({rejected.Line + into.Lines, std::move(rejected.Reason)});
  }
  into.Lines += next.Lines;
  into.LinesUsed += next.LinesUsed;
  into.LinesRejected += next.LinesRejected;
}

}  // namespace fit
