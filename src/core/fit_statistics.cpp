#include "core/fit_statistics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "base/usable_cores.h"
#include "core/checked_arith.h"
#include "core/least_squares.h"

namespace fit {

namespace {

// The second pass adds its terms in chunks of kSpreadChunk points, each chunk's sums from
// zero, and then the chunks' sums in order: the same operations, and so the same bits, on
// one core or many; with at most kSpreadChunk points, the plain sums in point order.
constexpr std::size_t kSpreadChunk = std::size_t{1} << 15;
// From this many points the chunks are summed on every core.
constexpr std::size_t kSpreadEveryCoreFrom = std::size_t{1} << 18;

struct Spread {
  long double Sxx = 0.0L;  // sum of (x - xMean)^2
  long double Ssr = 0.0L;  // sum of (y - M*x - B)^2
};

// Plain arithmetic: both sums add squares, so once a term is infinite or NaN the sum
// stays non-finite, and only then is the pass made again operation by operation
// (CheckedChunk), for the error of the first one that fails.
Spread PlainChunk(const TRealPoint* p, std::size_t count, long double xMean, long double m,
                  long double b) {
  Spread s;
  for (std::size_t i = 0; i < count; ++i) {
    const long double dx = p[i].X - xMean;
    s.Sxx += dx * dx;
    const long double e = p[i].Y - m * p[i].X - b;
    s.Ssr += e * e;
  }
  return s;
}

Spread CheckedChunk(const TRealPoint* p, std::size_t count, long double xMean, long double m,
                    long double b) {
  Spread s;
  for (std::size_t i = 0; i < count; ++i) {
    const long double dx = CheckedSub(p[i].X, xMean);
    s.Sxx = CheckedAdd(s.Sxx, CheckedMul(dx, dx));
    const long double e = CheckedSub(CheckedSub(p[i].Y, CheckedMul(m, p[i].X)), b);
    s.Ssr = CheckedAdd(s.Ssr, CheckedMul(e, e));
  }
  return s;
}

Spread SpreadOf(const TRealPointArray& points, long double xMean, long double m, long double b) {
  const std::size_t n = points.size();
  const std::size_t chunks = (n + kSpreadChunk - 1) / kSpreadChunk;
  std::vector<Spread> parts(chunks);
  auto sumChunks = [&](std::size_t from, std::size_t to) {
    for (std::size_t c = from; c < to; ++c) {
      const std::size_t first = c * kSpreadChunk;
      parts[c] = PlainChunk(points.data() + first, std::min(kSpreadChunk, n - first), xMean, m, b);
    }
  };
  const unsigned threads = UsableCores();
  if (n >= kSpreadEveryCoreFrom && threads >= 2) {
    std::vector<std::thread> pool;
    for (unsigned k = 1; k < threads; ++k)
      pool.emplace_back(sumChunks, chunks * k / threads, chunks * (k + 1) / threads);
    sumChunks(0, chunks / threads);
    for (std::thread& t : pool) t.join();
  } else {
    sumChunks(0, chunks);
  }
  Spread total;
  for (const Spread& part : parts) {
    total.Sxx += part.Sxx;
    total.Ssr += part.Ssr;
  }
  if (std::isfinite(total.Sxx) && std::isfinite(total.Ssr)) return total;
  total = Spread{};
  for (std::size_t c = 0; c < chunks; ++c) {
    const std::size_t first = c * kSpreadChunk;
    const Spread part =
        CheckedChunk(points.data() + first, std::min(kSpreadChunk, n - first), xMean, m, b);
    total.Sxx = CheckedAdd(total.Sxx, part.Sxx);
    total.Ssr = CheckedAdd(total.Ssr, part.Ssr);
  }
  return total;
}

}  // namespace

FitStatistics ComputeFitStatistics(const TRealPointArray& points) {
  constexpr long double kUndefined = std::numeric_limits<long double>::quiet_NaN();
  FitStatistics result;
  result.N = points.size();
  result.SeM = result.SeB = result.S = kUndefined;
  long double m = 0.0L, b = 0.0L, r = 0.0L, sumX = 0.0L;
  result.Fitted = FitLine(points, m, b, r, sumX);
  if (!result.Fitted) {
    result.M = result.B = result.R = result.RSquared = kUndefined;
    return result;
  }
  result.M = m;
  result.B = b;
  result.R = r;
  result.RSquared = CheckedMul(r, r);
  if (result.N <= 2) return result;

  // The fit passed its test, so its sum of X is finite; the second pass needs their mean.
  const long double n = static_cast<long double>(result.N);
  const long double xMean = CheckedDiv(sumX, n);
  const Spread sums = SpreadOf(points, xMean, m, b);
  const long double sxx = sums.Sxx, ssr = sums.Ssr;
  const long double s = CheckedSqrt(CheckedDiv(ssr, CheckedSub(n, 2.0L)));
  result.S = s;
  result.SeM = CheckedDiv(s, CheckedSqrt(sxx));
  const long double spread =
      CheckedAdd(CheckedDiv(1.0L, n), CheckedDiv(CheckedMul(xMean, xMean), sxx));
  result.SeB = CheckedMul(s, CheckedSqrt(spread));
  return result;
}

}  // namespace fit
