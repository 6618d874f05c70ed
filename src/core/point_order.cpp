#include "core/point_order.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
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

 private:
  std::vector<Index> tree_;
};

// A set of positions 0..n-1 that only grows: one bit per position and a Fenwick tree of
// the 64-bit words' counts, which stays small enough to live in the first-level cache.
class PositionSet {
 public:
  explicit PositionSet(std::size_t n) : bits_((n + 63) / 64, 0), words_((n + 63) / 64) {}

  void Insert(std::size_t pos) {
    bits_[pos / 64] |= std::uint64_t{1} << (pos % 64);
    words_.Add(pos / 64, 1);
  }

  Index CountBelow(std::size_t pos) const {
    const std::uint64_t below = (std::uint64_t{1} << (pos % 64)) - 1;
    return words_.CountBelow(pos / 64) + static_cast<Index>(std::popcount(bits_[pos / 64] & below));
  }

 private:
  std::vector<std::uint64_t> bits_;
  Fenwick words_;
};

// X as an 80-bit unsigned number that orders as `<` orders the reals: equal keys for equal
// values (both zeros give the key of +0), for every value that is ordered with itself.
struct Keyed {
  std::uint64_t Low;
  Index Position;
  std::uint16_t High;
};

// x by reference: its bits are read from the point list itself, never from a copy the x87
// unit has just stored. For a value ordered with itself, x == 0 exactly when both the
// exponent field and the significand are zero.
Keyed KeyOf(const long double& x, Index position) {
  ExtendedBits bits = ExtendedBits::Of(x);
  if (bits.ExponentField == 0 && bits.Significand == 0) return {0, position, 0x8000};
  // A pseudo-denormal (exponent field 0 with the integer bit set) has the value of the
  // same significand with exponent field 1.
  if (bits.ExponentField == 0 && (bits.Significand & ExtendedBits::kIntegerBit) != 0)
    bits.ExponentField = 1;
  if (!bits.Sign)
    return {bits.Significand, position, static_cast<std::uint16_t>(0x8000 | bits.ExponentField)};
  return {~bits.Significand, position, static_cast<std::uint16_t>(0x7FFF - bits.ExponentField)};
}

bool SameX(const Keyed& a, const Keyed& b) {
  return a.High == b.High && a.Low == b.Low;
}

// The keys in an array left uninitialized until written (a vector would clear it first).
using KeyedArray = std::unique_ptr<Keyed[]>;

// Sorts keyed[0, n) by key, equal keys by position. keyed starts in position order, so a
// stable least-significant-digit radix sort over the 80 key bits, a byte at a time, keeps that
// order within equal keys; a digit that is the same in every key needs no pass.
void SortByKey(KeyedArray& keyed, std::size_t n) {
  constexpr int kDigitBits = 8;
  constexpr int kDigits = (80 + kDigitBits - 1) / kDigitBits;
  constexpr unsigned kRadix = 1U << kDigitBits;
  auto digitOf = [](const Keyed& k, int d) -> unsigned {
    const unsigned __int128 key = (static_cast<unsigned __int128>(k.High) << 64) | k.Low;
    return static_cast<unsigned>(key >> (kDigitBits * d)) & (kRadix - 1);
  };
  // Counts fit in 32 bits: there are fewer than 2^32 points.
  std::vector<std::array<Index, kRadix>> counts(kDigits);
  for (auto& c : counts) c.fill(0);
  for (std::size_t i = 0; i < n; ++i)
    for (int d = 0; d < kDigits; ++d) ++counts[d][digitOf(keyed[i], d)];

  KeyedArray buffer;
  for (int d = 0; d < kDigits; ++d) {
    std::array<Index, kRadix>& c = counts[d];
    if (std::find(c.begin(), c.end(), static_cast<Index>(n)) != c.end()) continue;
    if (!buffer) buffer.reset(new Keyed[n]);
    Index start = 0;
    for (Index& count : c) start += std::exchange(count, start);
    for (std::size_t i = 0; i < n; ++i) buffer[c[digitOf(keyed[i], d)]++] = keyed[i];
    keyed.swap(buffer);
  }
}

// Up to this size a group of equal X builds its order by insertions into an array (each
// run of the group one insertion, at most kDirectGroup^2 / 2 moves of 4 bytes in all);
// larger groups place their points with a Fenwick tree in O(m log m).
constexpr std::size_t kDirectGroup = 256;

