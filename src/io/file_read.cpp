/*
 * Hands a file's bytes to a callback, chunk by chunk, from a path or a borrowed descriptor.
 * Opening or borrowing comes first and fixes the descriptor, the regular flag and the size; the
 * read loop then uses the descriptor and passes that size on for progress. It ends at end of file,
 * on a refusal or when the callback returns false.
 */
#include "io/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace fit {

ReadableFile::~ReadableFile() {
  if (owned_ && fd_ >= 0) ::close(fd_);
}

void ReadableFile::Examine() {
  // A failed fstat is treated like a pipe or a device: not regular, size -1.
  struct stat info {};
  regular_ = ::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode);
  size_ = regular_ ? static_cast<std::int64_t>(info.st_size) : -1;
}

void ReadableFile::Borrow(int fd) {
  fd_ = fd;
  owned_ = false;
  Examine();
}

bool ReadableFile::Open(const std::string& path, const FileReadOptions& options,
                        std::string& reason) {
  // O_NONBLOCK: opening a FIFO must not wait for a writer when it is to be refused.
  const int nonBlocking = options.RegularOnly ? O_NONBLOCK : 0;
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | nonBlocking);
  owned_ = true;
  if (fd_ < 0) {
    reason = std::strerror(errno);
    return false;
  }
  if (!options.RegularOnly) {
    Examine();
    return true;
  }
  // The open descriptor is examined rather than the path, so the checks hold for the very file
  // that is read. On a refusal the destructor closes it.
  struct stat info {};
  if (::fstat(fd_, &info) != 0) {
    reason = std::strerror(errno);
    return false;
  }
  if (S_ISDIR(info.st_mode)) {
    reason = "Is a directory";
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    reason = "not a regular file";
    return false;
  }
  // Non-blocking mode served only the open.
  const int flags = ::fcntl(fd_, F_GETFL);
  if (flags >= 0) ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
  regular_ = true;
  size_ = static_cast<std::int64_t>(info.st_size);
  return true;
}

FileRead ReadChunks(const ReadableFile& file, const FileReadOptions& options, const ChunkSink& sink,
                    std::string& reason) {
  // The size only guides the progress: a huge sparse file costs one chunk of memory and
  // the time to read up to its first zero byte.
  std::vector<char> buffer(options.ChunkBytes > 0 ? options.ChunkBytes : 1);
  std::int64_t done = 0;
  for (;;) {
    const ssize_t got = ::read(file.Descriptor(), buffer.data(), buffer.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      reason = std::strerror(errno);
      return FileRead::Refused;
    }
    // An empty file ends here without one call of the sink.
    if (got == 0) return FileRead::Read;
    const std::string_view chunk(buffer.data(), static_cast<std::size_t>(got));
    // Chunks before this one have already reached the sink, so its caller must discard them on
    // Refused.
    if (options.RefuseZeroByte && chunk.find('\0') != std::string_view::npos) {
      reason = "not a text file";
      return FileRead::Refused;
    }
    done += got;
    // The chunk points into the buffer that the next read overwrites; a sink must copy what it
    // keeps.
    if (!sink(chunk, done, file.Size())) return FileRead::Cancelled;
  }
}

FileRead ReadFileChunks(const std::string& path, const FileReadOptions& options,
                        const ChunkSink& sink, std::string& reason) {
  reason.clear();
  ReadableFile file;
  if (!file.Open(path, options, reason)) return FileRead::Refused;
  return ReadChunks(file, options, sink, reason);
}

}  // namespace fit
