#include "core/point_order.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <utility>
#include <vector>

// How the exchange procedure orders a group of equal X, without running it.
//
// The order of the group of value v depends only on the points with X <= v, in their
// original order. Write their pattern as L^d0 G^c1 L^d1 G^c2 ... G^ck L^dk, where G are the
// group's points and L the points with X < v. Start with an empty sequence R; for each
// j = 1..k append the c_j points of the j-th G-run in their original order, then rotate R
// left by d_j mod |R|. The final R is the group's order. (X = 2a, 2b, 2c, 1, 0 is G^3 L^2:
// R = 2a 2b 2c, rotated left by 2 gives 2c 2a 2b.)
//
// The d_j come from a Fenwick tree over the original positions, filled group by group in
// ascending X: when a group is reached it holds exactly the positions of its L points.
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
class TFenwick {
 public:
  explicit TFenwick(std::size_t n) : tree_(n + 1, 0) {}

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

  // The position of the k-th set position, k >= 1 and at most the number set.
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
    return pos;  // 0-based: the 1-based answer is pos + 1
  }

  void Resize(std::size_t n) { tree_.assign(n + 1, 0); }

 private:
  std::vector<Index> tree_;
};

struct TKeyed {
  long double X;
  Index Position;
};

// Where each point goes: result[i] is the original index of the point that ends at i.
// Every X must be ordered (no NaN).
std::vector<Index> ExchangeOrder(const TRealPointArray& points) {
  const std::size_t n = points.size();
  std::vector<TKeyed> keyed(n);
  for (std::size_t i = 0; i < n; ++i) keyed[i] = {points[i].X, static_cast<Index>(i)};
  std::sort(keyed.begin(), keyed.end(), [](const TKeyed& a, const TKeyed& b) {
    if (a.X < b.X) return true;
    if (b.X < a.X) return false;
    return a.Position < b.Position;
  });

  std::vector<Index> result(n);
  TFenwick smaller(n);  // positions of the points already placed, all with smaller X
  Index placed = 0;
  TFenwick freeSlots(0);
  std::vector<Index> countBelow, insertAt, slots;

  for (std::size_t first = 0; first < n;) {
    std::size_t last = first + 1;
    while (last < n && !(keyed[first].X < keyed[last].X)) ++last;
    const std::size_t m = last - first;

    if (m == 1) {
      result[first] = keyed[first].Position;
    } else {
      countBelow.resize(m);
      for (std::size_t t = 0; t < m; ++t)
        countBelow[t] = smaller.CountBelow(keyed[first + t].Position);

      // Walk the G-runs: a run ends where L points stand between two group points.
      insertAt.resize(m);
      std::uint64_t size = 0, head = 0;
      for (std::size_t t = 0; t < m;) {
        const std::size_t runStart = t;
        while (t + 1 < m && countBelow[t + 1] == countBelow[t]) ++t;
        ++t;
        const std::uint64_t gap = (t < m ? countBelow[t] : placed) - countBelow[t - 1];
        for (std::size_t u = runStart; u < t; ++u)
          insertAt[u] = static_cast<Index>(head + u - runStart);
        size += t - runStart;
        head = (head + (t - runStart) + gap % size) % size;
      }

      freeSlots.Resize(m);
      freeSlots.FillAll();
      slots.resize(m);
      for (std::size_t t = m; t-- > 0;) {
        const std::size_t slot = freeSlots.FindKth(insertAt[t] + 1);
        freeSlots.Add(slot, -1);
        slots[slot] = keyed[first + t].Position;
      }
      for (std::size_t i = 0; i < m; ++i) result[first + i] = slots[(head + i) % m];
    }

    for (std::size_t t = first; t < last; ++t) smaller.Add(keyed[t].Position, 1);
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
  TRealPointArray sorted(points.size());
  for (std::size_t i = 0; i < order.size(); ++i) sorted[i] = points[order[i]];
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
