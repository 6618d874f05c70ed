#include "core/point_order.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/extended.h"
#include "base/usable_cores.h"

// How the exchange procedure orders a group of equal X, without running it.
//
// The order of the group of value v depends only on the points with X <= v, in their
// original order. Write their pattern as L^d0 G^c1 L^d1 G^c2 ... G^ck L^dk, where G are the
// group's points and L the points with X < v. Start with an empty sequence R; for each
// j = 1..k append the c_j points of the j-th G-run in their original order, then rotate R
// left by d_j mod |R|. The final R is the group's order. (X = 2a, 2b, 2c, 1, 0 is G^3 L^2:
// R = 2a 2b 2c, rotated left by 2 gives 2c 2a 2b.) The tests hold this rule against the
// procedure itself on many random lists with ties.
//
// The d_j are counts in a set of original positions (PositionSet), filled group by group
// in ascending X: when a group is reached it holds exactly the positions of its L points.
//
// The rotations need no rotating structure. R is kept as a list S with a head index h,
// R = S[h..] S[..h]. Appending c points to R inserts them into S at index h and moves h
// past them; a left rotation by r only moves h to (h + r) mod |S|. So every point's
// insertion index is known at once, and the final S follows from those indices offline:
// going backwards, the point inserted at index i takes the (i+1)-th slot still free.

namespace fit {
namespace {

using Index = std::uint32_t;

// Counts over 0..n-1 with "k-th set position" in O(log n).
class Fenwick {
 public:
  explicit Fenwick(std::size_t n) : tree_(n + 1, 0) {}

  // Every position set, in O(n).
  void FillAll() {
    const std::size_t n = tree_.size() - 1;
    for (std::size_t i = 1; i <= n; ++i) tree_[i] = static_cast<Index>(i & (~i + 1));
  }

  void Add(std::size_t pos, int delta) {
    for (std::size_t i = pos + 1; i < tree_.size(); i += i & (~i + 1))
      tree_[i] = static_cast<Index>(static_cast<int>(tree_[i]) + delta);
  }

  // The k-th set position (0-based), 1 <= k <= the number set.
  std::size_t FindKth(Index k) const {
    std::size_t pos = 0;
    std::size_t step = 1;
    while (step * 2 < tree_.size()) step *= 2;
    for (; step > 0; step /= 2) {
      if (pos + step < tree_.size() && tree_[pos + step] < k) {
        pos += step;
        k -= tree_[pos];
      }
    }
    return pos;
  }

  void Resize(std::size_t n) { tree_.assign(n + 1, 0); }

 private:
  std::vector<Index> tree_;
};

// The bits set in w, inline: without a POPCNT instruction in the baseline target,
// std::popcount is a library call, which dominated the counting.
int PopCount(std::uint64_t w) {
  w -= (w >> 1) & 0x5555555555555555;
  w = (w & 0x3333333333333333) + ((w >> 2) & 0x3333333333333333);
  w = (w + (w >> 4)) & 0x0F0F0F0F0F0F0F0F;
  return static_cast<int>((w * 0x0101010101010101) >> 56);
}

// A set of positions 0..n-1 that only grows: one bit per position, the counts of blocks
// of 512 positions, and the counts of groups of about sqrt(blocks) blocks. An insertion
// sets a bit and adds to two counts; a count below a position adds the groups before its
// group, the blocks before its block in that group and the words before it in its block.
class PositionSet {
 public:
  explicit PositionSet(std::size_t n) : own_((n + 63) / 64, 0), bits_(own_.data()) { Size(n); }

  // Starting with the positions whose bits are set in bits[0, (n + 63) / 64), in which it
  // then inserts.
  PositionSet(std::size_t n, std::uint64_t* bits) : bits_(bits) {
    Size(n);
    for (std::size_t w = 0; w < (n + 63) / 64; ++w)
      counts_[w / kWordsPerBlock] += static_cast<std::uint16_t>(PopCount(bits_[w]));
    for (std::size_t b = 0; b < counts_.size(); ++b) groups_[b / group_] += counts_[b];
  }

  void Insert(std::size_t pos) {
    bits_[pos / 64] |= std::uint64_t{1} << (pos % 64);
    ++counts_[pos / kBlock];
    ++groups_[pos / kBlock / group_];
  }

  void Prefetch(std::size_t pos) const { __builtin_prefetch(bits_ + pos / 64, 1); }

  Index CountBelow(std::size_t pos) const {
    const std::size_t block = pos / kBlock, group = block / group_;
    Index count = 0;
    for (std::size_t g = 0; g < group; ++g) count += groups_[g];
    for (std::size_t b = group * group_; b < block; ++b) count += counts_[b];
    for (std::size_t w = block * kWordsPerBlock; w < pos / 64; ++w)
      count += static_cast<Index>(PopCount(bits_[w]));
    const std::uint64_t below = (std::uint64_t{1} << (pos % 64)) - 1;
    return count + static_cast<Index>(PopCount(bits_[pos / 64] & below));
  }

 private:
  static constexpr std::size_t kBlock = 512;
  static constexpr std::size_t kWordsPerBlock = kBlock / 64;

  void Size(std::size_t n) {
    counts_.assign((n + kBlock - 1) / kBlock, 0);
    group_ = std::max<std::size_t>(1, static_cast<std::size_t>(std::sqrt(counts_.size())));
    groups_.assign(counts_.size() / group_ + 1, 0);
  }

