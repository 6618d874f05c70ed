// The file reader under the window's and the batch mode's options: what each refuses, and
// the chunks, counts and sizes it hands on.
#include "io/file_read.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace fit {
namespace {

// The two option sets differ in what they turn away: this one refuses devices and content holding
// a zero byte, while the default set below accepts both.
const FileReadOptions kWindow{.RegularOnly = true, .RefuseZeroByte = true};
const FileReadOptions kBatch{};

// Owns one file on disk for as long as the object lives, so it must outlast every read of Path().
class TempFile {
 public:
  explicit TempFile(const std::string& bytes) {
    path_ = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
            "/linefit_read_XXXXXX";
    // mkstemp overwrites the six X in path_ itself, so from here on path_ holds the real name that
    // Path() and the destructor use.
    const int fd = mkstemp(path_.data());
    // EXPECT rather than ASSERT, because a fatal assertion returns from its function and cannot be
    // used in a constructor.
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fd);
  }
  ~TempFile() { std::remove(path_.c_str()); }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

struct Outcome {
  FileRead Read;
  std::string Bytes, Reason;
};

// Joins all chunks into Bytes and never asks to stop, so the outcome is Read or Refused according
// to the file and options alone.
Outcome ReadAll(const std::string& path, const FileReadOptions& options) {
  Outcome o{};
  o.Read = ReadFileChunks(
      path, options,
      [&](std::string_view chunk, std::int64_t, std::int64_t) {
        o.Bytes.append(chunk);
        return true;
      },
      o.Reason);
  return o;
}

TEST(FileRead, WhatEachOptionSetRefuses) {
  // The explicit length 4 keeps the trailing zero byte; built from the bare literal, the string
  // would end at "1 2".
  const TempFile text("1 2\n3 4\n"), binary(std::string("1 2\0", 4));
  const struct {
    const char* name;
    std::string path;
    FileReadOptions options;
    FileRead read;
    std::string bytes, reason;
  } rows[] = {
      {"text, window", text.Path(), kWindow, FileRead::Read, "1 2\n3 4\n", ""},
      {"text, batch", text.Path(), kBatch, FileRead::Read, "1 2\n3 4\n", ""},
      {"zero byte, window", binary.Path(), kWindow, FileRead::Refused, "", "not a text file"},
      {"zero byte, batch", binary.Path(), kBatch, FileRead::Read, std::string("1 2\0", 4), ""},
      {"missing, window", "/nonexistent/x", kWindow, FileRead::Refused, "",
       "No such file or directory"},
      {"missing, batch", "/nonexistent/x", kBatch, FileRead::Refused, "",
       "No such file or directory"},
      {"directory, window", "/", kWindow, FileRead::Refused, "", "Is a directory"},
      {"directory, batch", "/", kBatch, FileRead::Refused, "", "Is a directory"},
      {"device, window", "/dev/null", kWindow, FileRead::Refused, "", "not a regular file"},
      {"device, batch", "/dev/null", kBatch, FileRead::Read, "", ""},
  };
  // A refused row also expects empty bytes: for the zero byte under kWindow, even the "1 2" before
  // it must not reach the callback.
  for (const auto& row : rows) {
    const Outcome o = ReadAll(row.path, row.options);
    EXPECT_EQ(o.Read, row.read) << row.name;
    EXPECT_EQ(o.Bytes, row.bytes) << row.name;
    EXPECT_EQ(o.Reason, row.reason) << row.name;
  }
}

TEST(FileRead, ChunksCountTheBytesAgainstTheSize) {
  const TempFile file("0123456789");
  FileReadOptions options;
  // Ten bytes in chunks of 4 would come as 4, 4 and 2; stopping after the second leaves "89"
  // undelivered, with 8 of 10 counted.
  options.ChunkBytes = 4;
  std::vector<std::string> chunks;
  std::vector<std::int64_t> done, sizes;
  std::string reason;
  EXPECT_EQ(ReadFileChunks(
                file.Path(), options,
                [&](std::string_view chunk, std::int64_t d, std::int64_t size) {
                  chunks.emplace_back(chunk);
                  done.push_back(d);
                  sizes.push_back(size);
                  // The chunk is already stored when this is tested: 1 < 2 continues, 2 < 2
                  // cancels.
                  return chunks.size() < 2;  // stop after the second
                },
                reason),
            FileRead::Cancelled);
  EXPECT_EQ(chunks, (std::vector<std::string>{"0123", "4567"}));
  EXPECT_EQ(done, (std::vector<std::int64_t>{4, 8}));
  EXPECT_EQ(sizes, (std::vector<std::int64_t>{10, 10}));
  // A cancelled read is no failure, so it gives no reason.
  EXPECT_EQ(reason, "");
}

// Standard input as a pipe: borrowed, not closed, read to its end, no size.
TEST(FileRead, BorrowedPipe) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  ASSERT_EQ(write(ends[1], "1 2\n", 4), 4);
  // The reader sees the end of a pipe only once every write end is closed; left open, the read
  // below would block forever.
  close(ends[1]);
  {
    ReadableFile file;
    file.Borrow(ends[0]);
    EXPECT_FALSE(file.Regular());
    std::string bytes, reason;
    // Starts at 0 so that the -1 expected below can only come from the callback.
    std::int64_t size = 0;
    EXPECT_EQ(ReadChunks(
                  file, kBatch,
                  [&](std::string_view chunk, std::int64_t, std::int64_t s) {
                    bytes.append(chunk);
                    size = s;
                    return true;
                  },
                  reason),
              FileRead::Read);
    EXPECT_EQ(bytes, "1 2\n");
    EXPECT_EQ(size, -1);
  }
  EXPECT_EQ(close(ends[0]), 0);  // still open after the file object went
}

}  // namespace
}  // namespace fit
