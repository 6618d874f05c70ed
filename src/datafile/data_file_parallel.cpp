#include "datafile/data_file_parallel.h"

#include <sys/mman.h>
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
// The first part holds the byte order mark and the header, and is read before the others
// start: small, since nothing runs beside it.
constexpr std::uint64_t kFirstPartBytes = std::uint64_t{1} << 16;
// What is read at a time to find the line start after a part's nominal end.
constexpr std::size_t kProbeBytes = std::size_t{1} << 12;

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

// What a part's job tells: go on, stop taking parts (those taken still finish), or a read
// error (errno holds it).
enum class Step { Next, Stop, ReadError };

// job(i, block) for every i in [0, count) on up to `threads` threads, each with a buffer of
// kBlockBytes; parts are taken in increasing order. False after a read error, with errno.
template <typename Job>
bool OnEveryPart(unsigned threads, std::size_t count, Job job) {
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stop{false};
  std::atomic<int> readError{0};
  auto work = [&] {
    std::vector<char> block(kBlockBytes);
    for (std::size_t i; !stop && (i = next++) < count;) {
      const Step step = job(i, block);
      if (step == Step::ReadError) readError = errno;
      if (step != Step::Next) stop = true;
    }
  };
  std::vector<std::thread> pool;
  const unsigned used = std::max(1U, std::min<unsigned>(threads, static_cast<unsigned>(count)));
  for (unsigned t = 1; t < used; ++t) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();
  errno = readError;
  return readError == 0;
}

// The LF bytes in [begin, end); false with errno on a read error.
bool CountLines(int fd, std::uint64_t begin, std::uint64_t end, std::vector<char>& block,
                std::size_t& lines) {
  lines = 0;
  for (std::uint64_t at = begin; at < end;) {
    const long long got =
        ReadAt(fd, block.data(), std::min<std::uint64_t>(block.size(), end - at), at);
    if (got < 0) return false;
    if (got == 0) break;
    // A plain loop, which the compiler vectorises: a memchr per line costs twice the time.
    std::size_t found = 0;
    for (long long k = 0; k < got; ++k) found += block[static_cast<std::size_t>(k)] == '\n';
    lines += found;
    at += static_cast<std::uint64_t>(got);
  }
  return true;
}

// Writes a byte into every page of bytes [begin, end) of `base`, on the calling thread: the
// first touch of a page costs a fault, which the threads then take side by side rather than
// the one that zeroes the array.
void TouchPages(unsigned char* base, std::size_t begin, std::size_t end) {
  constexpr std::size_t kPage = 4096;
  for (std::size_t at = begin; at < end; at += kPage) base[at] = 0;
}

