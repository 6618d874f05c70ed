// The minimal reader + fit for a file of two numeric columns, the peer that
// linefit --batch is measured against: the file mapped (mmap, no copy, no buffer), cut at
// line ends into one slice per core of the process's affinity mask, each line split at
// its first run of blanks, tabs or commas and both fields read by std::from_chars into
// double, the six running sums kept per thread and added at the end, then the one-pass
// least-squares formulas. A first line that does not read is skipped as a header. Nothing
// is stored per point, nothing zero-filled, copied or grown.
//
//   from_chars_fit FILE     prints "M = ..." and "B = ..." with 17 digits
#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace {

bool IsSeparator(char c) {
  return c == ' ' || c == '\t' || c == ',';
}

struct Sums {
  double N = 0, X = 0, Y = 0, Xx = 0, Xy = 0;
  long Bad = 0;
};

// The lines that start in [p, end): a slice begins at a line start.
Sums SumLines(const char* p, const char* const end, bool first) {
  Sums s;
  while (p < end) {
    while (p < end && IsSeparator(*p)) ++p;
    double x = 0, y = 0;
    const auto rx = std::from_chars(p, end, x);
    const char* q = rx.ptr;
    while (q < end && IsSeparator(*q)) ++q;
    const auto ry = std::from_chars(q, end, y);
    if (rx.ec == std::errc() && ry.ec == std::errc()) {
      s.N += 1;
      s.X += x;
      s.Y += y;
      s.Xx += x * x;
      s.Xy += x * y;
      p = ry.ptr;
    } else {
      if (!first) ++s.Bad;
      p = q;
    }
    first = false;
    const void* lf = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
    p = lf == nullptr ? end : static_cast<const char*>(lf) + 1;
  }
  return s;
}

unsigned Cores() {
  cpu_set_t mask;
  CPU_ZERO(&mask);
  if (sched_getaffinity(0, sizeof mask, &mask) == 0 && CPU_COUNT(&mask) > 0)
    return static_cast<unsigned>(CPU_COUNT(&mask));
  return std::max(1U, std::thread::hardware_concurrency());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: from_chars_fit FILE\n");
    return 2;
  }
  const int fd = open(argv[1], O_RDONLY);
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0) {
    std::perror(argv[1]);
    return 2;
  }
  const auto size = static_cast<std::size_t>(st.st_size);
  const char* text = "";
  if (size > 0) {
    void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapped == MAP_FAILED) {
      std::perror(argv[1]);
      return 2;
    }
    text = static_cast<const char*>(mapped);
  }
  const char* const end = text + size;

  // Slice k starts at the first line start at or after k * size / threads.
  const unsigned threads = static_cast<unsigned>(std::min<std::size_t>(Cores(), size / 4096 + 1));
  std::vector<const char*> starts(threads + 1, end);
  starts[0] = text;
  for (unsigned k = 1; k < threads; ++k) {
    const char* at = std::max(starts[k - 1], text + size / threads * k);
    const void* lf =
        at == text ? at : std::memchr(at - 1, '\n', static_cast<std::size_t>(end - at + 1));
    starts[k] = lf == nullptr ? end : static_cast<const char*>(lf) + 1;
  }
  std::vector<Sums> parts(threads);
  std::vector<std::thread> pool;
  for (unsigned k = 1; k < threads; ++k)
    pool.emplace_back([&, k] { parts[k] = SumLines(starts[k], starts[k + 1], false); });
  parts[0] = SumLines(starts[0], starts[1], true);
  for (std::thread& t : pool) t.join();

  Sums s;
  for (const Sums& p : parts) {
    s.N += p.N;
    s.X += p.X;
    s.Y += p.Y;
    s.Xx += p.Xx;
    s.Xy += p.Xy;
    s.Bad += p.Bad;
  }
  if (s.Bad > 0) {
    std::fprintf(stderr, "from_chars_fit: %ld lines do not read\n", s.Bad);
    return 1;
  }
  const double m = (s.N * s.Xy - s.X * s.Y) / (s.N * s.Xx - s.X * s.X);
  std::printf("M = %.17g\nB = %.17g\n", m, (s.Y - m * s.X) / s.N);
  return 0;
}
