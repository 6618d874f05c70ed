// Writing a whole file so that it is either all there or not changed at all.
//
// WriteWholeFile(path, bytes, error) writes `bytes` to the file `path` and returns true,
// or returns false with the reason in `error` (the system's text, such as "No space left
// on device") and leaves the target as it was:
//
//   - a new file or an existing regular file is written to a temporary file in the same
//     directory (".NAME.PID-N"), flushed to the disk and closed, every step checked, and
//     only then renamed over `path`; on any failure the temporary file is removed, so no
//     partial file is ever left and an existing file keeps its old contents. A replaced
//     file keeps its permissions; a new one gets 0666 less the umask, as any created file.
//   - a symbolic link to a regular file is kept: the file it leads to is replaced.
//   - a target that exists and is not a regular file (a device such as /dev/full or
//     /dev/null, a FIFO) is never replaced by a rename: it is opened and written directly,
//     each write and the close checked; what such a target has taken before a failure is
//     out of this function's reach.
//
//   WriteWholeFile("/tmp/p.png", png, error)    -> true, /tmp/p.png holds png
//   WriteWholeFile("/dev/full", png, error)     -> false, error "No space left on device"
//   WriteWholeFile("/no/such/p.png", png, error) -> false, error "No such file or directory"
#pragma once

#include <string>
#include <string_view>

namespace fit {

bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string& error);

}  // namespace fit