// Asks for 2 MiB pages for the whole 2 MiB pages within [base, base + bytes): a large array
// then takes a five-hundredth of the page faults, and returning it at the end takes a few
// milliseconds instead of some 60 at 10^7 points (where the system gives such pages only
// on request; elsewhere this changes nothing).
void AskForHugePages(unsigned char* base, std::size_t bytes) {
  constexpr std::uintptr_t kHugePage = std::uintptr_t{1} << 21;
  const auto start = reinterpret_cast<std::uintptr_t>(base);
  const std::uintptr_t from = (start + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t to = (start + bytes) & ~(kHugePage - 1);
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

}  // namespace

bool ReadDataFileParallel(int fd, std::uint64_t size, const DataFileOptions& options,
                          unsigned threads, DataFileResult& result, std::string& reason) {
  auto failed = [&] {
    reason = std::strerror(errno);
    return false;
  };
  std::vector<char> buffer(kBlockBytes);
  // A NUL among the first bytes refuses the file before the rest is looked at for line
  // ends (a large sparse file). UTF-16 holds zero bytes: its own reader finds a NUL.
  if (const long long got =
          ReadAt(fd, buffer.data(), std::min<std::uint64_t>(size, kBlockBytes), 0);
      got < 0) {
    return failed();
  } else if (const std::string_view head(buffer.data(), static_cast<std::size_t>(got));
             !head.starts_with("\xFF\xFE") && !head.starts_with("\xFE\xFF") &&
             head.find('\0') != std::string_view::npos) {
    result = DataFileResult{};
    result.Fatal = kNotATextFile;
    return true;
  }
  std::vector<char> probe(kProbeBytes);
  std::vector<std::uint64_t> starts{0};
  while (starts.back() < size) {
    const std::uint64_t step = starts.size() == 1 ? kFirstPartBytes : kDataFilePartBytes;
    std::uint64_t next = 0;
    if (!LineStartFrom(fd, starts.back() + step - 1, size, next, probe)) return failed();
    starts.push_back(std::max(next, starts.back() + 1));
  }
  const std::size_t parts = starts.size() - 1;

  // The first parts, until the layout is known.
  DataFileReader first(options);
  std::size_t part = 0;
  for (; part < parts && !first.Layout().Known && !first.Failed(); ++part)
    if (!FeedRange(fd, starts[part], starts[part + 1], first, buffer)) return failed();
  // A line that goes on past the first parts (a quoted line break), or UTF-16, whose line
  // ends are not LF bytes: one reader takes the file.
  if (part == parts || first.Failed() || first.MidLine() ||
      first.Layout().Encoding != TextEncoding::Utf8) {
    for (; part < parts && !first.Failed(); ++part)
      if (!FeedRange(fd, starts[part], starts[part + 1], first, buffer)) return failed();
    first.Finish();
    result = first.TakeResult();
    return true;
  }
  first.Finish();
  const DataFileLayout layout = first.Layout();
  result = first.TakeResult();

  // Every later part's lines, each giving at most one point, fix where its points go in
  // the one array of them all: the points are read into their places, side by side.
  const std::size_t later = parts - part;
  auto bounds = [&](std::size_t i) { return std::pair(starts[part + i], starts[part + i + 1]); };
  std::vector<std::size_t> offsets(later + 1);
  if (!OnEveryPart(threads, later, [&](std::size_t i, std::vector<char>& block) {
        const auto [begin, end] = bounds(i);
        // The last line of the file may end without LF.
        if (!CountLines(fd, begin, end, block, offsets[i + 1])) return Step::ReadError;
        offsets[i + 1] += part + i + 1 == parts ? 1 : 0;
        return Step::Next;
      }))
    return failed();
  offsets[0] = result.Points.size();
  for (std::size_t i = 0; i < later; ++i) offsets[i + 1] += offsets[i];

  TRealPointArray points;
  points.reserve(offsets[later]);
  auto* const bytes = reinterpret_cast<unsigned char*>(points.data());
  AskForHugePages(bytes, offsets[later] * sizeof(TRealPoint));
  OnEveryPart(threads, later, [&](std::size_t i, std::vector<char>&) {
    TouchPages(bytes, offsets[i] * sizeof(TRealPoint), offsets[i + 1] * sizeof(TRealPoint));
    return Step::Next;
  });
  points.resize(offsets[later]);
  std::copy(result.Points.begin(), result.Points.end(), points.begin());
  TRealPointArray().swap(result.Points);

  std::vector<DataFileResult> results(later);
  std::vector<std::size_t> used(later, 0);
  // A part that ends inside a line (a quoted line break at its cut) or that gave more
  // points than it has LF bytes (CR line ends, or a file that grew): one reader takes the file.
  std::atomic<bool> overflowed{false};
  if (!OnEveryPart(threads, later, [&](std::size_t i, std::vector<char>& block) {
        DataFileReader reader(options, layout);
        reader.WritePointsTo(points.data() + offsets[i], offsets[i + 1] - offsets[i]);
        const auto [begin, end] = bounds(i);
        if (!FeedRange(fd, begin, end, reader, block)) return Step::ReadError;
        if (part + i + 1 < parts && reader.MidLine()) overflowed = true;
        reader.Finish();
        used[i] = reader.SlotsUsed();
        if (reader.Overflowed()) overflowed = true;
        results[i] = reader.TakeResult();
        // A part after a fatal one need not be read.
        return reader.Failed() ? Step::Stop : Step::Next;
      }))
    return failed();
  if (overflowed) {
    DataFileReader whole(options);
    if (!FeedRange(fd, 0, size, whole, buffer)) return failed();
    whole.Finish();
    result = whole.TakeResult();
    return true;
  }

  // Joined in file order; a part that gave fewer points than it has lines moves the rest
  // down. A part after a fatal one may be missing; it is never looked at.
  std::size_t at = offsets[0];
  for (std::size_t i = 0; i < later; ++i) {
    DataFileResult& next = results[i];
    if (!next.Fatal.empty()) {  // a NUL byte: the whole input is refused, as one reader does
      result = std::move(next);
      return true;
    }
    if (at != offsets[i])
      std::memmove(static_cast<void*>(points.data() + at), points.data() + offsets[i],
                   used[i] * sizeof(TRealPoint));
    at += used[i];
    AppendDataFileResult(result, std::move(next));
  }
  points.resize(at);
  result.Points = std::move(points);
  return true;
}

}  // namespace fit
