// The text of a file as the data area takes it in: the file's bytes read as UTF-8 (a byte
// sequence that is not UTF-8 becomes U+FFFD, which no number holds, so its line is bad).
// A file that cannot be opened or read, that is not a regular file (a device or a pipe,
// which could block or never end), or that holds a zero byte (a binary file, not lines of
// numbers), gives no text and one line for the error report instead:
//
//   "1 2\n3 4\n"        -> true,  text "1 2\n3 4\n"
//   missing file        -> false, error "Cannot read /tmp/x: No such file or directory"
//   a directory         -> false, error "Cannot read /tmp: Is a directory"
//   /dev/zero           -> false, error "Cannot read /dev/zero: not a regular file"
//   bytes "1 2\0"       -> false, error "Cannot read /tmp/b.bin: not a text file"
#pragma once

#include <QString>

namespace fit {

bool ReadTextFile(const QString& path, QString& text, QString& error);

}  // namespace fit