  std::vector<std::uint64_t> own_;
  std::uint64_t* bits_;
  std::vector<std::uint16_t> counts_;  // of each block
  std::size_t group_ = 1;              // blocks
  std::vector<Index> groups_;          // counts of each group
};

// While the points are sorted, each carries its original index in the padding of its X:
// bytes 10 to 13 of the 16 a long double occupies, after the 10 bytes of the value. So the
// sort needs no memory beside the points. Points move as bytes while they carry it (a copy
// through the x87 unit keeps only the value), and the padding is cleared again at the end.
static_assert(sizeof(long double) == 16 && std::numeric_limits<long double>::digits == 64);
static_assert(sizeof(TRealPoint) == 32 && offsetof(TRealPoint, X) == 0);
constexpr std::size_t kPositionOffset = 10;

struct RawPoint {
  alignas(16) unsigned char Bytes[sizeof(TRealPoint)];
};

RawPoint Load(const TRealPoint& p) {
  RawPoint raw;
  std::memcpy(raw.Bytes, &p, sizeof raw.Bytes);
  return raw;
}

void Store(TRealPoint& p, const RawPoint& raw) {
  std::memcpy(&p, raw.Bytes, sizeof raw.Bytes);
}

Index PositionOf(const unsigned char* bytes) {
  Index position;
  std::memcpy(&position, bytes + kPositionOffset, sizeof position);
  return position;
}

void SetPosition(TRealPoint& p, Index position) {
  std::memcpy(reinterpret_cast<unsigned char*>(&p) + kPositionOffset, &position, sizeof position);
}

// Position and bucket both.
void ClearPadding(TRealPoint& p) {
  std::memset(reinterpret_cast<unsigned char*>(&p) + kPositionOffset, 0,
              sizeof(long double) - kPositionOffset);
}

const unsigned char* BytesOf(const TRealPoint& p) {
  return reinterpret_cast<const unsigned char*>(&p);
}

// The sort key: X as an 80-bit unsigned number that orders as `<` orders the reals (equal
// keys for equal values, both zeros giving the key of +0, for every value ordered with
// itself), then the original index below it. Every point has its own key, and the keys
// order the points by X, equal X by index. For a value ordered with itself, x == 0 exactly
// when both the exponent field and the significand are zero.
using Key = unsigned __int128;
constexpr int kPositionBits = 32;

Key SortKeyOf(const unsigned char* bytes) {
  const ExtendedBits x = ExtendedBits::OfBytes(bytes);
  std::uint64_t low = 0;
  std::uint16_t high = 0x8000;
  if (!x.IsZero()) {
    // A pseudo-denormal has the value of the same significand with exponent field 1.
    const std::uint16_t exponent = x.IsPseudoDenormal() ? 1 : x.ExponentField;
    low = x.Sign ? ~x.Significand : x.Significand;
    high = x.Sign ? static_cast<std::uint16_t>(ExtendedBits::kMaxExponentField - exponent)
                  : static_cast<std::uint16_t>(0x8000 | exponent);
  }
  const Key key = (static_cast<Key>(high) << 64) | low;
  return (key << kPositionBits) | PositionOf(bytes);
}

Key SortKeyOf(const TRealPoint& p) {
  return SortKeyOf(BytesOf(p));
}

int TopBit(Key k) {  // k != 0
  const auto high = static_cast<std::uint64_t>(k >> 64);
  return high != 0 ? 127 - std::countl_zero(high)
                   : 63 - std::countl_zero(static_cast<std::uint64_t>(k));
}

constexpr std::size_t kInsertion = 24;
constexpr int kMostDigitBits = 11;

void InsertionSort(TRealPoint* points, std::size_t size) {
  std::array<Key, kInsertion> keys;
  for (std::size_t i = 0; i < size; ++i) {
    const RawPoint v = Load(points[i]);
    const Key k = SortKeyOf(v.Bytes);
    std::size_t j = i;
    for (; j > 0 && keys[j - 1] > k; --j) {
      keys[j] = keys[j - 1];
      Store(points[j], Load(points[j - 1]));
    }
    keys[j] = k;
    Store(points[j], v);
  }
}

// Fills bucket b's slots from next[b] up to end[b] by following the cycles of the moves:
// the point taken out of the first slot goes to next[d] of its own bucket d (digitOf), the
// one found there moves on, until a point of bucket b comes round to fill the slot. The
// indices may be of any unsigned width.
//
// Without stripes, every bucket's next[d] is its first slot still to fill, and there is a
// slot for every point. With stripes, the slots of each bucket d run only to end[d] (the
// caller's share of them): a point whose bucket has no slot left goes to the end of b's
// instead, which shrinks, and stays there unplaced. The slots ahead of each write are
// fetched early then, since stripes are filled far apart.
template <bool kStripes, typename NextIndex, typename EndIndex, typename DigitOf>
void FillBucket(TRealPoint* points, unsigned b, NextIndex* next, EndIndex* end, DigitOf digitOf) {
  while (next[b] < end[b]) {
    const std::size_t hole = next[b];
    RawPoint v = Load(points[hole]);
    unsigned d = digitOf(v.Bytes);
    if (d == b) {
      ++next[b];
      continue;
    }
    for (;;) {
      std::size_t to;
      if (!kStripes || next[d] < end[d]) {
        to = next[d]++;
        if constexpr (kStripes)
          if (to + 8 < end[d]) __builtin_prefetch(points + to + 8, 1);
      } else {
        to = --end[b];
        if (to == hole) {
          Store(points[hole], v);
          break;
        }
      }
      const RawPoint w = Load(points[to]);
      Store(points[to], v);
      v = w;
      d = digitOf(v.Bytes);
      if (d == b) {
        Store(points[hole], v);
        ++next[b];
        break;
      }
    }
  }
}

// Splits points[0, size), whose (all different) sort keys agree in every bit from `shift`
// up, by the digit just below: about one bucket per point, at most 2^11 (the write
// positions of all buckets then stay in the second-level cache), distributed in place by
// following the cycles of the moves. A digit that is the same in every key costs one
// counting pass and no moves. Calls bucket(offset, size,
// shift) for every bucket of more than one point, in order.
template <typename Bucket>
void Distribute(TRealPoint* points, std::size_t size, int shift, Bucket bucket) {
  const int bits = std::clamp(static_cast<int>(std::bit_width(size)) - 1, 4, kMostDigitBits);
  const std::size_t buckets = std::size_t{1} << bits;
  std::array<Index, std::size_t{1} << kMostDigitBits> next;  // size < 2^32
  std::array<Index, (std::size_t{1} << kMostDigitBits) + 1> begin;
  unsigned mask = 0;
  auto digitOf = [&](const unsigned char* bytes) {
    return static_cast<unsigned>(SortKeyOf(bytes) >> shift) & mask;
  };
  for (;;) {  // the keys differ, so some digit splits them
    shift = std::max(shift - bits, 0);
    mask = static_cast<unsigned>(buckets - 1);
    std::fill_n(next.begin(), buckets, 0);
    for (std::size_t i = 0; i < size; ++i) ++next[digitOf(BytesOf(points[i]))];
    if (std::find(next.begin(), next.begin() + buckets, size) == next.begin() + buckets) break;
  }
  std::size_t start = 0;
  for (std::size_t b = 0; b < buckets; ++b)
    start += std::exchange(next[b], static_cast<Index>(start));
  std::copy_n(next.begin(), buckets, begin.begin());
  begin[buckets] = static_cast<Index>(size);
  for (unsigned b = 0; b <= mask; ++b)
    FillBucket<false>(points, b, next.data(), begin.data() + 1, digitOf);
  for (unsigned b = 0; b <= mask; ++b)
    if (begin[b + 1] - begin[b] > 1) bucket(begin[b], begin[b + 1] - begin[b], shift);
}

// Sorts points[0, size) by sort key, the keys agreeing in every bit from `shift` up; short
// ranges are finished by insertion.
void SortByKey(TRealPoint* points, std::size_t size, int shift) {
  if (size <= kInsertion) {
    InsertionSort(points, size);
    return;
  }
  Distribute(points, size, shift, [points](std::size_t offset, std::size_t part, int below) {
    SortByKey(points + offset, part, below);
  });
}

// The threads of one sort, started once: Run(job) calls job(k) for k = 0 .. Size() - 1,
// k = 0 on the calling thread, and returns when every call has returned.
//
// Starting a thread takes tens of microseconds, so the threads start one another, each its
// two children in a binary tree (thread k those numbered 2k + 1 and 2k + 2), and the
// first job begins on the threads already up; each thread joins its own children. A thread
// the system refuses to the caller is an exception from the constructor; one refused to
// a worker ends the program, as any exception on a thread does.
class Team {
 public:
  explicit Team(unsigned size) : size_(size), workers_(size) {
    try {
      StartChildren(0);
    } catch (...) {  // those started stop
      Stop();
      throw;
    }
  }
  Team(const Team&) = delete;
  Team& operator=(const Team&) = delete;
  ~Team() { Stop(); }

