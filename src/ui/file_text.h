// The bytes of a file opened in the window (`linefit FILE`, Ctrl+O, a drop or a paste of a
// file on the data area), handed on in chunks of kFileReadChunk bytes as they are read, so
// that a load holds no copy of the file, shows its progress and can stop. The file reader
// (io/file_read.h) with the window's options: a file that cannot be opened or read, that
// is not a regular file (a device or a pipe, which could block or never end), or that
// holds a zero byte (a binary file, not lines of numbers) gives no bytes and one line for
// the error report instead. The zero byte is refused in the chunk it is read in. A file
// that starts with a UTF-16 byte order mark (a spreadsheet's "Unicode text") holds zero
// bytes as text: there a zero code unit is refused.
//
//   "1 2\n3 4\n"        -> Read,      one chunk "1 2\n3 4\n"
//   FF FE 31 00 0A 00   -> Read       (UTF-16 "1\n")
//   FF FE 31 00 00 00   -> Refused,   error "Cannot read /tmp/u.txt: not a text file"
//   missing file        -> Refused,   error "Cannot read /tmp/x: No such file or directory"
//   a directory         -> Refused,   error "Cannot read /tmp: Is a directory"
//   /dev/zero           -> Refused,   error "Cannot read /dev/zero: not a regular file"
//   bytes "1 2\0"       -> Refused,   error "Cannot read /tmp/b.bin: not a text file"
//                                  (no chunk holding the zero byte is handed on)
//   the sink says stop  -> Cancelled, no error
#pragma once

#include <cstddef>
#include <string>

#include "io/file_read.h"

namespace fit {

inline constexpr std::size_t kFileReadChunk = std::size_t{1} << 20;

// The zero bytes are looked for by ReadFileChunks below, which tells UTF-16 apart.
inline constexpr FileReadOptions kWindowFileRead{
    .RegularOnly = true, .RefuseZeroByte = false, .ChunkBytes = kFileReadChunk};

FileRead ReadFileChunks(const std::string& path, const ChunkSink& sink, std::string& error);

}  // namespace fit
