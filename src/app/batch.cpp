#include "app/batch.h"

#include <fcntl.h>
#include <unistd.h>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QString>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string_view>
#include <utility>

#include "core/point_order.h"
#include "core/points.h"
#include "io/file_write.h"
#include "report/arith_error.h"
#include "report/notice.h"
#include "text/data_line.h"
#include "text/round_trip_text.h"
#include "ui/calculation.h"
#include "ui/canvas.h"
#include "ui/window_scale.h"

namespace fit {
namespace {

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

 private:
  void WriteLine(std::string_view text) {
    err_.write(text.data(), static_cast<std::streamsize>(text.size()));
    err_.put('\n');
  }

  std::ostream& err_;
  TextSink previousNotice_, previousReport_;
  long long notices_ = 0;
};

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// One line as the data area holds it: a line of the file that is not plain ASCII is what
// the area makes of it. The area decodes the text as UTF-8 (an invalid sequence becomes
// U+FFFD), drops a byte order mark at the start of the whole text only, and also ends a
// line at a lone CR, U+2029 and the frame marks U+FDD0, U+FDD1. `first`: the input's first
// line.
void ReadLine(std::string_view line, bool first, TRealPointArray& points) {
  bool special = false;  // no early exit: the loop then runs 16 bytes at a time
  for (const char c : line) special |= (static_cast<unsigned char>(c) >= 0x80) | (c == '\r');
  long double x = 0.0L, y = 0.0L;
  if (!special) {
    if (ReadDataLine(line, x, y) == DataLineKind::Point) points.push_back({x, y});
    return;
  }
  // QString::fromUtf8 drops a leading mark, as the area does for the whole text; the
  // marks that begin a later line stay.
  QString text;
  if (first && line.starts_with(kByteOrderMark)) line.remove_prefix(kByteOrderMark.size());
  for (; line.starts_with(kByteOrderMark); line.remove_prefix(kByteOrderMark.size()))
    text += QChar(0xFEFF);
  text += QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
  qsizetype start = 0;
  for (qsizetype i = 0; i <= text.size(); ++i) {
    if (i < text.size()) {
      const char16_t c = text[i].unicode();
      if (c != u'\r' && c != u'\u2029' && c != u'\uFDD0' && c != u'\uFDD1') continue;
    }
    const QByteArray piece = text.mid(start, i - start).toUtf8();
    if (ReadDataLine(std::string_view(piece.constData(), static_cast<std::size_t>(piece.size())), x,
                     y) == DataLineKind::Point)
      points.push_back({x, y});
    start = i + 1;
  }
}

std::string Reason(int error) {
  return std::strerror(error);
}

// Reads every line of `fd` into `points`; false with errno's reason on a read error.
bool ReadLines(int fd, TRealPointArray& points, std::string& reason) {
  std::string pending;  // the start of a line that the last chunk cut
  bool first = true;
  std::string chunk(1 << 16, '\0');
  for (;;) {
    const ssize_t got = read(fd, chunk.data(), chunk.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      reason = Reason(errno);
      return false;
    }
    if (got == 0) break;
    std::string_view rest(chunk.data(), static_cast<std::size_t>(got));
    if (!pending.empty()) {
      const std::size_t end = rest.find('\n');
      if (end == std::string_view::npos) {
        pending.append(rest);
        continue;
      }
      pending.append(rest.substr(0, end));
      ReadLine(pending, std::exchange(first, false), points);
      pending.clear();
      rest.remove_prefix(end + 1);
    }
    for (std::size_t end; (end = rest.find('\n')) != std::string_view::npos;) {
      ReadLine(rest.substr(0, end), std::exchange(first, false), points);
      rest.remove_prefix(end + 1);
    }
    pending.assign(rest);
  }
  if (!pending.empty()) ReadLine(pending, first, points);
  return true;
}

// Closes a descriptor the run opened, however the run ends.
class OpenFile {
 public:
  explicit OpenFile(int fd) : fd_(fd) {}
  ~OpenFile() {
    if (fd_ >= 0) close(fd_);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

 private:
  int fd_;
};

bool WritePlot(const QImage& picture, const std::string& path, std::ostream& err) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  std::string reason;
  if (!writer.write(picture))
    reason = writer.errorString().toStdString();
  else if (WriteWholeFile(path,
                          std::string_view(png.constData(), static_cast<std::size_t>(png.size())),
                          reason))
    return true;
  err << "linefit: cannot write " << path << ": " << reason << '\n';
  return false;
}

}  // namespace

int RunBatch(const BatchOptions& options, int input, std::ostream& out, std::ostream& err) {
  if (!(options.Scale >= kMinScale && options.Scale <= kMaxScale)) {
    err << "linefit: the scale must lie between " << kMinScale << " and " << kMaxScale << '\n';
    return kExitUsage;
  }
  const bool fromInput = options.File.empty() || options.File == "-";
  const std::string name = fromInput ? std::string("standard input") : options.File;
  int fd = input;
  if (!fromInput) {
    fd = open(options.File.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      err << "linefit: cannot read " << name << ": " << Reason(errno) << '\n';
      return kExitUsage;
    }
  }
  const OpenFile opened(fromInput ? -1 : fd);

  StreamSinks sinks(err);
  TRealPointArray points;
  QImage picture;
  int status = kExitSuccess;
  try {
    std::string reason;
    if (!ReadLines(fd, points, reason)) {
      err << "linefit: cannot read " << name << ": " << reason << '\n';
      return kExitUsage;
    }
    SortPointsByX(points);

    const QSize size = PlotBitmapSize(options.Scale);
    std::unique_ptr<TCanvas> canvas;
    TPointArray screenPoints;
    const ResultCaptions captions = RunCalculation(
        points, size.width(), size.height(),
        [&]() -> TCanvas& {
          picture = QImage(size.width(), size.height(), QImage::Format_RGB32);
          picture.fill(Qt::white);
          canvas = std::make_unique<TCanvas>(&picture);
          return *canvas;
        },
        screenPoints);
    if (options.Tsv) {
      out << "n\tM\tB\tR\tR2\n"
          << points.size() << '\t' << RoundTripText(captions.M) << '\t' << RoundTripText(captions.B)
          << '\t' << RoundTripText(captions.RValue) << '\t' << RoundTripText(captions.RSquared)
          << '\n';
    } else {
      out << captions.Equation << '\n' << captions.R << '\n' << captions.R2 << '\n';
    }
    status = sinks.Notices() > 0 ? kExitNotice : kExitSuccess;
  } catch (const ArithError& error) {
    ReportArithError(error);
    status = kExitArithError;
  } catch (const std::bad_alloc&) {
    ReportOutOfMemory();
    status = kExitArithError;
  }
  // What the calculation drew before an arithmetic error stays in the plot, as it does in
  // the window; a calculation that stopped before drawing leaves no picture.
  if (!options.Plot.empty() && !picture.isNull() && !WritePlot(picture, options.Plot, err))
    status = kExitUsage;
  err.flush();
  out.flush();
  if (!out) {
    err << "linefit: cannot write the results: " << Reason(errno) << '\n';
    return kExitUsage;
  }
  return status;
}

}  // namespace fit