  unsigned Size() const { return size_; }

  template <typename Job>
  void Run(Job&& job) {
    using Plain = std::remove_reference_t<Job>;
    call_ = [](void* j, unsigned k) { (*static_cast<Plain*>(j))(k); };
    job_ = const_cast<void*>(static_cast<const void*>(&job));
    pending_.store(size_ - 1, std::memory_order_relaxed);
    generation_.fetch_add(1, std::memory_order_release);
    generation_.notify_all();
    job(0U);
    for (unsigned left; (left = pending_.load(std::memory_order_acquire)) != 0;)
      pending_.wait(left, std::memory_order_acquire);
  }

 private:
  void StartChildren(unsigned k) {
    for (unsigned child = 2 * k + 1; child <= 2 * k + 2 && child < size_; ++child)
      workers_[child] = std::thread([this, child] { Serve(child); });
  }

  void JoinChildren(unsigned k) {
    for (unsigned child = 2 * k + 1; child <= 2 * k + 2 && child < size_; ++child)
      if (workers_[child].joinable()) workers_[child].join();
  }

  void Stop() {
    stop_.store(true);
    generation_.fetch_add(1, std::memory_order_release);
    generation_.notify_all();
    JoinChildren(0);
  }

  void Serve(unsigned k) {
    StartChildren(k);
    // A job may have been handed out before this thread was up (generation 1 then);
    // none can have been finished without it.
    unsigned seen = 0;
    for (;;) {
      generation_.wait(seen, std::memory_order_acquire);
      seen = generation_.load(std::memory_order_acquire);
      if (stop_.load()) break;
      call_(job_, k);
      if (pending_.fetch_sub(1, std::memory_order_acq_rel) == 1) pending_.notify_one();
    }
    JoinChildren(k);
  }

