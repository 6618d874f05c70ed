#include "core/point_order.h"

#include <algorithm>
#include <array>
#include <bit>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "base/extended.h"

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

// Counts over 0..n-1 with prefix sums and "k-th set position" in O(log n).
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

  // How many positions below `pos` are set.
  Index CountBelow(std::size_t pos) const {
    Index sum = 0;
    for (std::size_t i = pos; i > 0; i -= i & (~i + 1)) sum += tree_[i];
    return sum;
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

  // Position i holding counts(i) for every i, in O(n).
  template <typename Count>
  void Fill(Count counts) {
    const std::size_t n = tree_.size() - 1;
    for (std::size_t i = 1; i <= n; ++i) tree_[i] = counts(i - 1);
    for (std::size_t i = 1; i <= n; ++i) {
      const std::size_t parent = i + (i & (~i + 1));
      if (parent <= n) tree_[parent] += tree_[i];
    }
  }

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

// A set of positions 0..n-1 that only grows: one bit per position and a Fenwick tree of
// the counts of blocks of 512 positions, which stays small enough to live in the
// second-level cache; within a block the words before the position are counted.
class PositionSet {
 public:
  explicit PositionSet(std::size_t n)
      : bits_((n + 63) / 64, 0), blocks_((n + kBlock - 1) / kBlock) {}

  // Starting with the positions whose bits are set in `bits`, (n + 63) / 64 words.
  PositionSet(std::size_t n, std::vector<std::uint64_t> bits)
      : bits_(std::move(bits)), blocks_((n + kBlock - 1) / kBlock) {
    blocks_.Fill([&](std::size_t block) {
      Index count = 0;
      for (std::size_t w = block * kWordsPerBlock;
           w < std::min(bits_.size(), (block + 1) * kWordsPerBlock); ++w)
        count += static_cast<Index>(PopCount(bits_[w]));
      return count;
    });
  }

  void Insert(std::size_t pos) {
    bits_[pos / 64] |= std::uint64_t{1} << (pos % 64);
    blocks_.Add(pos / kBlock, 1);
  }

  Index CountBelow(std::size_t pos) const {
    const std::uint64_t below = (std::uint64_t{1} << (pos % 64)) - 1;
    Index count = blocks_.CountBelow(pos / kBlock);
    for (std::size_t w = pos / kBlock * kWordsPerBlock; w < pos / 64; ++w)
      count += static_cast<Index>(PopCount(bits_[w]));
    return count + static_cast<Index>(PopCount(bits_[pos / 64] & below));
  }

 private:
  static constexpr std::size_t kBlock = 512;
  static constexpr std::size_t kWordsPerBlock = kBlock / 64;

  std::vector<std::uint64_t> bits_;
  Fenwick blocks_;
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

// job(k, begin, end) on `threads` threads for the k-th of as many slices of [0, size).
template <typename Job>
void OnSlices(unsigned threads, std::size_t size, Job job) {
  std::vector<std::thread> pool;
  for (unsigned k = 1; k < threads; ++k)
    pool.emplace_back(job, k, size * k / threads, size * (k + 1) / threads);
  job(0U, std::size_t{0}, size / threads);
  for (std::thread& t : pool) t.join();
}

// Splits points[0, size), whose (all different) sort keys agree in every bit from `shift`
// up, by the digit just below: about one bucket per point, at most 2^11 (the write
// positions of all buckets then stay in the second-level cache), distributed in place by
// following the cycles of the moves. A digit that is the same in every key costs one
// counting pass and no moves (counted on `threads` threads). Calls bucket(offset, size,
// shift) for every bucket of more than one point, in order.
template <typename Bucket>
void Distribute(TRealPoint* points, std::size_t size, int shift, Bucket bucket,
                unsigned threads = 1) {
  const int bits = std::clamp(static_cast<int>(std::bit_width(size)) - 1, 4, kMostDigitBits);
  const std::size_t buckets = std::size_t{1} << bits;
  std::array<std::size_t, std::size_t{1} << kMostDigitBits> next, begin;
  unsigned mask = 0;
  auto digitOf = [&](const unsigned char* bytes) {
    return static_cast<unsigned>(SortKeyOf(bytes) >> shift) & mask;
  };
  for (;;) {  // the keys differ, so some digit splits them
    shift = std::max(shift - bits, 0);
    mask = static_cast<unsigned>(buckets - 1);
    std::fill_n(next.begin(), buckets, 0);
    if (threads < 2) {
      for (std::size_t i = 0; i < size; ++i) ++next[digitOf(BytesOf(points[i]))];
    } else {
      std::vector<std::size_t> counts(threads * buckets, 0);
      OnSlices(threads, size, [&](unsigned k, std::size_t from, std::size_t to) {
        std::size_t* mine = counts.data() + k * buckets;
        for (std::size_t i = from; i < to; ++i) ++mine[digitOf(BytesOf(points[i]))];
      });
      for (unsigned k = 0; k < threads; ++k)
        for (std::size_t b = 0; b < buckets; ++b) next[b] += counts[k * buckets + b];
    }
    if (std::find(next.begin(), next.begin() + buckets, size) == next.begin() + buckets) break;
  }
  std::size_t start = 0;
  for (std::size_t b = 0; b < buckets; ++b) start += std::exchange(next[b], start);
  std::copy_n(next.begin(), buckets, begin.begin());
  auto endOf = [&](unsigned b) { return b < mask ? begin[b + 1] : size; };
  for (unsigned b = 0; b <= mask; ++b) {
    const std::size_t end = endOf(b);
    while (next[b] < end) {
      RawPoint v = Load(points[next[b]]);
      for (unsigned d = digitOf(v.Bytes); d != b; d = digitOf(v.Bytes)) {
        const RawPoint w = Load(points[next[d]]);
        Store(points[next[d]++], v);
        v = w;
      }
      Store(points[next[b]++], v);
    }
  }
  for (unsigned b = 0; b <= mask; ++b)
    if (endOf(b) - begin[b] > 1) bucket(begin[b], endOf(b) - begin[b], shift);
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

// All of them, starting below the highest bit in which two keys differ: the bits that are
// the same in every key (the sign and exponent of data of one sign and scale) cost nothing.
// A large list is sorted on every core: the buckets of a range are disjoint, so each is
// one piece of work; a piece larger than a small share of the list is split again (its
// buckets new pieces), a smaller one sorted whole by the thread that takes it.
void SortByKey(TRealPoint* points, std::size_t size, const PointOrderOptions& options) {
  if (size <= kInsertion) {
    InsertionSort(points, size);
    return;
  }
  const unsigned threads = std::thread::hardware_concurrency();
  const bool parallel = size >= options.EveryCoreFrom && threads >= 2;
  std::vector<Key> lows(parallel ? threads : 1), highs(lows.size());
  OnSlices(static_cast<unsigned>(lows.size()), size,
           [&](unsigned k, std::size_t from, std::size_t to) {
             Key low = SortKeyOf(points[from]), high = low;
             for (std::size_t i = from + 1; i < to; ++i) {
               const Key key = SortKeyOf(points[i]);
               low = key < low ? key : low;
               high = key > high ? key : high;
             }
             lows[k] = low;
             highs[k] = high;
           });
  const int shift = TopBit(*std::min_element(lows.begin(), lows.end()) ^
                           *std::max_element(highs.begin(), highs.end())) +
                    1;
  if (!parallel) {
    SortByKey(points, size, shift);
    return;
  }
  struct Range {
    TRealPoint* First;
    std::size_t Size;
    int Shift;
  };
  const std::size_t share = std::max<std::size_t>(size / (8 * threads), kInsertion);
  std::mutex lock;
  std::condition_variable changed;
  std::vector<Range> pieces{{points, size, shift}};
  unsigned busy = 0;  // threads on a piece, which may add more
  auto work = [&] {
    std::vector<Range> found;
    std::unique_lock hold(lock);
    for (;;) {
      changed.wait(hold, [&] { return !pieces.empty() || busy == 0; });
      if (pieces.empty()) return;  // and nobody can add any
      const Range r = pieces.back();
      pieces.pop_back();
      ++busy;
      hold.unlock();
      found.clear();
      if (r.Size > share) {
        // The first piece, the whole list, is counted on every core: nobody else has work.
        Distribute(
            r.First, r.Size, r.Shift,
            [&](std::size_t offset, std::size_t part, int below) {
              found.push_back({r.First + offset, part, below});
            },
            r.Size == size ? threads : 1);
      } else {
        SortByKey(r.First, r.Size, r.Shift);
      }
      hold.lock();
      pieces.insert(pieces.end(), found.begin(), found.end());
      --busy;
      changed.notify_all();
    }
  };
  std::vector<std::thread> pool;
  for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();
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
  for (std::size_t t = 0; t < m; ++t) {
    const Index pos = PositionOf(BytesOf(group[t]));
    countBelow[t] = smaller.CountBelow(pos);
  }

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

  if (!direct) {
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
  GroupScratch scratch;
  for (std::size_t first = begin; first < end;) {
    const Key x = SortKeyOf(points[first]) >> kPositionBits;
    std::size_t last = first + 1;
    while (last < end && SortKeyOf(points[last]) >> kPositionBits == x) ++last;
    if (last - first > 1)
      PlaceGroup(points + first, last - first, static_cast<Index>(first), smaller, scratch);
    else
      smaller.Insert(PositionOf(BytesOf(points[first])));
    for (std::size_t t = first; t < last; ++t) SetPosition(points[t], 0);
    first = last;
  }
}

// Every X must be ordered (no NaN). Besides the points, a bit per point (on every core one
// per point and core), and 16 bytes per point of the largest group of equal X.
//
// On every core the sorted list is cut into slabs at group boundaries. A slab's groups
// need the positions of all points with smaller X: those of the earlier slabs, fixed
// before any slab starts (each slab's bits, then for each slab the union of the earlier
// ones'), and those of its own earlier groups, which it collects itself.
void SortOrdered(TRealPointArray& points, const PointOrderOptions& options) {
  const std::size_t n = points.size();
  for (std::size_t i = 0; i < n; ++i) SetPosition(points[i], static_cast<Index>(i));
  SortByKey(points.data(), n, options);

  const unsigned threads = std::thread::hardware_concurrency();
  if (n < options.EveryCoreFrom || threads < 2) {
    PlaceGroups(points.data(), 0, n, PositionSet(n));
    return;
  }
  TRealPoint* const data = points.data();
  auto xAt = [&](std::size_t i) { return SortKeyOf(data[i]) >> kPositionBits; };
  std::vector<std::size_t> starts{0};
  for (unsigned k = 1; k < threads; ++k) {
    std::size_t at = std::max(n / threads * k, starts.back());
    while (at < n && at > 0 && xAt(at) == xAt(at - 1)) ++at;
    if (at > starts.back() && at < n) starts.push_back(at);
  }
  starts.push_back(n);
  const std::size_t slabs = starts.size() - 1;
  const std::size_t words = (n + 63) / 64;
  // Slab k's row: its positions, then those of the slabs before it.
  std::vector<std::vector<std::uint64_t>> earlier(slabs);

  auto onEveryCore = [&](auto job) {  // job(k) for k = 0 .. slabs - 1
    std::vector<std::thread> pool;
    for (std::size_t k = 1; k < slabs; ++k) pool.emplace_back(job, k);
    job(0);
    for (std::thread& t : pool) t.join();
  };
  onEveryCore([&](std::size_t k) {
    std::vector<std::uint64_t>& row = earlier[k];
    row.assign(words, 0);
    for (std::size_t i = starts[k]; i < starts[k + 1]; ++i) {
      const Index pos = PositionOf(BytesOf(data[i]));
      row[pos / 64] |= std::uint64_t{1} << (pos % 64);
    }
  });
  onEveryCore([&](std::size_t k) {  // the rows become unions of the earlier slabs, by words
    for (std::size_t w = words * k / slabs; w < words * (k + 1) / slabs; ++w) {
      std::uint64_t before = 0;
      for (std::size_t j = 0; j < slabs; ++j) before |= std::exchange(earlier[j][w], before);
    }
  });
  onEveryCore([&](std::size_t k) {
    PlaceGroups(data, starts[k], starts[k + 1], PositionSet(n, std::move(earlier[k])));
  });
}

bool IsUnordered(long double x) {
  return !(x == x);
}

}  // namespace

void SortPointsByX(TRealPointArray& points, const PointOrderOptions& options) {
  if (points.size() > std::numeric_limits<Index>::max())
    throw std::length_error("SortPointsByX: more than 2^32 - 1 points");

  // An unordered value never moves in the exchange procedure and never makes anything
  // else move, so the ordered values are sorted among themselves in the slots they hold.
  if (std::none_of(points.begin(), points.end(),
                   [](const TRealPoint& p) { return IsUnordered(p.X); })) {
    SortOrdered(points, options);
    return;
  }
  std::vector<std::size_t> slots;
  TRealPointArray ordered;
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (IsUnordered(points[i].X)) continue;
    slots.push_back(i);
    ordered.push_back(points[i]);
  }
  SortOrdered(ordered, options);
  for (std::size_t i = 0; i < slots.size(); ++i) points[slots[i]] = ordered[i];
}

void SortPointsByExchange(TRealPointArray& points) {
  const std::size_t n = points.size();
  for (std::size_t a = 0; a + 1 < n; ++a)
    for (std::size_t b = a + 1; b < n; ++b)
      if (points[b].X < points[a].X) std::swap(points[a], points[b]);
}

}  // namespace fit
