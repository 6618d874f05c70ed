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
#include <span>
#include <string>

#include "datafile/data_file.h"

namespace fit {

inline constexpr std::uint64_t kDataFilePartBytes = std::uint64_t{1} << 19;

// Reads bytes [0, size) of the regular file `fd` with pread (the file offset is not
// moved). threads 0 or 1: all on the calling thread. False with errno's reason on a read
// error.
bool ReadDataFileParallel(int fd, std::uint64_t size, const DataFileOptions& options,
                          unsigned threads, DataFileResult& result, std::string& reason);

// One pass, no array: the same result as DataFileReader over the whole input, but its
// Points empty and each point handed to a sink instead, as it is read. Thread t hands its
// points to sinks[t] (one thread a sink, at least one), so each sink sees the points of
// some parts in file order, and the sinks together see every point once: a sink that only
// adds them up in an order-free way (exact sums) gives the same total whatever the number
// of threads. Points before a NUL byte may have reached a sink when Fatal refuses the
// input; the caller then ignores the sinks.
//
// StreamDataFileParallel reads bytes [0, size) of the regular file `fd` with pread, cut as
// ReadDataFileParallel cuts it, each later part read on the next free thread; memory is a
// block of 64 KiB per thread and a few counts per part. It falls back as that reader does:
// UTF-16, or a line that goes on past the first parts, is read by one reader; a part that
// ends inside quotes has misled the next, and the whole file is read again by one reader
// into sinks[0] after every sink is cleared (PointSink::Clear).
//
// StreamDataFile reads `fd` with read() from its offset to its end (a pipe, a terminal,
// standard input of any kind): this thread cuts the stream into parts of about 256 KiB of
// whole lines (after an LF, or a CR not followed by an LF), which the threads read while
// it cuts the next, at most two parts per thread in flight, their counts joined in order
// as they finish: memory stays bounded however long the stream. A stream cannot be read
// again, so a part is handed to the threads only when no cut in it can be wrong: from the
// first part that holds a quote (a quoted field may hold line breaks) or a line longer
// than kLongestDataLine on, and for UTF-16 from the start, one reader on this thread takes
// the rest in order, once the parts before it are joined.
//   "1 2\n" a line, 10^7 lines through a pipe -> parts of about 65000 lines on every thread
//   R's write.csv, "\"7\",4,2" a line, through a pipe -> one reader on this thread (every
//     part holds a quote); the same file as a regular file is read on every core
//
// Both: with one sink everything is read on the calling thread. False with errno's reason
// on a read error.
//   "x y\n1 2\n3 4\n" on 4 threads -> Header {"x","y"}, LinesUsed 2, Points empty; the
//                                     sinks together got (1,2) and (3,4)
bool StreamDataFileParallel(int fd, std::uint64_t size, const DataFileOptions& options,
                            std::span<PointSink* const> sinks, DataFileResult& result,
                            std::string& reason);
bool StreamDataFile(int fd, const DataFileOptions& options, std::span<PointSink* const> sinks,
                    DataFileResult& result, std::string& reason);

}  // namespace fit