  unsigned size_;
  void (*call_)(void*, unsigned) = nullptr;
  void* job_ = nullptr;
  std::atomic<unsigned> generation_{0}, pending_{0};
  std::atomic<bool> stop_{false};
  std::vector<std::thread> workers_;  // workers_[k] started, and joined, by thread (k - 1) / 2
};

// [begin, end) of the k-th of `parts` slices of [0, size); size < 2^32, k <= parts < 2^32.
std::size_t SliceStart(std::size_t size, std::size_t k, std::size_t parts) {
  return static_cast<std::size_t>(std::uint64_t{size} * k / parts);
}

// Consecutive chunks of [0, size) for whichever thread asks next: a thread the system
// holds back does less, and the others more.
class Chunks {
 public:
  Chunks(std::size_t size, std::size_t chunk) : size_(size), chunk_(chunk) {}
  bool Next(std::size_t& from, std::size_t& to) {
    from = next_.fetch_add(chunk_, std::memory_order_relaxed);
    if (from >= size_) return false;
    to = std::min(from + chunk_, size_);
    return true;
  }

 private:
  std::size_t size_, chunk_;
  std::atomic<std::size_t> next_{0};
};
constexpr std::size_t kChunk = std::size_t{1} << 14;

// The lowest and highest sort key of points[from, to), from < to.
std::pair<Key, Key> KeyRange(const TRealPoint* points, std::size_t from, std::size_t to) {
  Key low = SortKeyOf(points[from]), high = low;
  for (std::size_t i = from + 1; i < to; ++i) {
    const Key key = SortKeyOf(points[i]);
    low = key < low ? key : low;
    high = key > high ? key : high;
  }
  return {low, high};
}

// The bit above the highest in which two of the keys low <= .. <= high differ.
int ShiftOf(Key low, Key high) {
  return low == high ? 0 : TopBit(low ^ high) + 1;
}

// Sorts points[0, size) by sort key with no knowledge of the keys.
void SortWhole(TRealPoint* points, std::size_t size) {
  if (size <= kInsertion) {
    InsertionSort(points, size);
    return;
  }
  const auto [low, high] = KeyRange(points, 0, size);
  SortByKey(points, size, ShiftOf(low, high));
}

// The 64 bits of a key from bit `shift` down: keys that agree above `shift` keep their
// order in them, ties aside.
std::uint64_t WindowOf(Key key, int shift) {
  return static_cast<std::uint64_t>(shift >= 64 ? key >> (shift - 64) : key << (64 - shift));
}

// On every core a range is split in place into up to 2^11 buckets of consecutive keys.
// Each point's bucket is found once and kept in the last two bytes of X's padding, beside
// its position.
constexpr std::size_t kBucketOffset = 14;
constexpr int kMostBucketBits = 11;

unsigned BucketOf(const unsigned char* bytes) {
  std::uint16_t bucket;
  std::memcpy(&bucket, bytes + kBucketOffset, sizeof bucket);
  return bucket;
}

void SetBucket(TRealPoint& p, unsigned bucket) {
  const auto value = static_cast<std::uint16_t>(bucket);
  std::memcpy(reinterpret_cast<unsigned char*>(&p) + kBucketOffset, &value, sizeof value);
}

// Which bucket a window belongs to: the buckets are cut at splitters drawn from a sample
// of the range, found by a branch-free walk down a search tree of them (the tree in
// breadth-first order, its node i with children 2i and 2i + 1). When the sample says
// little (the largest bucket would hold more than half of the range), the top bits of the
// window pick the bucket instead, which makes progress on any keys.
class Classifier {
 public:
  // `sorted`: the sample, ascending.
  Classifier(const std::vector<std::uint64_t>& sorted, int bits) : bits_(bits) {
    const std::size_t buckets = std::size_t{1} << bits;
    std::vector<std::uint64_t> splitters;
    for (std::size_t b = 1; b < buckets; ++b)
      splitters.push_back(sorted[sorted.size() * b / buckets]);
    splitters.erase(std::unique(splitters.begin(), splitters.end()), splitters.end());
    tree_.resize(buckets);
    std::size_t next = 0;
    Fill(1, splitters, next);
  }

  unsigned operator()(std::uint64_t window) const {
    if (radix_) return static_cast<unsigned>(window >> (64 - bits_));
    std::size_t i = 1;
    for (int level = 0; level < bits_; ++level) i = 2 * i + (window > tree_[i] ? 1 : 0);
    return static_cast<unsigned>(i - tree_.size());
  }

  // Of kBatch windows at once: their walks interleave, so the loads of one level overlap.
  static constexpr std::size_t kBatch = 8;
  void Batch(const std::uint64_t* windows, unsigned* out) const {
    if (radix_) {
      for (std::size_t j = 0; j < kBatch; ++j) out[j] = (*this)(windows[j]);
      return;
    }
    std::size_t node[kBatch];
    for (std::size_t j = 0; j < kBatch; ++j) node[j] = 1;
    for (int level = 0; level < bits_; ++level)
      for (std::size_t j = 0; j < kBatch; ++j)
        node[j] = 2 * node[j] + (windows[j] > tree_[node[j]] ? 1 : 0);
    for (std::size_t j = 0; j < kBatch; ++j) out[j] = static_cast<unsigned>(node[j] - tree_.size());
  }

