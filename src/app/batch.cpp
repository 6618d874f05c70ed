#include "app/batch.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <deque>
#include <functional>
#include <new>
#include <optional>
#include <span>
#include <string_view>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "app/area_lines.h"
#include "app/program_name.h"
#include "area/data_area.h"
#include "base/usable_cores.h"
#include "core/arith_error.h"
#include "core/exact_sums.h"
#include "core/fit_inference.h"
#include "core/least_squares.h"
#include "core/point_order.h"
#include "core/points.h"
#include "core/weighted_sums.h"
#include "datafile/data_file_parallel.h"
#include "datafile/partial_result.h"
#include "io/file_read.h"
#include "report/notice.h"
#include "text/result_captions.h"
#include "text/results_table.h"
#include "text/separators.h"
#include "text/shortest_text.h"
#include "text/terminal_text.h"

namespace fit {
namespace {

// The run's notices and error reports, one line each on `err`; notices are counted.
class RunMessages {
 public:
  explicit RunMessages(std::ostream& err) : err_(err) {}
  RunMessages(const RunMessages&) = delete;
  RunMessages& operator=(const RunMessages&) = delete;

  void Notice(std::string_view text) {
    ++notices_;
    WriteLine(text);
  }
  // The report of a failure, with ReportText's full stop.
  void Report(std::string_view text) { WriteLine(ReportText(text)); }

  long long Notices() const { return notices_; }
  // Notice as a callback, for a plotter that shows the notices of its calculation.
  TextSink NoticeCallback() {
    return [this](std::string_view text) { Notice(text); };
  }

 private:
  // A notice quotes the input's line: escaped, so that it cannot drive the terminal.
  void WriteLine(std::string_view text) { err_ << TerminalText(text) << '\n'; }

