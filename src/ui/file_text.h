// The bytes of a file opened in the window (`linefit FILE`, Ctrl+O, a drop or a paste of a
// file on the data area), handed on in chunks of kFileReadChunk bytes as they are read, so
// that a load holds no copy of the file, shows its progress and can stop.
// A file that cannot be opened or read, that is not a regular file (a device or a pipe,
// which could block or never end), or that holds a zero byte (a binary file, not lines of
// numbers) gives no bytes and one line for the error report instead. The zero byte is
// refused in the chunk it is read in: a 2 GB sparse file whose text ends after its first
// megabyte is refused after about a megabyte, not read whole.
//
//   "1 2\n3 4\n"        -> Read,      one chunk "1 2\n3 4\n"
//   missing file        -> Refused,   error "Cannot read /tmp/x: No such file or directory"
//   a directory         -> Refused,   error "Cannot read /tmp: Is a directory"
//   /dev/zero           -> Refused,   error "Cannot read /dev/zero: not a regular file"
//   bytes "1 2\0"       -> Refused,   error "Cannot read /tmp/b.bin: not a text file"
//                                  (no chunk holding the zero byte is handed on)
//   the sink says stop  -> Cancelled, no error
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace fit {

enum class FileRead { Read, Refused, Cancelled };

// Called with each chunk, the bytes read so far (the chunk included) and the file's size
// when it was opened (a file still being written may pass it); returns false to stop.
using ChunkSink = std::function<bool(std::string_view chunk, std::int64_t done, std::int64_t size)>;

inline constexpr std::size_t kFileReadChunk = std::size_t{1} << 20;

FileRead ReadFileChunks(const std::string& path, const ChunkSink& sink, std::string& error);

}  // namespace fit
