#include "datafile/data_file_parallel.h"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace fit {
namespace {

constexpr std::size_t kBlockBytes = std::size_t{1} << 16;

// pread in full, EINTR retried; the bytes read (fewer at the end of the file) or -1.
long long ReadAt(int fd, char* buffer, std::size_t size, std::uint64_t offset) {
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = pread(fd, buffer + got, size - got, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return static_cast<long long>(got);
}

// The offset just after the first LF at or after `from`, or `size` when there is none.
bool LineStartFrom(int fd, std::uint64_t from, std::uint64_t size, std::uint64_t& start,
                   std::vector<char>& buffer) {
  for (std::uint64_t at = from; at < size;) {
    const long long got =
        ReadAt(fd, buffer.data(), std::min<std::uint64_t>(buffer.size(), size - at), at);
    if (got < 0) return false;
    if (got == 0) break;
    const void* lf = std::memchr(buffer.data(), '\n', static_cast<std::size_t>(got));
    if (lf != nullptr) {
      start = at + static_cast<std::uint64_t>(static_cast<const char*>(lf) - buffer.data()) + 1;
      return true;
    }
    at += static_cast<std::uint64_t>(got);
  }
  start = size;
  return true;
}

// Feeds bytes [begin, end) to the reader, up to the end or its first fatal error.
bool FeedRange(int fd, std::uint64_t begin, std::uint64_t end, DataFileReader& reader,
               std::vector<char>& buffer) {
  for (std::uint64_t at = begin; at < end && !reader.Failed();) {
    const long long got =
        ReadAt(fd, buffer.data(), std::min<std::uint64_t>(buffer.size(), end - at), at);
    if (got < 0) return false;
    if (got == 0) break;  // the file shrank while being read: what is there
    reader.Feed(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
    at += static_cast<std::uint64_t>(got);
  }
  return true;
}

}  // namespace

bool ReadDataFileParallel(int fd, std::uint64_t size, const DataFileOptions& options,
                          unsigned threads, DataFileResult& result, std::string& reason) {
  // A part's array that is freed must go back to the system at once, not stay in a
  // thread's heap while the joined array grows: every array from 256 KiB up is mapped on
  // its own.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);

  std::vector<char> buffer(kBlockBytes);
  std::vector<std::uint64_t> starts{0};
  while (starts.back() < size) {
    std::uint64_t next = 0;
    if (!LineStartFrom(fd, starts.back() + kDataFilePartBytes - 1, size, next, buffer)) {
      reason = std::strerror(errno);
      return false;
    }
    starts.push_back(std::max(next, starts.back() + 1));
  }
  const std::size_t parts = starts.size() - 1;

  // The first parts, until the layout is known.
  DataFileReader first(options);
  std::size_t part = 0;
  for (; part < parts && !first.Layout().Known && !first.Failed(); ++part) {
    if (!FeedRange(fd, starts[part], starts[part + 1], first, buffer)) {
      reason = std::strerror(errno);
      return false;
    }
  }
  if (part == parts || first.Failed()) {
    for (; part < parts && !first.Failed(); ++part)
      if (!FeedRange(fd, starts[part], starts[part + 1], first, buffer)) {
        reason = std::strerror(errno);
        return false;
      }
    first.Finish();
    result = first.TakeResult();
    return true;
  }
  first.Finish();
  const DataFileLayout layout = first.Layout();

  std::vector<DataFileResult> results(parts - part + 1);
  results[0] = first.TakeResult();
  std::atomic<std::size_t> nextPart{part};
  std::atomic<bool> stop{false};
  std::mutex failure;
  int readError = 0;
  auto work = [&] {
    std::vector<char> block(kBlockBytes);
    for (std::size_t p; !stop && (p = nextPart++) < parts;) {
      DataFileReader reader(options, layout);
      // A point takes at least 4 bytes ("1 2" and a line end): an upper bound, of which
      // only the pages written are ever mapped.
      reader.ReservePoints(static_cast<std::size_t>((starts[p + 1] - starts[p]) / 4 + 1));
      if (!FeedRange(fd, starts[p], starts[p + 1], reader, block)) {
        const std::lock_guard lock(failure);
        readError = errno;
        stop = true;
        return;
      }
      reader.Finish();
      if (reader.Failed()) stop = true;  // a later part need not be read
      results[p - part + 1] = reader.TakeResult();
    }
  };
  std::vector<std::thread> pool;
  const unsigned count =
      std::max(1U, std::min<unsigned>(threads, static_cast<unsigned>(parts - part)));
  for (unsigned t = 1; t < count; ++t) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();
  if (readError != 0) {
    reason = std::strerror(readError);
    return false;
  }

  // Joined in file order. A part after a fatal one may be missing; it is never looked at.
  std::size_t total = 0;
  for (const DataFileResult& r : results) total += r.Points.size();
  result = std::move(results[0]);
  TRealPointArray points;
  points.reserve(total);
  points.insert(points.end(), result.Points.begin(), result.Points.end());
  TRealPointArray().swap(result.Points);
  for (std::size_t i = 1; i < results.size(); ++i) {
    DataFileResult& next = results[i];
    if (!next.Fatal.empty()) {  // a NUL byte: the whole input is refused, as one reader does
      result = std::move(next);
      return true;
    }
    points.insert(points.end(), next.Points.begin(), next.Points.end());
    TRealPointArray().swap(next.Points);
    AppendDataFileResult(result, std::move(next));
  }
  result.Points = std::move(points);
  return true;
}

}  // namespace fit