  std::ostream& err_;
  long long notices_ = 0;
};

std::string Reason(int error) {
  return std::strerror(error);
}

// An arithmetic error that ended a run: with the window's rules as the window reports it,
// otherwise one line naming the input.
void ReportArithError(const ArithError& error, bool windowRules, const std::string& name,
                      RunMessages& messages, std::ostream& err) {
  if (windowRules)
    messages.Report(error.what());
  else
    err << kMessagePrefix << name << ": " << error.what() << ".\n";
}

// The run's status once its output is flushed: results that could not be written make it a
// file error, whatever the fit gave.
int StatusOnceWritten(int status, std::ostream& out, std::ostream& err) {
  err.flush();
  out.flush();
  if (!out) {
    err << kMessagePrefix << "cannot write the results: " << Reason(errno) << '\n';
    return kExitUsage;
  }
  return status;
}

// Reads every line of `file` by the data area's rule, as leaving the area would read it,
// its notices written to `messages` as they come. A chunk's lines are read together and
// only their points kept, so that memory grows with the points, not with the text; the
// points stay in file order for the one sort the run makes. `rejected` counts the lines
// that gave no point.
bool ReadAreaLines(const ReadableFile& file, RunMessages& messages, TRealPointArray& points,
                   std::uint64_t& rejected, std::string& reason, const SeparatorPair& separators) {
  DataAreaOptions area;
  area.Separators = separators;
  area.OnNotice = [&messages](const AreaNotice& notice, std::span<const LineEdit>) {
    messages.Notice(notice.Text);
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

// Whether `file` is read on every core by parts: a regular file named on the command line,
// of more than one part. Standard input streams (it may be a file read from where another
// program left it), as do pipes, terminals and files that give no size (as those in /proc).
bool ReadByParts(const ReadableFile& file, bool fromInput) {
  return !fromInput && file.Regular() &&
         static_cast<std::uint64_t>(file.Size()) > kDataFilePartBytes;
}

// Adds up the points of one thread's parts. Each on cache lines of its own: the count and
// the accumulators' state change with every point, and sinks side by side in one line
// make the threads wait on each other (bench/README.md).
// FitSums: ExactFitSums, or WeightedFitSums for a reading with a weight column, whose
// reader hands every point over with its weight; a point without one weighs 1.
template <class FitSums>
class alignas(64) SumsSink final : public PointSink {
 public:
  static constexpr bool kWeighted = std::is_same_v<FitSums, WeightedFitSums>;
  void Add(const TRealPoint& point) override {
    if constexpr (kWeighted)
      Sums.Add(point.X, point.Y, 1.0L);
    else
      Sums.Add(point.X, point.Y);
  }
  void AddWeighted(const TRealPoint& point, long double weight) override {
    if constexpr (kWeighted)
      Sums.Add(point.X, point.Y, weight);
    else
      RaiseArithError(ArithErrorKind::InvalidOp);  // a reading without weights gives none
  }
  void Clear() override { Sums = FitSums{}; }
  FitSums Sums;
};

// Reads `file` in one pass into exact sums (the weighted ones with a weight column), one
// per thread, then merged: no point is kept.
template <class FitSums>
bool ReadSums(const ReadableFile& file, bool fromInput, const DataFileOptions& options,
              FitSums& sums, DataFileResult& data, std::string& reason) {
  // What streams is summed on every core too; a small file on this thread alone.
  const bool parts = ReadByParts(file, fromInput);
  const bool small = !fromInput && file.Regular() && !parts;
  std::vector<SumsSink<FitSums>> threadSums(small ? 1 : std::max(1U, UsableCores()));
  std::vector<PointSink*> sinks;
  for (SumsSink<FitSums>& sink : threadSums) sinks.push_back(&sink);
  const bool read =
      parts ? StreamDataFileParallel(file.Descriptor(), static_cast<std::uint64_t>(file.Size()),
                                     options, sinks, data, reason)
            : StreamDataFile(file.Descriptor(), options, sinks, data, reason);
  if (!read) return false;
  sums = std::move(threadSums[0].Sums);
  for (std::size_t t = 1; t < threadSums.size(); ++t) sums.Merge(threadSums[t].Sums);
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

struct Results {
  FitInference Inference;
  ResultCaptions Captions;
  std::uint64_t Rejected = 0;
  const std::vector<std::string>* Header = nullptr;
  // With --residuals: the points in input order, and their weights when weighted.
  const TRealPointArray* Points = nullptr;
  const std::vector<long double>* Weights = nullptr;
};

// A real as JSON: null for NaN and the infinities, which JSON has no number for.
std::string JsonReal(long double v) {
  return std::isfinite(v) ? ShortestText(v) : "null";
}

// Each point's X, Y, fitted Y and residual, and weight when weighted: `row` gets the
// names first, then the texts of each point.
template <class Row>
void ForEachResidualRow(const Results& r, Row&& row) {
  const bool weighted = r.Weights != nullptr && !r.Weights->empty();
  const std::vector<std::string> names = ResidualColumnNames(weighted);
  row(names, true);
  std::vector<long double> values(names.size());
  for (std::size_t i = 0; i < r.Points->size(); ++i) {
    const TRealPoint& p = (*r.Points)[i];
    values[0] = p.X;
    values[1] = p.Y;
    FittedAndResidual(r.Inference, p.X, p.Y, values[2], values[3]);
    if (weighted) values[4] = (*r.Weights)[i];
    std::vector<std::string> texts;
    for (long double v : values) texts.push_back(ShortestText(v));
    row(texts, false);
  }
}

// plotToOut: the PNG takes the stream, and the results are not written.
void WriteResults(const Results& r, BatchFormat format, std::ostream& out, bool plotToOut) {
  if (plotToOut) return;
  const FitInference& fit = r.Inference;
  const auto tabbed = [&](const std::vector<std::string>& fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) out << (i == 0 ? "" : "\t") << fields[i];
    out << '\n';
  };
  switch (format) {
    case BatchFormat::Captions:
      out << r.Captions.Equation << '\n' << r.Captions.R << '\n' << r.Captions.R2 << '\n';
      return;
    case BatchFormat::Values:
    case BatchFormat::Tsv:
      if (format == BatchFormat::Values) {
        out << ResultsTable(fit, r.Rejected);
      } else {
        tabbed(ResultColumnNames(fit));
        tabbed(ResultColumnTexts(fit, r.Rejected));
      }
      if (r.Points != nullptr) {
        out << '\n';
        ForEachResidualRow(r,
                           [&](const std::vector<std::string>& fields, bool) { tabbed(fields); });
      }
      return;
    case BatchFormat::Json: {
      const char* separator = "{";
      for (const ResultValue& v : ResultValues(fit, r.Rejected)) {
        out << separator << '"' << v.Name << "\": ";
        separator = ", ";
        switch (v.Type) {
          case ResultValue::Kind::Integer:
            out << v.Integer;
            break;
          case ResultValue::Kind::Real:
            out << JsonReal(v.Low);
            break;
          case ResultValue::Kind::Interval:
            out << '[' << JsonReal(v.Low) << ", " << JsonReal(v.High) << ']';
            break;
        }
      }
      out << ", \"header\": [";
      if (r.Header != nullptr) {
        for (std::size_t i = 0; i < r.Header->size(); ++i)
          out << (i == 0 ? "" : ", ") << JsonString((*r.Header)[i]);
      }
      out << ']';
      if (r.Points != nullptr) {
        out << ", \"residuals\": [";
        std::vector<std::string> names;
        const char* rowSeparator = "";
        ForEachResidualRow(r, [&](const std::vector<std::string>& fields, bool isHeader) {
          if (isHeader) {
            names = fields;
            return;
          }
          out << rowSeparator << '{';
          rowSeparator = ", ";
          for (std::size_t i = 0; i < fields.size(); ++i)
            out << (i == 0 ? "" : ", ") << '"' << names[i] << "\": "
                << (fields[i] == "nan" || fields[i].ends_with("inf") ? "null" : fields[i]);
          out << '}';
        });
        out << ']';
      }
      out << "}\n";
      return;
    }
  }
}

// The statistics past the range, written as inf (null in JSON), named in one line; false
// when there are none. M, B and R never are: the fit ends with its overflow instead.
bool ReportStatisticsPastTheRange(const FitInference& fit, const std::string& name,
                                  std::ostream& err) {
  if (!fit.Fitted || fit.PastRange.empty()) return false;
  std::string past;
  int count = 0;
  for (const std::string& label : ResultColumnNames(fit)) {
    if (std::find(fit.PastRange.begin(), fit.PastRange.end(), label) == fit.PastRange.end())
      continue;
    past += (count++ == 0 ? "" : ", ");
    past += label;
  }
  err << kMessagePrefix << name << ": " << past << (count == 1 ? " is" : " are")
      << " beyond the largest extended real\n";
  return true;
}

// The results of a fit made from sums, or the line saying that it cannot be made; the
// status of a run that read them (notices: its notices and rejected lines together).
void ReportNoFit(const FitInference& fit, const std::string& name, std::ostream& err) {
  err << kMessagePrefix << name
      << (fit.ThroughOrigin ? ": the fit through the origin needs an X other than 0\n"
                            : ": the fit needs at least two different X and two different Y "
                              "values\n");
}

int WriteFitOf(const FitInference& fit, std::uint64_t rejected, std::uint64_t notices,
               const std::vector<std::string>& header, BatchFormat format, const std::string& name,
               std::ostream& out, std::ostream& err, const SeparatorPair& separators) {
  if (!fit.Fitted) {
    ReportNoFit(fit, name, err);
    return kExitNotice;
  }
  Results results;
  results.Inference = fit;
  results.Rejected = rejected;
  results.Header = &header;
  results.Captions = FormatCaptions(fit.M, fit.B, fit.R, separators);
  WriteResults(results, format, out, false);
  if (format != BatchFormat::Captions && ReportStatisticsPastTheRange(fit, name, err))
    return kExitArithError;
  return notices > 0 ? kExitNotice : kExitSuccess;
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
  const SeparatorPair separators = options.WindowRules ? options.Separators : SeparatorPair{};
  RunMessages messages(err);
  TRealPointArray points;
  DataFileResult data;
  std::uint64_t areaRejected = 0;
  int status = kExitSuccess;
  try {
    std::string reason;
    const bool weighted = !options.Data.WeightColumn.empty();
    const InferenceOptions inference{options.Level, options.ThroughOrigin};
    // Without a plot, the residuals or the window's rules, one pass into exact sums: no
    // point is kept.
    if (!options.WindowRules && !plotted && !options.Residuals) {
      ExactFitSums sums;
      WeightedFitSums weightedSums;
      if (weighted ? !ReadSums(file, fromInput, options.Data, weightedSums, data, reason)
                   : !ReadSums(file, fromInput, options.Data, sums, data, reason)) {
        err << kMessagePrefix << "cannot read " << name << ": " << reason << '\n';
        return kExitUsage;
      }
      if (!data.Fatal.empty()) {
        err << kMessagePrefix << name << ": " << data.Fatal << '\n';
        return kExitUsage;
      }
      ReportRejections(data, name, err);
      if (options.Partial) {
        PartialResult partial;
        partial.Data = options.Data;
        partial.Rejected = data.LinesRejected;
        partial.Header = std::move(data.Header);
        partial.Sums = std::move(sums);
        partial.WeightedSums = std::move(weightedSums);
        out << PartialResultText(partial) << '\n';
        status = data.LinesRejected > 0 ? kExitNotice : kExitSuccess;
      } else {
        const FitInference fit =
            weighted ? InferFit(weightedSums, inference) : InferFit(sums, inference);
        status = WriteFitOf(fit, data.LinesRejected,
                            data.LinesRejected + static_cast<std::uint64_t>(messages.Notices()),
                            data.Header, options.Format, name, out, err, separators);
      }
    } else {
      bool read = false;
      if (options.WindowRules)
        read = ReadAreaLines(file, messages, points, areaRejected, reason, separators);
      else if (ReadByParts(file, fromInput))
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
      if (options.Partial) {  // the window's rules: their notices are the part's bad lines
        PartialResult partial;
        partial.WindowRules = true;
        partial.Rejected = areaRejected;
        partial.Notices = static_cast<std::uint64_t>(messages.Notices());
        partial.Sums = ExactSumsOf(points);
        out << PartialResultText(partial) << '\n';
        status = partial.Notices > 0 ? kExitNotice : kExitSuccess;
      } else {
        // The formats that write the statistics, when the results are written at all.
        const bool fullPrecision = options.Format != BatchFormat::Captions && !plotToOut;
        Results results;
        results.Rejected = options.WindowRules ? areaRejected : data.LinesRejected;
        results.Header = &data.Header;
        // The sums in input order, where each weight is its point's.
        const auto infer = [&] {
          if (!weighted) return InferFit(ExactSumsOf(points), inference);
          WeightedFitSums sums;
          for (std::size_t i = 0; i < points.size(); ++i)
            sums.Add(points[i].X, points[i].Y, data.Weights[i]);
          return InferFit(sums, inference);
        };
        // The plot takes the points in the window's order; the residuals keep the input's.
        TRealPointArray sorted;
        if (plotted && options.Residuals) sorted = points;
        TRealPointArray& drawn = plotted && options.Residuals ? sorted : points;
        if (plotted) SortPointsByX(drawn);
        if (options.Residuals) {
          results.Points = &points;
          results.Weights = &data.Weights;
        }
        const auto draw = [&] {
          return plotter->Draw(drawn, options.Scale, separators, messages.NoticeCallback());
        };
        // The window's path, notices and arithmetic errors included, when its plot is asked
        // for; otherwise the fit alone, and the plot only once the fit is made.
        if (options.WindowRules && plotted) {
          results.Captions = draw();
          results.Inference = infer();
          WriteResults(results, options.Format, out, plotToOut);
          status = messages.Notices() > 0 ? kExitNotice : kExitSuccess;
          if (fullPrecision && ReportStatisticsPastTheRange(results.Inference, name, err))
            status = kExitArithError;
        } else if (results.Inference = infer(); !results.Inference.Fitted) {
          ReportNoFit(results.Inference, name, err);
          status = kExitNotice;
        } else {
          const FitInference& fit = results.Inference;
          results.Captions = plotted ? draw() : FormatCaptions(fit.M, fit.B, fit.R, separators);
          WriteResults(results, options.Format, out, plotToOut);
          status = messages.Notices() > 0 || data.LinesRejected > 0 ? kExitNotice : kExitSuccess;
          if (fullPrecision && ReportStatisticsPastTheRange(fit, name, err))
            status = kExitArithError;
        }
      }
    }
  } catch (const ArithError& error) {
    ReportArithError(error, options.WindowRules, name, messages, err);
    status = kExitArithError;
  } catch (const std::bad_alloc&) {
    messages.Report(kOutOfMemoryText);
    status = kExitArithError;
  }
  // What the calculation drew before an arithmetic error stays in the plot, as it does in
  // the window; a calculation that stopped before drawing leaves no picture.
  if (plotted && plotter->Drawn() && !plotter->Write(options.Plot, out, err)) status = kExitUsage;
  return StatusOnceWritten(status, out, err);
}

namespace {

// A partial line longer than this is not one: the widest sums and a header line of
// kLongestDataLine bytes, every byte escaped, fit in it.
constexpr std::size_t kLongestPartialLine = std::size_t{8} << 20;

// The merged parts so far, and where the first of them and its header came from.
struct Merged {
  bool Any = false;
  PartialResult Total;
  std::string First, HeaderFrom;  // "FILE:LINE"
};

// Merges one line of `where`; false with the message of a usage error.
bool MergeLine(std::string_view line, const std::string& where, Merged& merged,
               std::string& message) {
  std::optional<PartialResult> part = ParsePartialResult(line);
  if (!part) {
    message = where + ": not a partial result (linefit --batch --partial)";
    return false;
  }
  if (!merged.Any) {
    merged.Any = true;
    merged.First = where;
    if (!part->Header.empty()) merged.HeaderFrom = where;
    merged.Total = std::move(*part);
    return true;
  }
  PartialResult& total = merged.Total;
  if (total.Weighted() != part->Weighted()) {
    message = where + (part->Weighted()
                           ? ": weighted sums, but " + merged.First + "'s are not"
                           : ": sums without weights, but " + merged.First + "'s are weighted");
    return false;
  }
  if (!SameReading(total, *part)) {
    message = where + ": read otherwise than " + merged.First;
    return false;
  }
  if (!part->Header.empty()) {
    if (total.Header.empty()) {
      total.Header = std::move(part->Header);
      merged.HeaderFrom = where;
    } else if (total.Header != part->Header) {
      message = where + ": another header than " + merged.HeaderFrom + "'s";
      return false;
    }
  }
  total.Rejected += part->Rejected;
  total.Notices += part->Notices;
  if (total.Weighted())
    total.WeightedSums.Merge(part->WeightedSums);
  else
    total.Sums.Merge(part->Sums);
  return true;
}

// Reads the partial lines of `file` into `merged`; false with the message of a usage error.
bool MergeFile(const ReadableFile& file, const std::string& name, Merged& merged,
               std::string& message) {
  std::string line;
  std::uint64_t number = 0;
  bool tooLong = false, failed = false;
  const auto take = [&] {
    ++number;
    const std::string where = name + ':' + std::to_string(number);
    if (tooLong) {
      message = where + ": not a partial result (linefit --batch --partial)";
      return false;
    }
    return MergeLine(line, where, merged, message);
  };
  const auto sink = [&](std::string_view chunk, std::int64_t, std::int64_t) {
    for (std::size_t end; (end = chunk.find('\n')) != std::string_view::npos;) {
      if (!tooLong) line.append(chunk.substr(0, end));
      tooLong = tooLong || line.size() > kLongestPartialLine;
      chunk.remove_prefix(end + 1);
      if (!take()) return !(failed = true);
      line.clear();
      tooLong = false;
    }
    if (!tooLong) line.append(chunk);
    if (line.size() > kLongestPartialLine) {
      tooLong = true;
      line.clear();
    }
    return true;
  };
  std::string reason;
  const FileRead read = ReadChunks(file, FileReadOptions{}, sink, reason);
  if (failed) return false;
  if (read == FileRead::Refused) {
    message = "cannot read " + name + ": " + reason;
    return false;
  }
  if ((!line.empty() || tooLong) && !take()) return false;
  return true;
}

}  // namespace

int RunMerge(const MergeOptions& options, int input, std::ostream& out, std::ostream& err) {
  std::vector<std::string> files = options.Files;
  if (files.empty()) files.emplace_back("-");
  Merged merged;
  for (const std::string& path : files) {
    const bool fromInput = path == "-";
    const std::string name = fromInput ? std::string("standard input") : TerminalText(path);
    ReadableFile file;
    std::string message;
    if (fromInput) {
      file.Borrow(input);
    } else if (std::string reason; !file.Open(path, FileReadOptions{}, reason)) {
      err << kMessagePrefix << "cannot read " << name << ": " << reason << '\n';
      return kExitUsage;
    }
    if (!MergeFile(file, name, merged, message)) {
      err << kMessagePrefix << message << '\n';
      return kExitUsage;
    }
  }
  const PartialResult& total = merged.Total;
  const std::string name = files.size() == 1
                               ? (files[0] == "-" ? "standard input" : TerminalText(files[0]))
                               : std::string("the merged parts");
  // Captions as the parts' run would write them: the locale's separators for the window's
  // rules, else ".".
  const SeparatorPair separators = total.WindowRules ? options.Separators : SeparatorPair{};
  RunMessages messages(err);
  int status = kExitSuccess;
  try {
    const InferenceOptions inference{options.Level, options.ThroughOrigin};
    const FitInference fit = total.Weighted() ? InferFit(total.WeightedSums, inference)
                                              : InferFit(total.Sums, inference);
    status = WriteFitOf(fit, total.Rejected, total.Rejected + total.Notices, total.Header,
                        options.Format, name, out, err, separators);
  } catch (const ArithError& error) {
    ReportArithError(error, total.WindowRules, name, messages, err);
    status = kExitArithError;
  } catch (const std::bad_alloc&) {
    messages.Report(kOutOfMemoryText);
    status = kExitArithError;
  }
  return StatusOnceWritten(status, out, err);
}

}  // namespace fit
