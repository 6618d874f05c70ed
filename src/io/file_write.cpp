#include "io/file_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace fit {
namespace {

bool Fail(std::string& error, int code) {
  error = std::strerror(code);
  return false;
}

// Writes all of `bytes` to `fd`, a short write continued and an interrupted one retried.
bool WriteAll(int fd, std::string_view bytes, std::string& error) {
  while (!bytes.empty()) {
    const ssize_t wrote = write(fd, bytes.data(), bytes.size());
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return Fail(error, errno);
    }
    // A write that takes nothing and gives no error would loop forever; a full device
    // is the only sensible reading of it.
    if (wrote == 0) return Fail(error, ENOSPC);
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
  }
  return true;
}

// close() is checked too: on some file systems (NFS, quotas) it is where a failed write
// is first reported. It is never retried: the descriptor is gone whatever it returns.
bool CloseChecked(int fd, std::string& error) {
  if (close(fd) != 0 && errno != EINTR) return Fail(error, errno);
  return true;
}

bool WriteDirectly(const std::string& path, std::string_view bytes, std::string& error) {
  const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return Fail(error, errno);
  if (!WriteAll(fd, bytes, error)) {
    close(fd);
    return false;
  }
  return CloseChecked(fd, error);
}

// Creates the temporary file beside `path`, with `mode` (for a new file the umask applies
// as to any created file), under a name no other file has: ".NAME.PID-N", NAME cut to 100
// bytes so that the name stays within the file system's limit wherever NAME does.
int CreateBeside(const std::string& path, mode_t mode, std::string& temp) {
  const std::size_t slash = path.rfind('/');
  const std::size_t cut = slash == std::string::npos ? 0 : slash + 1;
  const std::string stem = path.substr(0, cut) + "." + path.substr(cut, 100) + ".";
  for (unsigned attempt = 0;; ++attempt) {
    temp = stem + std::to_string(getpid()) + "-" + std::to_string(attempt);
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST || attempt == 1000) return fd;
  }
}

bool WriteByRename(const std::string& path, std::string_view bytes, mode_t mode, bool replacing,
                   std::string& error) {
  std::string temp;
  const int fd = CreateBeside(path, mode, temp);
  if (fd < 0) return Fail(error, errno);
  // A replaced file keeps its permissions, which the umask may have narrowed at creation.
  bool ok = !replacing || fchmod(fd, mode) == 0 || Fail(error, errno);
  ok = ok && WriteAll(fd, bytes, error);
  // fsync makes a full disk that the write itself did not see (delayed allocation) fail
  // here, before the rename, instead of leaving an empty file behind it.
  if (ok && fsync(fd) != 0) ok = Fail(error, errno);
  if (ok) {
    ok = CloseChecked(fd, error);
  } else {
    close(fd);
  }
  if (ok && rename(temp.c_str(), path.c_str()) != 0) ok = Fail(error, errno);
  if (!ok) unlink(temp.c_str());
  return ok;
}

}  // namespace

bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string& error) {
  error.clear();
  if (path.empty()) return Fail(error, ENOENT);
  struct stat target {};
  if (stat(path.c_str(), &target) == 0) {
    if (!S_ISREG(target.st_mode)) {
      if (S_ISDIR(target.st_mode)) return Fail(error, EISDIR);
      return WriteDirectly(path, bytes, error);
    }
    // A link is followed to the file it names, so that the rename replaces that file and
    // not the link.
    std::string real = path;
    struct stat link {};
    if (lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
      char* resolved = realpath(path.c_str(), nullptr);
      if (!resolved) return Fail(error, errno);
      real = resolved;
      std::free(resolved);
    }
    return WriteByRename(real, bytes, target.st_mode & 07777, true, error);
  }
  if (errno != ENOENT) return Fail(error, errno);
  return WriteByRename(path, bytes, 0666, false, error);
}

}  // namespace fit
