#include "datafile/data_file_parallel.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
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
// The size of a part of a stream, before it is cut at its last LF.
constexpr std::size_t kStreamPartBytes = std::size_t{1} << 18;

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

// job(i, block, thread) for every i in [0, count) on up to `threads` threads, each with a
// buffer of kBlockBytes and its index in [0, threads) (0: the calling thread); parts are
// taken in increasing order. False after a read error, with errno.
template <typename Job>
bool OnEveryPart(unsigned threads, std::size_t count, Job job) {
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stop{false};
  std::atomic<int> readError{0};
  auto work = [&](unsigned thread) {
    std::vector<char> block(kBlockBytes);
    for (std::size_t i; !stop && (i = next++) < count;) {
      const Step step = job(i, block, thread);
      if (step == Step::ReadError) readError = errno;
      if (step != Step::Next) stop = true;
    }
  };
  std::vector<std::thread> pool;
  const unsigned used = std::max(1U, std::min<unsigned>(threads, static_cast<unsigned>(count)));
  for (unsigned t = 1; t < used; ++t) pool.emplace_back(work, t);
  work(0);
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

// Points into slots [0, count) of a counted part, in order, and their weights into the
// same slots of `weights` (null when unweighted). Points past `count` (the file grew
// between the count and the reading) are dropped, and Overflowed() tells.
class SlotSink final : public PointSink {
 public:
  SlotSink(TRealPoint* slots, long double* weights, std::size_t count)
      : slots_(slots), weights_(weights), count_(count) {}
  void Add(const TRealPoint& point) override {
    if (used_ < count_)
      slots_[used_++] = point;
    else
      overflowed_ = true;
  }
  void AddWeighted(const TRealPoint& point, long double weight) override {
    if (used_ < count_) {
      weights_[used_] = weight;
      slots_[used_++] = point;
    } else {
      overflowed_ = true;
    }
  }
  void Clear() override { used_ = 0; }
  std::size_t Used() const { return used_; }
  bool Overflowed() const { return overflowed_; }

 private:
  TRealPoint* slots_;
  long double* weights_;
  std::size_t count_, used_ = 0;
  bool overflowed_ = false;
};

// What the first block of a file says before any line end is looked for: a NUL among the
// first bytes refuses the file at once (a large sparse file is not read to its end). UTF-16
// holds zero bytes: its own reader finds a NUL.
enum class StartCheck { Text, NotText, ReadError };
StartCheck CheckStart(int fd, std::uint64_t size, std::vector<char>& buffer) {
  const long long got = ReadAt(fd, buffer.data(), std::min<std::uint64_t>(size, kBlockBytes), 0);
  if (got < 0) return StartCheck::ReadError;
  const std::string_view head(buffer.data(), static_cast<std::size_t>(got));
  if (!head.starts_with("\xFF\xFE") && !head.starts_with("\xFE\xFF") &&
      head.find('\0') != std::string_view::npos)
    return StartCheck::NotText;
  return StartCheck::Text;
}

// The starts of the parts of [0, size) and `size` last: the first part kFirstPartBytes, the
// others about kDataFilePartBytes, each cut just after an LF. False on a read error.
bool CutAtLineStarts(int fd, std::uint64_t size, std::vector<std::uint64_t>& starts) {
  std::vector<char> probe(kProbeBytes);
  starts.assign(1, 0);
  while (starts.back() < size) {
    const std::uint64_t step = starts.size() == 1 ? kFirstPartBytes : kDataFilePartBytes;
    std::uint64_t next = 0;
    if (!LineStartFrom(fd, starts.back() + step - 1, size, next, probe)) return false;
    starts.push_back(std::max(next, starts.back() + 1));
  }
  return true;
}

// Feeds the first parts to `first`, from part 0, until the layout is known; `part` is then
// the first part not fed. False on a read error.
bool FeedFirstParts(int fd, const std::vector<std::uint64_t>& starts, DataFileReader& first,
                    std::vector<char>& buffer, std::size_t& part) {
  const std::size_t parts = starts.size() - 1;
  for (part = 0; part < parts && !first.Layout().Known && !first.Failed(); ++part)
    if (!FeedRange(fd, starts[part], starts[part + 1], first, buffer)) return false;
  return true;
}

// Whether the parts from `part` on may be read apart, once the first parts are fed: not
// when none is left or the input failed, nor when a line goes on past the first parts (a
// quoted line break), nor for UTF-16, whose line ends are not LF bytes. Else one reader
// takes the file.
bool LaterPartsApart(const DataFileReader& first, std::size_t part, std::size_t parts) {
  return part < parts && !first.Failed() && !first.MidLine() &&
         first.Layout().Encoding == TextEncoding::Utf8;
}

}  // namespace

