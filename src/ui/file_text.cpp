#include "ui/file_text.h"

#include <cstdint>
#include <cstring>

namespace fit {
namespace {

// Finds the first zero byte of a file handed on chunk by chunk; after a UTF-16 byte order
// mark, the first zero code unit instead (its zero bytes are text).
class ZeroScan {
 public:
  bool Found(std::string_view chunk) {
    const std::uint64_t at = seen_;
    seen_ += chunk.size();
    for (std::size_t i = 0; i < chunk.size() && at + i < 2; ++i) mark_[at + i] = chunk[i];
    const bool utf16 = seen_ >= 2 && ((mark_[0] == '\xFF' && mark_[1] == '\xFE') ||
                                      (mark_[0] == '\xFE' && mark_[1] == '\xFF'));
    if (!utf16) return std::memchr(chunk.data(), '\0', chunk.size()) != nullptr;
    // The code units start at even offsets of the file, the mark being the first.
    for (std::size_t i = at < 2 ? static_cast<std::size_t>(2 - at) : 0; i < chunk.size(); ++i) {
      if ((at + i) % 2 == 0)
        unitStart_ = chunk[i];
      else if (unitStart_ == '\0' && chunk[i] == '\0')
        return true;
    }
    return false;
  }

 private:
  std::uint64_t seen_ = 0;
  char mark_[2] = {'\0', '\0'};
  char unitStart_ = '\0';
};

}  // namespace

FileRead ReadFileChunks(const std::string& path, const ChunkSink& sink, std::string& error) {
  std::string reason;
  ZeroScan zero;
  bool binary = false;
  FileRead read = ReadFileChunks(
      path, kWindowFileRead,
      [&](std::string_view chunk, std::int64_t done, std::int64_t size) {
        if (zero.Found(chunk)) {
          binary = true;
          return false;
        }
        return sink(chunk, done, size);
      },
      reason);
  if (binary) {
    read = FileRead::Refused;
    reason = "not a text file";
  }
  error = read == FileRead::Refused ? "Cannot read " + path + ": " + reason : std::string();
  return read;
}

}  // namespace fit