// Where each point goes: result[i] is the original index of the point that ends at i.
// Every X must be ordered (no NaN).
std::vector<Index> ExchangeOrder(const TRealPointArray& points) {
  const std::size_t n = points.size();
  KeyedArray keyed(new Keyed[n]);
  for (std::size_t i = 0; i < n; ++i) keyed[i] = KeyOf(points[i].X, static_cast<Index>(i));
  SortByKey(keyed, n);

  std::vector<Index> result(n);
  PositionSet smaller(n);  // positions of the points already placed, all with smaller X
  Index placed = 0;
  Fenwick freeSlots(0);
  std::vector<Index> countBelow, insertAt, slots, run;

  for (std::size_t first = 0; first < n;) {
    std::size_t last = first + 1;
    while (last < n && SameX(keyed[first], keyed[last])) ++last;
    const std::size_t m = last - first;

    if (m == 1) {
      result[first] = keyed[first].Position;
    } else {
      countBelow.resize(m);
      for (std::size_t t = 0; t < m; ++t)
        countBelow[t] = smaller.CountBelow(keyed[first + t].Position);

      // Walk the G-runs: a run ends where L points stand between two group points. A small
      // group builds S itself, each run one insertion into a short array; a large one
      // records where each point goes in and places them afterwards.
      const bool direct = m <= kDirectGroup;
      if (direct) {
        slots.clear();
      } else {
        insertAt.resize(m);
      }
      std::uint64_t size = 0, head = 0;
      for (std::size_t t = 0; t < m;) {
        const std::size_t runStart = t;
        while (t + 1 < m && countBelow[t + 1] == countBelow[t]) ++t;
        ++t;
        const std::uint64_t gap = (t < m ? countBelow[t] : placed) - countBelow[t - 1];
        if (direct) {
          run.clear();
          for (std::size_t u = runStart; u < t; ++u) run.push_back(keyed[first + u].Position);
          slots.insert(slots.begin() + static_cast<std::ptrdiff_t>(head), run.begin(), run.end());
        } else {
          for (std::size_t u = runStart; u < t; ++u)
            insertAt[u] = static_cast<Index>(head + u - runStart);
        }
        size += t - runStart;
        head = (head + (t - runStart) + gap % size) % size;
      }

      if (!direct) {
        freeSlots.Resize(m);
        freeSlots.FillAll();
        slots.resize(m);
        for (std::size_t t = m; t-- > 0;) {
          const std::size_t slot = freeSlots.FindKth(insertAt[t] + 1);
          freeSlots.Add(slot, -1);
          slots[slot] = keyed[first + t].Position;
        }
      }
      for (std::size_t i = 0; i < m; ++i) result[first + i] = slots[(head + i) % m];
    }

    for (std::size_t t = first; t < last; ++t) smaller.Insert(keyed[t].Position);
    placed += static_cast<Index>(m);
    first = last;
  }
  return result;
}

bool IsUnordered(long double x) {
  return !(x == x);
}

void SortOrdered(TRealPointArray& points) {
  const std::vector<Index> order = ExchangeOrder(points);
  TRealPointArray sorted;
  sorted.reserve(points.size());
  for (const Index from : order) sorted.push_back(points[from]);
  points = std::move(sorted);
}

}  // namespace

void SortPointsByX(TRealPointArray& points) {
  if (points.size() > std::numeric_limits<Index>::max())
    throw std::length_error("SortPointsByX: more than 2^32 - 1 points");

  // An unordered value never moves in the exchange procedure and never makes anything
  // else move, so the ordered values are sorted among themselves in the slots they hold.
  if (std::none_of(points.begin(), points.end(),
                   [](const TRealPoint& p) { return IsUnordered(p.X); })) {
    SortOrdered(points);
    return;
  }
  std::vector<std::size_t> slots;
  TRealPointArray ordered;
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (IsUnordered(points[i].X)) continue;
    slots.push_back(i);
    ordered.push_back(points[i]);
  }
  SortOrdered(ordered);
  for (std::size_t i = 0; i < slots.size(); ++i) points[slots[i]] = ordered[i];
}

void SortPointsByExchange(TRealPointArray& points) {
  const std::size_t n = points.size();
  for (std::size_t a = 0; a + 1 < n; ++a)
    for (std::size_t b = a + 1; b < n; ++b)
      if (points[b].X < points[a].X) std::swap(points[a], points[b]);
}

}  // namespace fit
