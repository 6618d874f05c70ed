#include "datafile/data_file_parallel.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "base/extended.h"

namespace fit {
namespace {

// The whole result as one text, every value by its bits: equal texts, equal results.
std::string Describe(const DataFileResult& r) {
  std::ostringstream s;
  s << "lines " << r.Lines << " used " << r.LinesUsed << " rejected " << r.LinesRejected
    << " points " << r.Points.size();
  if (!r.Fatal.empty()) s << " fatal [" << r.Fatal << "]";
  s << "\nheader";
  for (const std::string& name : r.Header) s << " [" << name << "]";
  for (const RejectedLine& line : r.Rejections) s << "\n" << line.Line << ": " << line.Reason;
  for (const TRealPoint& p : r.Points)
    s << "\n" << ExtendedBits::Of(p.X).Text() << " " << ExtendedBits::Of(p.Y).Text();
  s << "\nweights " << r.Weights.size();
  for (const long double w : r.Weights) s << "\n" << ExtendedBits::Of(w).Text();
  return s.str();
}

// A file of `lines` lines; line k (1-based) is line(k). Several megabytes: many parts.
std::string Lines(int lines, const std::function<std::string(int)>& line) {
  std::string text;
  for (int k = 1; k <= lines; ++k) text += line(k);
  return text;
}

std::string Numbers(int k) {
  return std::to_string(k % 1000) + "." + std::to_string(k % 7) + " " + std::to_string(k) + "\n";
}

// A temporary file holding `bytes`, open for reading from its start; removed with the object.
class TempFile {
 public:
  explicit TempFile(const std::string& bytes) {
    fd_ = mkstemp(path_);
    EXPECT_GE(fd_, 0);
    EXPECT_EQ(write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    lseek(fd_, 0, SEEK_SET);
  }
  ~TempFile() {
    close(fd_);
    unlink(path_);
  }
  int Fd() const { return fd_; }

 private:
  char path_[40] = "/tmp/data_file_parallel_XXXXXX";
  int fd_ = -1;
};

// `text` as UTF-16, little-endian, with its byte order mark (ASCII only).
std::string Utf16(const std::string& text) {
  std::string bytes = "\xFF\xFE";
  for (const char c : text) {
    bytes += c;
    bytes += '\0';
  }
  return bytes;
}

DataFileResult ReadThroughFile(const std::string& bytes, const DataFileOptions& options,
                               unsigned threads) {
  const TempFile file(bytes);
  DataFileResult result;
  std::string reason;
  EXPECT_TRUE(ReadDataFileParallel(file.Fd(), bytes.size(), options, threads, result, reason))
      << reason;
  return result;
}

// Keeps what it is given, for the test to compare; one per thread.
class KeepingSink final : public PointSink {
 public:
  void Add(const TRealPoint& point) override { points.push_back(point); }
  void AddWeighted(const TRealPoint& point, long double weight) override {
    points.push_back(point);
    weights.push_back(weight);
  }
  void Clear() override {
    points.clear();
    weights.clear();
  }
  TRealPointArray points;
  std::vector<long double> weights;
};

// A point and its weight (1 when unweighted) by their bits, for sorting.
auto BitsKey(const TRealPoint& p, long double w) {
  const ExtendedBits x = ExtendedBits::Of(p.X), y = ExtendedBits::Of(p.Y), b = ExtendedBits::Of(w);
  return std::tuple(x.Sign, x.ExponentField, x.Significand, y.Sign, y.ExponentField, y.Significand,
                    b.Sign, b.ExponentField, b.Significand);
}

// The streamed result with the points (and weights) of all sinks in one list, sorted by
// bits, beside the whole-input reader's, sorted the same way; no points once the input is
// refused.
std::string DescribeSorted(DataFileResult r, std::vector<KeepingSink>* sinks = nullptr) {
  if (sinks != nullptr) {
    EXPECT_TRUE(r.Points.empty());
    EXPECT_TRUE(r.Weights.empty());
    for (KeepingSink& sink : *sinks) {
      r.Points.insert(r.Points.end(), sink.points.begin(), sink.points.end());
      r.Weights.insert(r.Weights.end(), sink.weights.begin(), sink.weights.end());
    }
  }
  if (!r.Fatal.empty()) {
    r.Points.clear();
    r.Weights.clear();
  }
  const bool weighted = !r.Weights.empty();
  EXPECT_TRUE(!weighted || r.Weights.size() == r.Points.size());
  std::vector<std::size_t> order(r.Points.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  const auto key = [&](std::size_t i) { return BitsKey(r.Points[i], weighted ? r.Weights[i] : 1); };
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return key(a) < key(b); });
  DataFileResult sorted = r;
  for (std::size_t i = 0; i < order.size(); ++i) {
    sorted.Points[i] = r.Points[order[i]];
    if (weighted) sorted.Weights[i] = r.Weights[order[i]];
  }
  return Describe(sorted);
}

enum class Source { RegularFile, Stream, Pipe };

DataFileResult Stream(const std::string& bytes, const DataFileOptions& options, Source source,
                      std::vector<KeepingSink>& sinks) {
  std::vector<PointSink*> pointers;
  for (KeepingSink& sink : sinks) pointers.push_back(&sink);
  DataFileResult result;
  std::string reason;
  if (source == Source::Pipe) {
    signal(SIGPIPE, SIG_IGN);
    int ends[2];
    EXPECT_EQ(pipe(ends), 0);
    std::thread writer([&] {
      for (std::size_t at = 0; at < bytes.size();) {
        const ssize_t n = write(ends[1], bytes.data() + at, bytes.size() - at);
        if (n <= 0) break;
        at += static_cast<std::size_t>(n);
      }
      close(ends[1]);
    });
    EXPECT_TRUE(StreamDataFile(ends[0], options, pointers, result, reason)) << reason;
    // A refused input is not read to its end: the writer then stops at a closed pipe.
    close(ends[0]);
    writer.join();
    return result;
  }
  const TempFile file(bytes);
  if (source == Source::RegularFile)
    EXPECT_TRUE(StreamDataFileParallel(file.Fd(), bytes.size(), options, pointers, result, reason))
        << reason;
  else
    EXPECT_TRUE(StreamDataFile(file.Fd(), options, pointers, result, reason)) << reason;
  return result;
}

struct Row {
  const char* name;
  std::string bytes;
  DataFileOptions options;
};

// Every row spans parts of kDataFilePartBytes; what the parallel reader gives must be
// what the whole-input reader gives, line numbers of rejections in later parts included.
TEST(DataFileParallel, SameResultAsTheWholeInputReader) {
  static_assert(kDataFilePartBytes <= (std::uint64_t{1} << 20));
  DataFileOptions byName;
  byName.XColumn = "t";
  byName.YColumn = "y";
  DataFileOptions missing;
  missing.XColumn = "z";
  DataFileOptions comma;
  comma.Decimal = DecimalMark::Comma;
  DataFileOptions errors;
  errors.WeightColumn = "3";
  errors.WeightsAreErrors = true;
  const std::string longLine(kLongestDataLine + 10, '7');
  const Row rows[] = {
      {"whitespace", Lines(300000, Numbers), {}},
      {"csv header, rejections only in later parts",
       "x,y\n" + Lines(300000,
                       [](int k) {
                         return k > 100000 && k % 9973 == 0 ? std::string("1,oops\n")
                                                            : std::to_string(k) + ",0.5\n";
                       }),
       {}},
      {"comments longer than a part before the header",
       Lines(80000, [](int) { return std::string("# a comment\n"); }) + "t;x;y\n" +
           Lines(200000, [](int k) { return "1;" + std::to_string(k) + ";2.5\n"; }),
       byName},
      {"byte order mark, CRLF, no LF at the end",
       "\xEF\xBB\xBF" + Lines(200000, [](int k) { return std::to_string(k) + "\t3\r\n"; }) + "4 5",
       {}},
      {"decimal comma", Lines(200000, [](int k) { return std::to_string(k) + ";2,5\n"; }), comma},
      {"weights beside the points, bad ones in later parts",
       Lines(200000,
             [](int k) {
               return std::to_string(k) + " 1.5 " +
                      (k > 90000 && k % 7919 == 0 ? "0" : std::to_string(k % 13 + 1) + ".25") +
                      "\n";
             }),
       errors},
      {"a line too long in the middle",
       Lines(100000, Numbers) + longLine + "\n" + Lines(100000, Numbers),
       {}},
      {"NUL in a later part",
       Lines(200000, Numbers) + std::string(1, '\0') + Lines(10, Numbers),
       {}},
      {"no such column", "a,b\n" + Lines(100000, Numbers), missing},
      {"quoted fields, a row-name column",
       "\"\",\"t\",\"y\"\n" + Lines(200000,
                                    [](int k) {
                                      std::string line = "\"";
                                      line += std::to_string(k) + "\"," + std::to_string(k);
                                      return line + ",\"" + std::to_string(k % 13) + ".5\"\n";
                                    }),
       {}},
      {"line breaks in quotes across the cuts",
       "note,x,y\n" + Lines(200000,
                            [](int k) {
                              std::string line = k % 3 == 0 ? "\"two\nlines, k\"," : "plain,";
                              line += std::to_string(k) + "," + std::to_string(k % 5);
                              return line + (k % 50000 == 0 ? ",extra\n" : "\n");
                            }),
       {}},
      {"CR line ends", Lines(200000, [](int k) { return std::to_string(k) + " 1.5\r"; }), {}},
      {"UTF-16", Utf16(Lines(100000, [](int k) { return std::to_string(k) + "\t2,5\r\n"; })), {}},
      {"NUL at the start of a large file", std::string("1 2\n\0", 5) + Lines(200000, Numbers), {}},
      {"blank lines only", std::string(3 << 20, '\n'), {}},
      {"empty", "", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const DataFileResult whole = ReadDataFile(row.bytes, row.options);
    const std::string expected = Describe(whole);
    const std::string expectedSorted = DescribeSorted(whole);
    for (const unsigned threads : {1U, 4U}) {
      SCOPED_TRACE(threads);
      EXPECT_EQ(Describe(ReadThroughFile(row.bytes, row.options, threads)), expected);
      // The one-pass readers: the same result, the points spread over the sinks.
      for (const Source source : {Source::RegularFile, Source::Stream, Source::Pipe}) {
        SCOPED_TRACE(static_cast<int>(source));
        std::vector<KeepingSink> sinks(threads);
        const DataFileResult streamed = Stream(row.bytes, row.options, source, sinks);
        EXPECT_EQ(DescribeSorted(streamed, &sinks), expectedSorted);
      }
    }
  }
}

// Lines longer than a stream's part, and one longer than kLongestDataLine at the very end
// and with a NUL byte past the bytes a part keeps of it: rejected, or refused, as one
// reader does.
TEST(DataFileStream, LongLinesAcrossPartsReadAsOneReaderReadsThem) {
  const std::string fields = std::string(600000, ' ') + "1 2\n";
  std::string tooLong(kLongestDataLine + 300000, '5');
  std::string tooLongWithNul = tooLong;
  tooLongWithNul[kLongestDataLine + 200000] = '\0';
  const Row rows[] = {
      {"long lines that fit", Lines(20, [&](int) { return fields; }), {}},
      {"too long at the end, no LF", Lines(1000, Numbers) + tooLong, {}},
      {"too long between lines", Lines(1000, Numbers) + tooLong + "\n" + Lines(1000, Numbers), {}},
      {"NUL late in a line too long", Lines(1000, Numbers) + tooLongWithNul + "\n1 2\n", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string expected = DescribeSorted(ReadDataFile(row.bytes, row.options));
    for (const Source source : {Source::Stream, Source::Pipe}) {
      std::vector<KeepingSink> sinks(3);
      const DataFileResult streamed = Stream(row.bytes, row.options, source, sinks);
      EXPECT_EQ(DescribeSorted(streamed, &sinks), expected);
    }
  }
}

// A file with a NUL among its first bytes is refused from them: a sparse file of a
// gigabyte is not read to its end (a hang here fails by the test's timeout).
TEST(DataFileParallel, ANulAtTheStartRefusesAtOnce) {
  char path[] = "/tmp/data_file_sparse_XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  constexpr std::uint64_t kSize = std::uint64_t{1} << 30;
  ASSERT_EQ(ftruncate(fd, static_cast<off_t>(kSize)), 0);
  DataFileResult result;
  std::string reason;
  EXPECT_TRUE(ReadDataFileParallel(fd, kSize, {}, 4, result, reason)) << reason;
  EXPECT_EQ(result.Fatal, kNotATextFile);
  close(fd);
  unlink(path);
}

TEST(DataFileParallel, ReadErrorGivesTheReason) {
  const int fd = open("/", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  DataFileResult result;
  std::string reason;
  EXPECT_FALSE(ReadDataFileParallel(fd, 100, {}, 2, result, reason));
  EXPECT_EQ(reason, "Is a directory");
  KeepingSink sink;
  PointSink* const sinks[] = {&sink, &sink};
  reason.clear();
  EXPECT_FALSE(StreamDataFileParallel(fd, 100, {}, sinks, result, reason));
  EXPECT_EQ(reason, "Is a directory");
  reason.clear();
  EXPECT_FALSE(StreamDataFile(fd, {}, sinks, result, reason));
  EXPECT_EQ(reason, "Is a directory");
  close(fd);
}

}  // namespace
}  // namespace fit
