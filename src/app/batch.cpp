#include "app/batch.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <deque>
#include <functional>
#include <new>
#include <span>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "app/area_lines.h"
#include "app/program_name.h"
#include "area/data_area.h"
#include "base/usable_cores.h"
#include "core/arith_error.h"
#include "core/fit_statistics.h"
#include "core/point_order.h"
#include "core/points.h"
#include "datafile/data_file_parallel.h"
#include "io/file_read.h"
#include "report/notice.h"
#include "text/result_captions.h"
#include "text/results_table.h"
#include "text/separators.h"
#include "text/shortest_text.h"
#include "text/terminal_text.h"

namespace fit {
namespace {

// The separators for the length of a run.
class SeparatorsInForce {
 public:
  explicit SeparatorsInForce(SeparatorPair pair) : previous_(Separators()) {
    SetSeparators(std::move(pair));
  }
  ~SeparatorsInForce() { SetSeparators(previous_); }
  SeparatorsInForce(const SeparatorsInForce&) = delete;
  SeparatorsInForce& operator=(const SeparatorsInForce&) = delete;

 private:
  SeparatorPair previous_;
};

// Both sinks write one line each to `err` for the length of a run; notices are counted.
class StreamSinks {
 public:
  explicit StreamSinks(std::ostream& err) : err_(err) {
    previousNotice_ = SetNoticeSink([this](std::string_view text) {
      ++notices_;
      WriteLine(text);
    });
    previousReport_ = SetErrorReportSink([this](std::string_view text) { WriteLine(text); });
  }
  ~StreamSinks() {
    SetNoticeSink(std::move(previousNotice_));
    SetErrorReportSink(std::move(previousReport_));
  }
  StreamSinks(const StreamSinks&) = delete;
  StreamSinks& operator=(const StreamSinks&) = delete;

  long long Notices() const { return notices_; }
  // The notice sink itself, for a plotter that has a notice channel of its own.
  TextSink NoticeSink() {
    return [this](std::string_view text) {
      ++notices_;
      WriteLine(text);
    };
  }

 private:
  // A notice quotes the input's line: escaped, so that it cannot drive the terminal.
  void WriteLine(std::string_view text) { err_ << TerminalText(text) << '\n'; }

