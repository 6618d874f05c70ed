#include "datafile/data_file_parallel.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <sstream>
#include <string>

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
  char path[] = "/tmp/data_file_parallel_XXXXXX";
  const int fd = mkstemp(path);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  DataFileResult result;
  std::string reason;
  EXPECT_TRUE(ReadDataFileParallel(fd, bytes.size(), options, threads, result, reason)) << reason;
  close(fd);
  unlink(path);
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
    const std::string expected = Describe(ReadDataFile(row.bytes, row.options));
    for (const unsigned threads : {1U, 4U}) {
      SCOPED_TRACE(threads);
      EXPECT_EQ(Describe(ReadThroughFile(row.bytes, row.options, threads)), expected);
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
  close(fd);
}

}  // namespace
}  // namespace fit
