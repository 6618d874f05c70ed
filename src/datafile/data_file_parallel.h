// Reading a regular file on every core, with exactly the result of DataFileReader over the
// whole file: the same points in file order, the same counts, the same first rejections
// with their line numbers, the same Fatal.
//
// A NUL among the first 64 KiB refuses the file before anything else is read. The file is
// cut into parts of about kDataFilePartBytes (the first one smaller), each ending just
// after an LF. The first parts are read by the whole-input reader until the
// first line with fields has fixed the layout (byte order mark and header included). The
// later parts' lines are counted on every core; since a line gives at most one point, the
// counts fix where each part's points go in one array, and every part is then read on one
// of the threads by a part reader with that layout, straight into its place. The counts
// and rejections are joined in file order (AppendDataFileResult); a part that gave fewer
// points than it has lines moves the points after it down.
//
//   a 100 MB file of "x,y" then "0.5,0.071" lines, 8 threads
//     -> the header {"x","y"}, the points in file order; a rejected line k reported as
//        line k of the file, whichever part held it
//
// Memory: one array of as many points as the later parts have lines (the file read twice
// from the page cache), and a block of kBlockBytes per thread. One reader reads the file
// from its start instead when a cut turns out to lie inside a line (an LF in the quotes of
// a field), when a part has more lines than LF bytes (CR line ends, or a file that grew
// between the count and the reading), and for UTF-16, whose line ends are not LF bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "datafile/data_file.h"

namespace fit {

inline constexpr std::uint64_t kDataFilePartBytes = std::uint64_t{1} << 19;

// Reads bytes [0, size) of the regular file `fd` with pread (the file offset is not
// moved). threads 0 or 1: all on the calling thread. False with errno's reason on a read
// error.
bool ReadDataFileParallel(int fd, std::uint64_t size, const DataFileOptions& options,
                          unsigned threads, DataFileResult& result, std::string& reason);

}  // namespace fit
