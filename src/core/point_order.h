// Sorting the point list by ascending X, in the order of the exchange procedure below.
//
// That order is the one this exchange procedure leaves:
//   for a = 0 .. n-2, for b = a+1 .. n-1: if X[b] < X[a], swap the whole points a and b.
// Points with different X end up ascending. Points with equal X (equal as `<` sees them, so
// -0 and +0 are one group) are never swapped with each other directly, but a smaller X
// swapped past them moves them, so the procedure is not stable:
//
//   X = 2a, 2b, 2c, 1, 0   -> 0, 1, 2c, 2a, 2b
//   X = 1a, 1b, 0          -> 0, 1b, 1a
//   X = 1a, 0, 1b          -> 0, 1a, 1b
//   X = +0, -0, -1         -> -1, -0, +0
//   X = 3, 1, 2            -> 1, 2, 3
//
// SortPointsByX gives exactly that permutation in O(n log n) time, worst case. It sorts
// the points in place: besides them it needs a bit per point and thread, 16 bytes per point
// of the largest group of equal X, and a few hundred kilobytes.
//
// NaN never reaches the point list (the number reader rejects it). Should one be there
// anyway, it is left, with every other value that is unordered with itself, at its index,
// and the rest is ordered around it, as the procedure does: such a value is never less
// than anything and nothing is less than it.
#pragma once

#include <cstddef>

#include "core/points.h"

namespace fit {

// Any size that fits in memory; indices are held in 32 bits, so more than 2^32 - 1 points
// throw std::length_error before anything is changed. `threads`: how many threads the sort
// runs on, the caller's one of them, whatever the size; 0: as many as pay off, one per core
// for a long list and only the caller's for a short one. The order is the same for any
// count.
//
//   SortPointsByX(points)      the program's sort
//   SortPointsByX(points, 1)   on the caller's thread only
//   SortPointsByX(points, 4)   on four threads, even for a few points
void SortPointsByX(TRealPointArray& points, unsigned threads = 0);

}  // namespace fit
