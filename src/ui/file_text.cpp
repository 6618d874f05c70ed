#include "ui/file_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace fit {
namespace {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

FileRead ReadFileChunks(const std::string& path, const ChunkSink& sink, std::string& error) {
  error.clear();
  const auto refuse = [&](const char* reason) {
    error = "Cannot read " + path + ": " + reason;
    return FileRead::Refused;
  };
  // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused just below.
  const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (file.Get() < 0) return refuse(std::strerror(errno));
  struct stat info {};
  if (::fstat(file.Get(), &info) != 0) return refuse(std::strerror(errno));
  if (S_ISDIR(info.st_mode)) return refuse("Is a directory");
  if (!S_ISREG(info.st_mode)) return refuse("not a regular file");
  const int flags = ::fcntl(file.Get(), F_GETFL);
  if (flags >= 0) ::fcntl(file.Get(), F_SETFL, flags & ~O_NONBLOCK);

  // The size only guides the progress: a huge sparse file costs one chunk of memory and
  // the time to read up to its first zero byte.
  const std::int64_t size = info.st_size;
  std::vector<char> buffer(kFileReadChunk);
  std::int64_t done = 0;
  for (;;) {
    const ssize_t got = ::read(file.Get(), buffer.data(), buffer.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      return refuse(std::strerror(errno));
    }
    if (got == 0) return FileRead::Read;
    const std::string_view chunk(buffer.data(), static_cast<std::size_t>(got));
    if (chunk.find('\0') != std::string_view::npos) return refuse("not a text file");
    done += got;
    if (!sink(chunk, done, size)) return FileRead::Cancelled;
  }
}

}  // namespace fit