  std::ostream& err_;
  TextSink previousNotice_, previousReport_;
  long long notices_ = 0;
};

std::string Reason(int error) {
  return std::strerror(error);
}

// Reads every line of `file` by the data area's rule, as leaving the area would read it,
// its notices shown as they come. A chunk's lines are read together and only their points
// kept, so that memory grows with the points, not with the text; the points stay in file
// order for the one sort the run makes. `rejected` counts the lines that gave no point.
bool ReadAreaLines(const ReadableFile& file, TRealPointArray& points, std::uint64_t& rejected,
                   std::string& reason) {
  DataAreaOptions area;
  area.OnNotice = [](const AreaNotice& notice, std::span<const LineEdit>) {
    ShowNotice(notice.Text);
    return NoticeAnswer::Continue;
  };
  area.Edits = false;
  area.SortPoints = false;
  // The chunk's lines: views into the chunk where a line lies in it as it is, else copies.
  std::string_view chunk;
  std::deque<std::string> copies;
  std::vector<std::string_view> lines;
  const auto keep = [&](std::string_view piece) {
    const std::less<const char*> before;
    if (!before(piece.data(), chunk.data()) &&
        !before(chunk.data() + chunk.size(), piece.data() + piece.size())) {
      lines.push_back(piece);
    } else {
      lines.push_back(copies.emplace_back(piece));
    }
  };
  const auto readKept = [&] {
    const DataAreaResult read = ReadDataArea(lines, area);
    rejected += read.LinesRejected;
    points.insert(points.end(), read.Points.begin(), read.Points.end());
    lines.clear();
    copies.clear();
  };
  std::string pending;  // the start of a line that the last chunk cut
  bool first = true;
  const auto sink = [&](std::string_view rest, std::int64_t, std::int64_t) {
    chunk = rest;
    if (!pending.empty()) {
      const std::size_t end = rest.find('\n');
      if (end == std::string_view::npos) {
        pending.append(rest);
        return true;
      }
      pending.append(rest.substr(0, end));
      SplitAreaLine(pending, std::exchange(first, false), false, keep);
      pending.clear();
      rest.remove_prefix(end + 1);
    }
    for (std::size_t end; (end = rest.find('\n')) != std::string_view::npos;) {
      SplitAreaLine(rest.substr(0, end), std::exchange(first, false), false, keep);
      rest.remove_prefix(end + 1);
    }
    readKept();
    pending.assign(rest);
    return true;
  };
  if (ReadChunks(file, FileReadOptions{}, sink, reason) == FileRead::Refused) return false;
  chunk = {};
  if (!pending.empty()) SplitAreaLine(pending, first, true, keep);
  readKept();
  return true;
}

// Reads `file` through the data-file reader, up to its end or a NUL byte; false with the
// reason on a read error.
bool ReadDataFrom(const ReadableFile& file, const DataFileOptions& options, DataFileResult& result,
                  std::string& reason) {
  DataFileReader reader(options);
  const auto sink = [&](std::string_view chunk, std::int64_t, std::int64_t) {
    reader.Feed(chunk);
    return !reader.Refused();
  };
  if (ReadChunks(file, FileReadOptions{}, sink, reason) == FileRead::Refused) return false;
  reader.Finish();
  result = reader.TakeResult();
  return true;
}

// The lines that gave no point, then the counts, as the header shows them.
void ReportRejections(const DataFileResult& data, const std::string& name, std::ostream& err) {
  if (data.LinesRejected == 0) return;
  for (const RejectedLine& rejected : data.Rejections)
    err << name << ':' << rejected.Line << ": " << rejected.Reason << '\n';
  if (data.LinesRejected > data.Rejections.size())
    err << name << ": " << data.LinesRejected - data.Rejections.size()
        << " more lines gave no point\n";
  err << name << ": " << data.LinesUsed << (data.LinesUsed == 1 ? " line" : " lines")
      << " gave points, " << data.LinesRejected << " did not\n";
}

// A JSON string of bytes from the file: well-formed UTF-8 kept, anything else as \u00XX.
std::string JsonString(std::string_view bytes) {
  const std::string safe = TerminalText(bytes);  // controls and ill-formed bytes as \xNN
  std::string text = "\"";
  for (std::size_t i = 0; i < safe.size(); ++i) {
    const char c = safe[i];
    if (c == '\\' && i + 1 < safe.size() && safe[i + 1] == 'x') {
      text += "\\u00";
      text += safe.substr(i + 2, 2);
      i += 3;
    } else if (c == '\\') {
      text += "\\\\";
      ++i;  // TerminalText doubled it
    } else if (c == '"') {
      text += "\\\"";
    } else if (c == '\t') {
      text += "\\t";
    } else {
      text += c;
    }
  }
  return text + '"';
}

struct Results {
  FitStatistics Statistics;
  ResultCaptions Captions;
  std::uint64_t Rejected = 0;
  const std::vector<std::string>* Header = nullptr;
};

// plotToOut: the PNG takes the stream, and the results are not written.
void WriteResults(const Results& r, BatchFormat format, std::ostream& out, bool plotToOut) {
  if (plotToOut) return;
  const FitStatistics& s = r.Statistics;
  const std::string values[] = {ShortestText(s.M),        ShortestText(s.B),   ShortestText(s.R),
                                ShortestText(s.RSquared), ShortestText(s.SeM), ShortestText(s.SeB),
                                ShortestText(s.S)};
  const char* const names[] = {"M", "B", "R", "R2", "se_M", "se_B", "s"};
  switch (format) {
    case BatchFormat::Captions:
      out << r.Captions.Equation << '\n' << r.Captions.R << '\n' << r.Captions.R2 << '\n';
      return;
    case BatchFormat::Values:
      out << ResultsTable(s, r.Rejected);
      return;
    case BatchFormat::Tsv:
      out << "n\tM\tB\tR\tR2\tse_M\tse_B\ts\trejected\n" << s.N;
      for (const std::string& value : values) out << '\t' << value;
      out << '\t' << r.Rejected << '\n';
      return;
    case BatchFormat::Json:
      out << "{\"n\": " << s.N;
      for (int i = 0; i < 7; ++i)
        out << ", \"" << names[i] << "\": " << (values[i] == "nan" ? "null" : values[i]);
      out << ", \"rejected\": " << r.Rejected << ", \"header\": [";
      if (r.Header != nullptr) {
        for (std::size_t i = 0; i < r.Header->size(); ++i)
          out << (i == 0 ? "" : ", ") << JsonString((*r.Header)[i]);
      }
      out << "]}\n";
      return;
  }
}

// A plot's name must say what the file holds, and must not be the input.
bool PlotPathRefused(const std::string& plot, int input, std::ostream& err) {
  if (plot.empty() || plot == "-") return false;
  const std::string_view ending =
      plot.size() >= 4 ? std::string_view(plot).substr(plot.size() - 4) : std::string_view();
  const bool png = ending.size() == 4 && ending[0] == '.' && (ending[1] | 0x20) == 'p' &&
                   (ending[2] | 0x20) == 'n' && (ending[3] | 0x20) == 'g';
  if (!png) {
    err << kMessagePrefix
        << "the plot is written as PNG; its name must end in .png: " << TerminalText(plot) << '\n';
    return true;
  }
  struct stat plotStat {};
  struct stat inputStat {};
  if (stat(plot.c_str(), &plotStat) == 0 && fstat(input, &inputStat) == 0 &&
      plotStat.st_dev == inputStat.st_dev && plotStat.st_ino == inputStat.st_ino) {
    err << kMessagePrefix << "the plot would overwrite the input " << TerminalText(plot) << '\n';
    return true;
  }
  return false;
}

}  // namespace

int RunBatch(const BatchOptions& options, int input, std::ostream& out, std::ostream& err,
             BatchPlotter* plotter) {
  const bool fromInput = options.File.empty() || options.File == "-";
  const std::string name = fromInput ? std::string("standard input") : TerminalText(options.File);
  ReadableFile file;
  if (fromInput) {
    file.Borrow(input);
  } else if (std::string reason; !file.Open(options.File, FileReadOptions{}, reason)) {
    err << kMessagePrefix << "cannot read " << name << ": " << reason << '\n';
    return kExitUsage;
  }
  const int fd = file.Descriptor();
  if (PlotPathRefused(options.Plot, fd, err)) return kExitUsage;
  const bool plotted = !options.Plot.empty();
  const bool plotToOut = options.Plot == "-";
  if (plotted && plotter == nullptr) {
    err << kMessagePrefix << "cannot draw the plot: no plotter\n";
    return kExitUsage;
  }

  // Every format but the window's own reads and writes "." whatever the locale.
  const SeparatorsInForce separators(options.WindowRules ? Separators() : SeparatorPair{});
  StreamSinks sinks(err);
  TRealPointArray points;
  DataFileResult data;
  std::uint64_t areaRejected = 0;
  int status = kExitSuccess;
  try {
    std::string reason;
    // A regular file named on the command line, of more than one part, is read on every
    // core. Standard input streams (it may be a file read from where another program left
    // it), as do pipes, terminals and files that give no size (as those in /proc).
    const bool parallel = !fromInput && file.Regular() &&
                          static_cast<std::uint64_t>(file.Size()) > kDataFilePartBytes;
    bool read = false;
    if (options.WindowRules)
      read = ReadAreaLines(file, points, areaRejected, reason);
    else if (parallel)
      read = ReadDataFileParallel(fd, static_cast<std::uint64_t>(file.Size()), options.Data,
                                  UsableCores(), data, reason);
    else
      read = ReadDataFrom(file, options.Data, data, reason);
    if (!read) {
      err << kMessagePrefix << "cannot read " << name << ": " << reason << '\n';
      return kExitUsage;
    }
    if (!data.Fatal.empty()) {
      err << kMessagePrefix << name << ": " << data.Fatal << '\n';
      return kExitUsage;
    }
    if (!options.WindowRules) {
      ReportRejections(data, name, err);
      points = std::move(data.Points);
    }
    SortPointsByX(points);

    Results results;
    results.Rejected = options.WindowRules ? areaRejected : data.LinesRejected;
    results.Header = &data.Header;
    const auto draw = [&] {
      return plotter->Draw(points, options.Scale, Separators(), sinks.NoticeSink());
    };
    // The window's path, notices and arithmetic errors included, when its plot is asked
    // for; otherwise the fit alone, and the plot only once the fit is made.
    if (options.WindowRules && plotted) {
      results.Captions = draw();
      results.Statistics = ComputeFitStatistics(points);
      WriteResults(results, options.Format, out, plotToOut);
      status = sinks.Notices() > 0 ? kExitNotice : kExitSuccess;
    } else if (results.Statistics = ComputeFitStatistics(points); !results.Statistics.Fitted) {
      err << kMessagePrefix << name
          << ": the fit needs at least two different X and two different Y values\n";
      status = kExitNotice;
    } else {
      const FitStatistics& fit = results.Statistics;
      results.Captions = plotted ? draw() : FormatCaptions(fit.M, fit.B, fit.R);
      WriteResults(results, options.Format, out, plotToOut);
      status = sinks.Notices() > 0 || data.LinesRejected > 0 ? kExitNotice : kExitSuccess;
    }
  } catch (const ArithError& error) {
    ReportError(error.what());
    status = kExitArithError;
  } catch (const std::bad_alloc&) {
    ReportOutOfMemory();
    status = kExitArithError;
  }
  // What the calculation drew before an arithmetic error stays in the plot, as it does in
  // the window; a calculation that stopped before drawing leaves no picture.
  if (plotted && plotter->Drawn() && !plotter->Write(options.Plot, out, err)) status = kExitUsage;
  err.flush();
  out.flush();
  if (!out) {
    err << kMessagePrefix << "cannot write the results: " << Reason(errno) << '\n';
    return kExitUsage;
  }
  return status;
}

}  // namespace fit