  void UseRadix() { radix_ = true; }

 private:
  // In-order through the tree takes the splitters in order; past the last one, it repeats
  // (its extra buckets stay empty).
  void Fill(std::size_t node, const std::vector<std::uint64_t>& splitters, std::size_t& next) {
    if (node >= tree_.size()) return;
    Fill(2 * node, splitters, next);
    tree_[node] = splitters.empty() ? 0 : splitters[std::min(next++, splitters.size() - 1)];
    Fill(2 * node + 1, splitters, next);
  }

  int bits_;
  bool radix_ = false;
  std::vector<std::uint64_t> tree_;
};

// About 2^9 points a bucket, at most 2^kMostBucketBits buckets.
int BucketBitsFor(std::size_t size) {
  return std::clamp(static_cast<int>(std::bit_width(size)) - 10, 1, kMostBucketBits);
}

// The layout of a range cut into buckets: bucket b holds the slots [Begin[b], Begin[b + 1]),
// and those from Head[b] on are still to be filled with its points.
struct BucketLayout {
  std::vector<std::size_t> Begin, Head;  // Begin has one more entry, the range's size
};

// The 64-bit windows of the keys of one range (WindowOf at the range's shift).
struct Windows {
  int Shift;
  std::uint64_t operator()(const TRealPoint& p) const { return WindowOf(SortKeyOf(p), Shift); }
};

// The windows of points[0, size), from the range of its keys, found on every core; with
// numberFirst, each point gets its index as its position first.
Windows WindowsOnTeam(Team& team, TRealPoint* points, std::size_t size, bool numberFirst) {
  std::vector<std::pair<Key, Key>> ranges(team.Size(), {~Key{0}, Key{0}});
  Chunks rangeChunks(size, kChunk);
  team.Run([&](unsigned k) {
    for (std::size_t from, to; rangeChunks.Next(from, to);) {
      if (numberFirst)
        for (std::size_t i = from; i < to; ++i) SetPosition(points[i], static_cast<Index>(i));
      const auto [l, h] = KeyRange(points, from, to);
      ranges[k] = {std::min(ranges[k].first, l), std::max(ranges[k].second, h)};
    }
  });
  Key low = ranges[0].first, high = ranges[0].second;
  for (const auto& [l, h] : ranges) {
    low = std::min(low, l);
    high = std::max(high, h);
  }
  return Windows{ShiftOf(low, high)};
}

// The buckets' splitters from a sample of four points a bucket, one drawn from each of as
// many equal parts of the range.
Classifier SampleSplitters(const TRealPoint* points, std::size_t size, Windows windowOf, int bits) {
  std::vector<std::uint64_t> sample(4 * (std::size_t{1} << bits));
  for (std::size_t s = 0; s < sample.size(); ++s) {
    const std::size_t from = SliceStart(size, s, sample.size());
    const std::size_t width = SliceStart(size, s + 1, sample.size()) - from;
    const std::uint64_t mixed = (s + 1) * 0x9E3779B97F4A7C15ULL;
    sample[s] = windowOf(points[from + (mixed >> 32) % width]);
  }
  std::sort(sample.begin(), sample.end());
  return Classifier(sample, bits);
}

// Each point's bucket, kept in its padding, and every thread's count of its points in each
// bucket (counts[k * buckets + b]); the layout the counts give.
BucketLayout CountBuckets(Team& team, TRealPoint* points, std::size_t size,
                          const Classifier& classify, Windows windowOf, std::size_t buckets,
                          Index* counts) {
  const unsigned threads = team.Size();
  Chunks countChunks(size, kChunk);
  team.Run([&](unsigned k) {
    // Each thread works from its own copies: the caller's frame is the first thread's,
    // whose writes would keep taking the cache lines of what is read here from the others.
    TRealPoint* const data = points;
    const Windows window = windowOf;
    const Classifier classifier = classify;
    Index* const mine = counts + k * buckets;
    std::fill_n(mine, buckets, 0);
    constexpr std::size_t kBatch = Classifier::kBatch;
    for (std::size_t i, to; countChunks.Next(i, to);) {
      for (; i + kBatch <= to; i += kBatch) {
        std::uint64_t windows[kBatch];
        unsigned found[kBatch];
        for (std::size_t j = 0; j < kBatch; ++j) windows[j] = window(data[i + j]);
        classifier.Batch(windows, found);
        for (std::size_t j = 0; j < kBatch; ++j) {
          SetBucket(data[i + j], found[j]);
          ++mine[found[j]];
        }
      }
      for (; i < to; ++i) {
        const unsigned b = classifier(window(data[i]));
        SetBucket(data[i], b);
        ++mine[b];
      }
    }
  });
  BucketLayout layout{std::vector<std::size_t>(buckets + 1), std::vector<std::size_t>(buckets)};
  std::size_t start = 0;
  for (std::size_t b = 0; b < buckets; ++b) {
    layout.Begin[b] = layout.Head[b] = start;
    for (unsigned k = 0; k < threads; ++k) start += counts[k * buckets + b];
  }
  layout.Begin[buckets] = size;
  return layout;
}

std::size_t LargestBucket(const BucketLayout& layout) {
  std::size_t largest = 0;
  for (std::size_t b = 0; b + 1 < layout.Begin.size(); ++b)
    largest = std::max(largest, layout.Begin[b + 1] - layout.Begin[b]);
  return largest;
}

// What the threads of a round read; each job takes its own copy first, as in CountBuckets.
struct Stripes {
  TRealPoint* Points;
  const std::size_t* Begin;  // the layout's
  const std::size_t* Head;
  // Next[k * Buckets + b]: where thread k's placed points in bucket b end after the round;
  // End[k * Buckets + b]: where its stripe ends, less what it sent back.
  Index* Next;
  Index* End;
  std::size_t Buckets;
  unsigned Threads;

