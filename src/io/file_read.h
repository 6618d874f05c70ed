// Opening a file and reading it in chunks: POSIX only, no Qt, so that every way a file
// enters the program (the window's loads and drops, the batch mode's file or standard
// input) goes through the same reader. What differs is in FileReadOptions:
//
//   the window      RegularOnly, chunks of 1 MiB; zero bytes refused, UTF-16's apart
//                   (ui/file_text.h)
//   the batch mode  anything that can be read (pipes, terminals, /proc files), every
//                   byte handed on, chunks of 64 KiB
//
// With RegularOnly and RefuseZeroByte:
//   "1 2\n3 4\n"        -> Read,      one chunk "1 2\n3 4\n"
//   missing file        -> Refused,   reason "No such file or directory"
//   a directory         -> Refused,   reason "Is a directory"
//   /dev/zero           -> Refused,   reason "not a regular file"
//   bytes "1 2\0"       -> Refused,   reason "not a text file"
//                                     (no chunk holding the zero byte is handed on)
//   the sink says stop  -> Cancelled, no reason
// With the batch mode's, /dev/zero is read (and never ends), a directory is refused when
// its first read fails ("Is a directory"), and "1 2\0" is one chunk of four bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace fit {

enum class FileRead { Read, Refused, Cancelled };

struct FileReadOptions {
  // Refuse anything but a regular file ("not a regular file"; a directory "Is a
  // directory"): a device or a pipe could block or never end. A FIFO is opened without
  // waiting for a writer.
  bool RegularOnly = false;
  // Refuse a file holding a zero byte ("not a text file"), in the chunk it is read in: a
  // 2 GB sparse file whose text ends after its first megabyte is refused after about a
  // megabyte, not read whole.
  bool RefuseZeroByte = false;
  std::size_t ChunkBytes = std::size_t{1} << 16;
};

// Called with each chunk, the bytes read so far (the chunk included) and the file's size
// when it was opened (-1 when it gives none; a file still being written may pass it);
// returns false to stop.
using ChunkSink = std::function<bool(std::string_view chunk, std::int64_t done, std::int64_t size)>;

// A file open for reading, closed with the object.
class ReadableFile {
 public:
  ReadableFile() = default;
  ~ReadableFile();
  ReadableFile(const ReadableFile&) = delete;
  ReadableFile& operator=(const ReadableFile&) = delete;

  int Descriptor() const { return fd_; }
  bool Regular() const { return regular_; }
  std::int64_t Size() const { return size_; }  // -1 unless Regular

  // Opens `path`; false with the reason (the system's text, or the options' refusal).
  bool Open(const std::string& path, const FileReadOptions& options, std::string& reason);
  // Takes a descriptor the caller keeps open (standard input): it is not closed here.
  void Borrow(int fd);

 private:
  void Examine();

  int fd_ = -1;
  bool owned_ = false;
  bool regular_ = false;
  std::int64_t size_ = -1;
};

// Reads `file` from its current offset to its end, chunk by chunk.
FileRead ReadChunks(const ReadableFile& file, const FileReadOptions& options, const ChunkSink& sink,
                    std::string& reason);

// Open and ReadChunks together.
FileRead ReadFileChunks(const std::string& path, const FileReadOptions& options,
                        const ChunkSink& sink, std::string& reason);

}  // namespace fit