bool ReadDataFileParallel(int fd, std::uint64_t size, const DataFileOptions& options,
                          unsigned threads, DataFileResult& result, std::string& reason) {
  auto failed = [&] {
    reason = std::strerror(errno);
    return false;
  };
  std::vector<char> buffer(kBlockBytes);
  if (const StartCheck start = CheckStart(fd, size, buffer); start != StartCheck::Text) {
    if (start == StartCheck::ReadError) return failed();
    result = DataFileResult{};
    result.Fatal = kNotATextFile;
    return true;
  }
  std::vector<std::uint64_t> starts;
  if (!CutAtLineStarts(fd, size, starts)) return failed();
  const std::size_t parts = starts.size() - 1;

  DataFileReader first(options);
  std::size_t part = 0;
  if (!FeedFirstParts(fd, starts, first, buffer, part)) return failed();
  if (!LaterPartsApart(first, part, parts)) {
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
  if (!OnEveryPart(threads, later, [&](std::size_t i, std::vector<char>& block, unsigned) {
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
  OnEveryPart(threads, later, [&](std::size_t i, std::vector<char>&, unsigned) {
    TouchPages(bytes, offsets[i] * sizeof(TRealPoint), offsets[i + 1] * sizeof(TRealPoint));
    return Step::Next;
  });
  points.resize(offsets[later]);
  std::copy(result.Points.begin(), result.Points.end(), points.begin());
  TRealPointArray().swap(result.Points);
  std::vector<long double> weights;
  if (layout.Weighted) {
    weights.resize(offsets[later]);
    std::copy(result.Weights.begin(), result.Weights.end(), weights.begin());
    std::vector<long double>().swap(result.Weights);
  }

  std::vector<DataFileResult> results(later);
  std::vector<std::size_t> used(later, 0);
  // A part that ends inside a line (a quoted line break at its cut) or that gave more
  // points than it has LF bytes (CR line ends, or a file that grew): one reader takes the file.
  std::atomic<bool> overflowed{false};
  if (!OnEveryPart(threads, later, [&](std::size_t i, std::vector<char>& block, unsigned) {
        DataFileReader reader(options, layout);
        SlotSink slots(points.data() + offsets[i],
                       layout.Weighted ? weights.data() + offsets[i] : nullptr,
                       offsets[i + 1] - offsets[i]);
        reader.SendPointsTo(&slots);
        const auto [begin, end] = bounds(i);
        if (!FeedRange(fd, begin, end, reader, block)) return Step::ReadError;
        if (part + i + 1 < parts && reader.MidLine()) overflowed = true;
        reader.Finish();
        used[i] = slots.Used();
        if (slots.Overflowed()) overflowed = true;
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
    if (at != offsets[i]) {
      std::memmove(static_cast<void*>(points.data() + at), points.data() + offsets[i],
                   used[i] * sizeof(TRealPoint));
      if (layout.Weighted)
        std::memmove(weights.data() + at, weights.data() + offsets[i],
                     used[i] * sizeof(long double));
    }
    at += used[i];
    AppendDataFileResult(result, std::move(next));
  }
  points.resize(at);
  result.Points = std::move(points);
  if (layout.Weighted) {
    weights.resize(at);
    result.Weights = std::move(weights);
  }
  return true;
}

namespace {

// Feeds bytes [begin, end) to the reader while it is not refused: after a fatal error
// that is not a NUL byte, the rest is still searched for one, as one reader does.
bool FeedUnlessRefused(int fd, std::uint64_t begin, std::uint64_t end, DataFileReader& reader,
                       std::vector<char>& buffer) {
  for (std::uint64_t at = begin; at < end && !reader.Refused();) {
    const long long got =
        ReadAt(fd, buffer.data(), std::min<std::uint64_t>(buffer.size(), end - at), at);
    if (got < 0) return false;
    if (got == 0) break;
    reader.Feed(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
    at += static_cast<std::uint64_t>(got);
  }
  return true;
}

// The part results joined in order onto `result`; the first refusal ends it.
void JoinParts(DataFileResult& result, std::vector<DataFileResult>& parts) {
  for (DataFileResult& next : parts) {
    const bool refused = next.Fatal == kNotATextFile;
    AppendDataFileResult(result, std::move(next));
    if (refused) return;
  }
}

}  // namespace

bool StreamDataFileParallel(int fd, std::uint64_t size, const DataFileOptions& options,
                            std::span<PointSink* const> sinks, DataFileResult& result,
                            std::string& reason) {
  auto failed = [&] {
    reason = std::strerror(errno);
    return false;
  };
  std::vector<char> buffer(kBlockBytes);
  // One reader over the whole file into the first sink, from the first byte.
  auto readWhole = [&] {
    for (PointSink* sink : sinks) sink->Clear();
    DataFileReader whole(options);
    whole.SendPointsTo(sinks[0]);
    if (!FeedUnlessRefused(fd, 0, size, whole, buffer)) return false;
    whole.Finish();
    result = whole.TakeResult();
    return true;
  };
  if (const StartCheck start = CheckStart(fd, size, buffer); start != StartCheck::Text) {
    if (start == StartCheck::ReadError) return failed();
    result = DataFileResult{};
    result.Fatal = kNotATextFile;
    return true;
  }
  if (sinks.size() == 1) return readWhole() || failed();
  std::vector<std::uint64_t> starts;
  if (!CutAtLineStarts(fd, size, starts)) return failed();
  const std::size_t parts = starts.size() - 1;

  // The first parts on this thread.
  DataFileReader first(options);
  first.SendPointsTo(sinks[0]);
  std::size_t part = 0;
  if (!FeedFirstParts(fd, starts, first, buffer, part)) return failed();
  if (!LaterPartsApart(first, part, parts)) {
    if (part < parts && !FeedUnlessRefused(fd, starts[part], size, first, buffer)) return failed();
    first.Finish();
    result = first.TakeResult();
    return true;
  }
  first.Finish();
  const DataFileLayout layout = first.Layout();
  result = first.TakeResult();

  // Every later part on the next free thread, into that thread's sink; the counts and
  // rejections joined in file order. A part that ends inside a line (a quoted line break
  // at its cut) has misled the next one: one reader takes the file again.
  const std::size_t later = parts - part;
  std::vector<DataFileResult> results(later);
  std::atomic<bool> cutInALine{false};
  if (!OnEveryPart(static_cast<unsigned>(sinks.size()), later,
                   [&](std::size_t i, std::vector<char>& block, unsigned thread) {
                     DataFileReader reader(options, layout);
                     reader.SendPointsTo(sinks[thread]);
                     if (!FeedRange(fd, starts[part + i], starts[part + i + 1], reader, block))
                       return Step::ReadError;
                     if (part + i + 1 < parts && reader.MidLine()) cutInALine = true;
                     reader.Finish();
                     results[i] = reader.TakeResult();
                     return reader.Failed() || cutInALine ? Step::Stop : Step::Next;
                   }))
    return failed();
  if (cutInALine) return readWhole() || failed();
  JoinParts(result, results);
  return true;
}

namespace {

// read() in full up to `size` bytes or the end, EINTR retried; the bytes read or -1.
long long ReadSome(int fd, char* buffer, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = read(fd, buffer + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return static_cast<long long>(got);
}

// One part of a stream on its way through the threads.
struct StreamPart {
  std::vector<char> Bytes;  // whole lines
  DataFileResult Result;
  bool Queued = false, Done = false;
};

// Just past the last line end in bytes [from, size): an LF, or a CR whose next byte is
// there and is not an LF (a CR before an LF ends its line with the LF); 0 when none.
std::size_t PastLastLineEnd(const std::vector<char>& bytes, std::size_t from) {
  for (std::size_t at = bytes.size(); at > from; --at) {
    const char c = bytes[at - 1];
    if (c == '\n' || (c == '\r' && at < bytes.size() && bytes[at] != '\n')) return at;
  }
  return 0;
}

// Cuts a stream into parts of whole lines that part readers may read side by side: after
// a line end, with no quote (a quoted field may hold line breaks, which a cut must not
// split) and no line longer than kLongestDataLine (whose rest would be cut where the reader
// skips it). Next() gives such a part, or false with the bytes (and any left) to be read in
// order by one reader.
class StreamCutter {
 public:
  explicit StreamCutter(int fd) : fd_(fd) {}
  bool AtEnd() const { return atEnd_ && carry_.empty(); }
  bool ReadFailed() const { return readFailed_; }
  int Error() const { return error_; }

  // The next part into `bytes`: true for whole lines that can be read apart, false for
  // bytes only one reader in order may take (or a read error, ReadFailed()).
  bool Next(std::vector<char>& bytes) {
    bytes.clear();
    bytes.swap(carry_);
    std::size_t searched = 0;  // no line end in bytes [0, searched)
    for (;;) {
      if (!atEnd_ && bytes.size() - searched < kStreamPartBytes && !Fill(bytes)) return false;
      if (!atEnd_ && bytes.size() - searched < kStreamPartBytes) continue;
      const std::size_t cut = PastLastLineEnd(bytes, searched);
      if (cut != 0 || atEnd_) {
        if (cut != 0) {
          carry_.assign(bytes.begin() + static_cast<std::ptrdiff_t>(cut), bytes.end());
          bytes.resize(cut);
        }
        return std::find(bytes.begin(), bytes.end(), '"') == bytes.end();
      }
      if (bytes.size() > kLongestDataLine) return false;
      searched = bytes.size() - 1;  // a CR at the end may end its line
    }
  }

  // Up to kBlockBytes of what follows, unread so far; false at the end or on a read error.
  bool Raw(std::vector<char>& bytes) {
    bytes.clear();
    if (!carry_.empty()) {
      bytes.swap(carry_);
      return true;
    }
    return !atEnd_ && Fill(bytes, kBlockBytes) && !bytes.empty();
  }

 private:
  // Appends up to `most` bytes read from the stream; fewer: its end.
  bool Fill(std::vector<char>& bytes, std::size_t most = kStreamPartBytes) {
    const std::size_t at = bytes.size();
    bytes.resize(at + most);
    const long long got = ReadSome(fd_, bytes.data() + at, most);
    if (got < 0) {
      bytes.resize(at);
      readFailed_ = true;
      error_ = errno;
      return false;
    }
    bytes.resize(at + static_cast<std::size_t>(got));
    if (static_cast<std::size_t>(got) < most) atEnd_ = true;
    return true;
  }

  int fd_;
  std::vector<char> carry_;
  bool atEnd_ = false, readFailed_ = false;
  int error_ = 0;
};

}  // namespace

bool StreamDataFile(int fd, const DataFileOptions& options, std::span<PointSink* const> sinks,
                    DataFileResult& result, std::string& reason) {
  StreamCutter cutter(fd);
  auto failed = [&] {
    reason = std::strerror(cutter.Error());
    return false;
  };
  std::vector<char> bytes;
  const auto feed = [&](DataFileReader& reader, const std::vector<char>& text) {
    reader.Feed(std::string_view(text.data(), text.size()));
  };
  // Everything left, in order, to `reader`, then its end.
  const auto feedRest = [&](DataFileReader& reader) {
    while (!reader.Refused() && cutter.Raw(bytes)) feed(reader, bytes);
    reader.Finish();
    return !cutter.ReadFailed();
  };

  // The first bytes on this thread, until the layout is known; with one thread, or for
  // UTF-16 (whose line ends are not LF bytes), all.
  DataFileReader first(options);
  first.SendPointsTo(sinks[0]);
  while (!first.Layout().Known && !first.Refused() && cutter.Raw(bytes)) feed(first, bytes);
  if (cutter.ReadFailed()) return failed();
  if (sinks.size() == 1 || !first.Layout().Known || first.Failed() ||
      first.Layout().Encoding != TextEncoding::Utf8) {
    if (!feedRest(first)) return failed();
    result = first.TakeResult();
    return true;
  }
  // On to a line end outside quotes: the first reader takes whole parts until one ends
  // where no line goes on (and not just after a CR, which an LF may still join).
  while ((first.MidLine() || (!bytes.empty() && bytes.back() == '\r')) && !cutter.AtEnd()) {
    cutter.Next(bytes);
    if (cutter.ReadFailed()) break;
    feed(first, bytes);
  }
  if (cutter.ReadFailed()) return failed();
  first.Finish();
  const DataFileLayout layout = first.Layout();
  result = first.TakeResult();

  // This thread cuts the parts into a ring of slots and joins their results in order; the
  // workers read them, each into its own sink. A slot is filled again only once its last
  // part is joined, which bounds the memory. From a part that cannot be read apart on, one
  // reader on this thread takes the rest, once the parts before it are joined.
  const std::size_t slotCount = 2 * sinks.size();
  std::vector<StreamPart> slots(slotCount);
  std::mutex mutex;
  std::condition_variable workReady, partDone;
  std::deque<std::size_t> queue;  // slots to read
  bool closing = false;
  auto work = [&](PointSink* sink) {
    for (;;) {
      std::size_t slot = 0;
      {
        std::unique_lock lock(mutex);
        workReady.wait(lock, [&] { return closing || !queue.empty(); });
        if (queue.empty()) return;
        slot = queue.front();
        queue.pop_front();
      }
      StreamPart& part = slots[slot];
      DataFileReader reader(options, layout);
      reader.SendPointsTo(sink);
      reader.Feed(std::string_view(part.Bytes.data(), part.Bytes.size()));
      reader.Finish();
      DataFileResult done = reader.TakeResult();
      {
        const std::lock_guard lock(mutex);
        part.Result = std::move(done);
        part.Done = true;
      }
      partDone.notify_all();
    }
  };
  std::vector<std::thread> pool;
  for (PointSink* sink : sinks) pool.emplace_back(work, sink);
  auto stopPool = [&] {
    {
      const std::lock_guard lock(mutex);
      closing = true;
    }
    workReady.notify_all();
    for (std::thread& t : pool) t.join();
    pool.clear();
  };

  bool refused = false;
  // Waits for the part in `slot` and joins it.
  auto join = [&](std::size_t slot) {
    StreamPart& part = slots[slot];
    if (!part.Queued) return;
    DataFileResult done;
    {
      std::unique_lock lock(mutex);
      partDone.wait(lock, [&] { return part.Done; });
      done = std::move(part.Result);
      part.Queued = part.Done = false;
    }
    if (refused) return;
    refused = done.Fatal == kNotATextFile;
    AppendDataFileResult(result, std::move(done));
  };
  std::size_t next = 0;
  bool inOrder = false;  // the rest goes to one reader
  for (; !cutter.AtEnd() && !refused; ++next) {
    const std::size_t slot = next % slotCount;
    join(slot);
    if (refused) break;
    if (!cutter.Next(slots[slot].Bytes)) {
      inOrder = true;
      break;
    }
    {
      const std::lock_guard lock(mutex);
      slots[slot].Queued = true;
      queue.push_back(slot);
    }
    workReady.notify_one();
  }
  for (std::size_t k = 0; k < slotCount; ++k) join((next + k) % slotCount);
  stopPool();
  if (cutter.ReadFailed()) return failed();
  if (inOrder && !refused) {
    DataFileReader rest(options, layout);
    rest.SendPointsTo(sinks[0]);
    feed(rest, slots[next % slotCount].Bytes);
    if (!feedRest(rest)) return failed();
    AppendDataFileResult(result, rest.TakeResult());
  }
  return true;
}

}  // namespace fit