  // Where thread k's stripe of bucket b starts.
  std::size_t Start(std::size_t b, std::size_t k) const {
    return Head[b] + SliceStart(Begin[b + 1] - Head[b], k, Threads);
  }
};

// Moves the points to their buckets in rounds on every core, until few are left unplaced:
// in a round each bucket's unfilled part is cut into one stripe per thread, every thread
// fills its own stripes only (FillBucket's stripes), then each bucket gathers its placed
// points at its front and its head moves past them. `scratch`: 2 * threads * buckets.
void PlaceInRounds(Team& team, TRealPoint* points, std::size_t size, BucketLayout& layout,
                   Index* scratch) {
  const unsigned threads = team.Size();
  const std::size_t buckets = layout.Head.size();
  const Stripes stripes{points,
                        layout.Begin.data(),
                        layout.Head.data(),
                        scratch + threads * buckets,
                        scratch,
                        buckets,
                        threads};
  std::size_t left = size;
  for (int round = 0; round < 4 && left > size / 64; ++round) {
    team.Run([&](unsigned k) {
      const Stripes s = stripes;
      Index* const next = s.Next + k * s.Buckets;
      Index* const end = s.End + k * s.Buckets;
      for (std::size_t b = 0; b < s.Buckets; ++b) {
        next[b] = static_cast<Index>(s.Start(b, k));
        end[b] = static_cast<Index>(s.Start(b, k + 1));
      }
      for (unsigned b = 0; b < s.Buckets; ++b) FillBucket<true>(s.Points, b, next, end, BucketOf);
    });
    // Each bucket's placed points to its front: the unplaced ones below the placed ones'
    // count swap with the placed ones above it.
    std::atomic<std::size_t> nextBucket{0};
    std::vector<std::size_t> placed(buckets);
    team.Run([&](unsigned) {
      const Stripes s = stripes;
      std::size_t* const placedOf = placed.data();
      const unsigned n = s.Threads;
      for (std::size_t b; (b = nextBucket.fetch_add(1, std::memory_order_relaxed)) < s.Buckets;) {
        std::size_t total = 0;
        for (unsigned k = 0; k < n; ++k) total += s.Next[k * s.Buckets + b] - s.Start(b, k);
        placedOf[b] = total;
        unsigned low = 0, high = n - 1;
        std::size_t bad = s.Next[b], good = s.Next[high * s.Buckets + b];
        for (;;) {
          while (low < n && bad >= s.Start(b, low + 1))
            if (++low < n) bad = s.Next[low * s.Buckets + b];
          while (high < n && good <= s.Start(b, high))
            if (--high < n) good = s.Next[high * s.Buckets + b];
          if (low >= n || high >= n || bad >= good) break;
          const RawPoint v = Load(s.Points[bad]);
          Store(s.Points[bad++], Load(s.Points[--good]));
          Store(s.Points[good], v);
        }
      }
    });
    left = 0;
    for (std::size_t b = 0; b < buckets; ++b) {
      layout.Head[b] += placed[b];
      left += layout.Begin[b + 1] - layout.Head[b];
    }
  }
}

// The points still unplaced, on one thread: the unfilled parts of the buckets hold exactly
// them.
void PlaceTheRest(TRealPoint* points, BucketLayout& layout) {
  for (unsigned b = 0; b < layout.Head.size(); ++b)
    FillBucket<false>(points, b, layout.Head.data(), layout.Begin.data() + 1, BucketOf);
}

void SortOnTeam(Team& team, TRealPoint* points, std::size_t size, Index* scratch, bool numberFirst);

// Sorts each bucket: those larger than a share of the range again on every core, one after
// another, the others each whole by the thread that takes it next.
void SortBuckets(Team& team, TRealPoint* points, std::size_t size, const BucketLayout& layout,
                 Index* scratch) {
  const std::vector<std::size_t>& begin = layout.Begin;
  const std::size_t buckets = layout.Head.size();
  const std::size_t share = std::max<std::size_t>(size / team.Size(), std::size_t{1} << 14);
  for (std::size_t b = 0; b < buckets; ++b)
    if (begin[b + 1] - begin[b] > share)
      SortOnTeam(team, points + begin[b], begin[b + 1] - begin[b], scratch, false);
  std::atomic<std::size_t> nextBucket{0};
  team.Run([&](unsigned) {
    for (std::size_t b; (b = nextBucket.fetch_add(1, std::memory_order_relaxed)) < buckets;)
      if (begin[b + 1] - begin[b] <= share) SortWhole(points + begin[b], begin[b + 1] - begin[b]);
  });
}

// Sorts points[0, size) by sort key on every core of the team: the range is cut into
// buckets of consecutive keys (Classifier), the points are moved to their buckets, and each
// bucket is sorted.
//
// `scratch`: 2 * threads * 2^BucketBitsFor(size) counts. With numberFirst, each point
// gets its index as its position first.
void SortOnTeam(Team& team, TRealPoint* points, std::size_t size, Index* scratch,
                bool numberFirst) {
  if (size < (std::size_t{1} << 14)) {
    if (numberFirst)
      for (std::size_t i = 0; i < size; ++i) SetPosition(points[i], static_cast<Index>(i));
    SortWhole(points, size);
    return;
  }
  const Windows windowOf = WindowsOnTeam(team, points, size, numberFirst);
  const int bits = BucketBitsFor(size);
  const std::size_t buckets = std::size_t{1} << bits;
  Classifier classify = SampleSplitters(points, size, windowOf, bits);
  BucketLayout layout = CountBuckets(team, points, size, classify, windowOf, buckets, scratch);
  if (LargestBucket(layout) > size / 2) {  // the sample says little: the top bits decide
    classify.UseRadix();
    layout = CountBuckets(team, points, size, classify, windowOf, buckets, scratch);
  }
  PlaceInRounds(team, points, size, layout, scratch);
  PlaceTheRest(points, layout);
  SortBuckets(team, points, size, layout, scratch);
}

// Up to this size a group of equal X builds its order by insertions into an array (each
// run of the group one insertion, at most kDirectGroup^2 / 2 moves of 4 bytes in all);
// larger groups place their points with a Fenwick tree in O(m log m).
constexpr std::size_t kDirectGroup = 256;

// Within a group, t is a point's rank among the group's positions (its place now).
struct GroupScratch {
  Fenwick FreeSlots{0};
  std::vector<Index> CountBelow, InsertAt, Slots, Run;
};

// Puts the group points[first, last) of equal X, in the order of their positions, into
// the procedure's order; the positions of the `placed` points with a smaller X are in
// `smaller`, which gets the group's positions.
void PlaceGroup(TRealPoint* group, std::size_t m, Index placed, PositionSet& smaller,
                GroupScratch& s) {
  std::vector<Index>& countBelow = s.CountBelow;
  countBelow.resize(m);
  for (std::size_t t = 0; t < m; ++t)  // with no smaller X (as when all are equal), all 0
    countBelow[t] = placed == 0 ? 0 : smaller.CountBelow(PositionOf(BytesOf(group[t])));

  // Walk the G-runs: a run ends where L points stand between two group points. A small
  // group builds S itself, each run one insertion into a short array; a large one
  // records where each point goes in and places them afterwards.
  const bool direct = m <= kDirectGroup;
  if (direct) {
    s.Slots.clear();
  } else {
    s.InsertAt.resize(m);
  }
  std::uint64_t size = 0, head = 0;
  for (std::size_t t = 0; t < m;) {
    const std::size_t runStart = t;
    while (t + 1 < m && countBelow[t + 1] == countBelow[t]) ++t;
    ++t;
    const std::uint64_t gap = (t < m ? countBelow[t] : placed) - countBelow[t - 1];
    if (direct) {
      s.Run.clear();
      for (std::size_t u = runStart; u < t; ++u) s.Run.push_back(static_cast<Index>(u));
      s.Slots.insert(s.Slots.begin() + static_cast<std::ptrdiff_t>(head), s.Run.begin(),
                     s.Run.end());
    } else {
      for (std::size_t u = runStart; u < t; ++u)
        s.InsertAt[u] = static_cast<Index>(head + u - runStart);
    }
    size += t - runStart;
    head = (head + (t - runStart) + gap % size) % size;
  }

  // Every run appended at the end of S (as when there is one run): S is in rank order.
  bool appended = true;
  for (std::size_t t = 0; !direct && appended && t < m; ++t) appended = s.InsertAt[t] == t;
  if (!direct && appended) {
    s.Slots.resize(m);
    for (std::size_t t = 0; t < m; ++t) s.Slots[t] = static_cast<Index>(t);
  } else if (!direct) {
    s.FreeSlots.Resize(m);
    s.FreeSlots.FillAll();
    s.Slots.resize(m);
    for (std::size_t t = m; t-- > 0;) {
      const std::size_t slot = s.FreeSlots.FindKth(s.InsertAt[t] + 1);
      s.FreeSlots.Add(slot, -1);
      s.Slots[slot] = static_cast<Index>(t);
    }
  }
  for (std::size_t t = 0; t < m; ++t) smaller.Insert(PositionOf(BytesOf(group[t])));

  // The group's point i is the one of rank slots[(head + i) % m]; moved along the
  // cycles of that permutation, a placed entry set to its own index.
  for (std::size_t i = 0; i < m; ++i) countBelow[i] = s.Slots[(head + i) % m];
  for (std::size_t i = 0; i < m; ++i) {
    if (countBelow[i] == i) continue;
    const RawPoint start = Load(group[i]);
    std::size_t j = i;
    for (;;) {
      const std::size_t from = countBelow[j];
      countBelow[j] = static_cast<Index>(j);
      if (from == i) {
        Store(group[j], start);
        break;
      }
      Store(group[j], Load(group[from]));
      j = from;
    }
  }
}

// Places every group of points[begin, end) (whole groups), `smaller` holding the positions
// of the points before `begin`; clears the positions carried.
void PlaceGroups(TRealPoint* points, std::size_t begin, std::size_t end, PositionSet smaller) {
  constexpr std::size_t kAhead = 16;
  GroupScratch scratch;
  Key next = begin < end ? SortKeyOf(points[begin]) >> kPositionBits : 0;
  for (std::size_t first = begin; first < end;) {
    const Key x = next;
    std::size_t last = first + 1;
    while (last < end && (next = SortKeyOf(points[last]) >> kPositionBits) == x) ++last;
    // The positions are scattered over the whole set: its words for the points a little
    // ahead are fetched while these are placed.
    for (std::size_t t = std::max(last, first + kAhead); t < std::min(last + kAhead, end); ++t)
      smaller.Prefetch(PositionOf(BytesOf(points[t])));
    if (last - first > 1)
      PlaceGroup(points + first, last - first, static_cast<Index>(first), smaller, scratch);
    else
      smaller.Insert(PositionOf(BytesOf(points[first])));
    for (std::size_t t = first; t < last; ++t) ClearPadding(points[t]);
    first = last;
  }
}

// From this many points, a sort whose caller leaves the threads open runs on every core.
constexpr std::size_t kEveryCoreFrom = std::size_t{1} << 17;

// Every X must be ordered (no NaN). Besides the points, a bit per point (on every core one
// per point and core), and 16 bytes per point of the largest group of equal X.
//
// On every core the sorted list is cut into slabs at group boundaries. A slab's groups
// need the positions of all points with smaller X: those of the earlier slabs, fixed
// before any slab starts (each slab's bits, then for each slab the union of the earlier
// ones'), and those of its own earlier groups, which it collects itself.
void SortOrdered(TRealPointArray& points, unsigned threads) {
  const std::size_t n = points.size();
  TRealPoint* const data = points.data();
  if (threads == 0) threads = n < kEveryCoreFrom ? 1 : UsableCores();
  if (threads < 2) {
    for (std::size_t i = 0; i < n; ++i) SetPosition(data[i], static_cast<Index>(i));
    SortWhole(data, n);
    PlaceGroups(data, 0, n, PositionSet(n));
    return;
  }
  Team team(threads);
  {
    std::vector<Index> counts(2 * threads * (std::size_t{1} << BucketBitsFor(n)));
    SortOnTeam(team, data, n, counts.data(), true);
  }

  auto xAt = [&](std::size_t i) { return SortKeyOf(data[i]) >> kPositionBits; };
  std::vector<std::size_t> starts{0};
  for (unsigned k = 1; k < threads; ++k) {
    // The end of the group that holds the slice's start, by doubling steps and halving.
    std::size_t at = std::max(SliceStart(n, k, threads), starts.back());
    if (at > 0 && at < n && xAt(at) == xAt(at - 1)) {
      const Key x = xAt(at - 1);
      std::size_t low = at, step = 1;  // xAt(low) == x
      while (low + step < n && xAt(low + step) == x) {
        low += step;
        step *= 2;
      }
      std::size_t high = std::min(low + step, n);  // xAt(high) != x, or the end
      while (high - low > 1) {
        const std::size_t mid = low + (high - low) / 2;
        (xAt(mid) == x ? low : high) = mid;
      }
      at = high;
    }
    if (at == n) break;  // the last group reaches the end
    if (at > starts.back()) starts.push_back(at);
  }
  starts.push_back(n);
  const std::size_t slabs = starts.size() - 1;
  // Slab k's row: its positions, then those of the slabs before it. (Each allocated on its
  // thread, where memory the threads have freed before is found again.)
  const std::size_t words = (n + 63) / 64;
  std::vector<std::vector<std::uint64_t>> rows(slabs);
  auto rowOf = [&](std::size_t k) { return rows[k].data(); };
  team.Run([&](unsigned k) {
    if (k >= slabs) return;
    rows[k].assign(words, 0);
    std::uint64_t* const row = rowOf(k);
    for (std::size_t i = starts[k]; i < starts[k + 1]; ++i) {
      const Index pos = PositionOf(BytesOf(data[i]));
      row[pos / 64] |= std::uint64_t{1} << (pos % 64);
    }
  });
  team.Run([&](unsigned k) {  // the rows become unions of the earlier slabs, by words
    for (std::size_t w = SliceStart(words, k, threads); w < SliceStart(words, k + 1, threads);
         ++w) {
      std::uint64_t before = 0;
      for (std::size_t j = 0; j < slabs; ++j) before |= std::exchange(rowOf(j)[w], before);
    }
  });
  team.Run([&](unsigned k) {
    if (k < slabs) PlaceGroups(data, starts[k], starts[k + 1], PositionSet(n, rowOf(k)));
  });
}

bool IsUnordered(long double x) {
  return !(x == x);
}

}  // namespace

void SortPointsByX(TRealPointArray& points, unsigned threads) {
  if (points.size() > std::numeric_limits<Index>::max())
    throw std::length_error("SortPointsByX: more than 2^32 - 1 points");

  // An unordered value never moves in the exchange procedure and never makes anything
  // else move, so the ordered values are sorted among themselves in the slots they hold.
  if (std::none_of(points.begin(), points.end(),
                   [](const TRealPoint& p) { return IsUnordered(p.X); })) {
    SortOrdered(points, threads);
    return;
  }
  std::vector<std::size_t> slots;
  TRealPointArray ordered;
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (IsUnordered(points[i].X)) continue;
    slots.push_back(i);
    ordered.push_back(points[i]);
  }
  SortOrdered(ordered, threads);
  for (std::size_t i = 0; i < slots.size(); ++i) points[slots[i]] = ordered[i];
}

}  // namespace fit
