// The program's reading and fitting path without the window, as one command, so that it
// can be timed as a whole process against other tools on the same file:
//
//   linefit_cli FILE          each line trimmed, X and Y read as the data area reads them,
//                             bad lines skipped, then the fit of all accepted points
//   linefit_cli --sort FILE   the same, with the points sorted by X first, as the window
//                             does before it calculates (the sums' last bits may differ)
//   --phases                  also the time of each phase on standard error
//
// Prints the number of points, the number of notices (bad numbers and the fit's own
// message, counted, not shown), then M, B and R. The separators are "." and ",", whatever
// the locale. Exit status 1 on an unreadable file, 2 on an arithmetic error.
#include <emmintrin.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "core/least_squares.h"
#include "core/point_order.h"
#include "core/points.h"
#include "report/arith_error.h"
#include "report/notice.h"
#include "text/line_reader.h"

namespace {

// The file's bytes: a regular file is mapped (no copy), anything else is read.
class TFileText {
 public:
  bool Open(const char* path) {
    const int fd = open(path, O_RDONLY);
    if (fd < 0) return false;
    struct stat info;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
      size_ = static_cast<std::size_t>(info.st_size);
      map_ = mmap(nullptr, size_, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
      if (map_ != MAP_FAILED) {
        close(fd);
        return true;
      }
      map_ = nullptr;
    }
    char buffer[1 << 16];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0)
      copy_.append(buffer, static_cast<std::size_t>(got));
    close(fd);
    return got == 0;
  }
  ~TFileText() {
    if (map_ != nullptr) munmap(map_, size_);
  }
  std::string_view View() const {
    return map_ != nullptr ? std::string_view(static_cast<const char*>(map_), size_) : copy_;
  }

 private:
  void* map_ = nullptr;
  std::size_t size_ = 0;
  std::string copy_;
};

// The point array of a large file is tens of megabytes written once from start to end:
// in 2 MB pages its first writes take one page fault per 2 MB instead of one per 4 KB.
// Only a request: where the system has no such pages the array is built the same way.
void AskForHugePages(void* start, std::size_t bytes) {
  constexpr std::uintptr_t kHuge = std::uintptr_t{1} << 21;
  const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(start) + kHuge - 1) & ~(kHuge - 1);
  const std::uintptr_t last = (reinterpret_cast<std::uintptr_t>(start) + bytes) & ~(kHuge - 1);
  if (first < last) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

// The number of '\n' in `text`, 16 bytes per step: byte counters summed every 255 steps,
// before they could wrap (twice as fast here as std::count, which widens every byte).
std::size_t CountNewlines(std::string_view text) {
  const __m128i newline = _mm_set1_epi8('\n');
  std::size_t count = 0, i = 0;
  while (text.size() - i >= 16) {
    const std::size_t stop = std::min(text.size() - 15, i + 255 * 16);
    __m128i counters = _mm_setzero_si128();
    for (; i < stop; i += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
      counters = _mm_sub_epi8(counters, _mm_cmpeq_epi8(bytes, newline));  // a hit is -1
    }
    const __m128i sums = _mm_sad_epu8(counters, _mm_setzero_si128());
    count += static_cast<std::size_t>(_mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4));
  }
  for (; i < text.size(); ++i) count += text[i] == '\n';
  return count;
}

// The first '\n' in [at, end), or end. Data lines are short: the 32 bytes from `at` are
// looked at inline, and only a longer line goes to memchr.
const char* NextNewline(const char* at, const char* end) {
  if (end - at >= 32) {
    const __m128i newline = _mm_set1_epi8('\n');
    const auto hits = [&](const char* from) {
      return static_cast<unsigned>(_mm_movemask_epi8(
          _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from)), newline)));
    };
    const unsigned mask = hits(at) | hits(at + 16) << 16;
    if (mask != 0) return at + __builtin_ctz(mask);
  }
  const void* found = std::memchr(at, '\n', static_cast<std::size_t>(end - at));
  return found != nullptr ? static_cast<const char*>(found) : end;
}

std::string_view Trimmed(std::string_view line) {
  std::size_t first = 0, last = line.size();
  while (first < last && static_cast<unsigned char>(line[first]) <= 32) ++first;
  while (last > first && static_cast<unsigned char>(line[last - 1]) <= 32) --last;
  return line.substr(first, last - first);
}

}  // namespace

int main(int argc, char** argv) {
  bool sort = false, phases = false;
  const char* path = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--sort") == 0)
      sort = true;
    else if (std::strcmp(argv[i], "--phases") == 0)
      phases = true;
    else
      path = argv[i];
  }
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  if (path == nullptr) {
    std::fprintf(stderr, "usage: linefit_cli [--sort] [--phases] FILE\n");
    return 1;
  }
  TFileText file;
  if (!file.Open(path)) {
    std::fprintf(stderr, "linefit_cli: cannot read %s\n", path);
    return 1;
  }

  long notices = 0;
  fit::SetNoticeSink([&notices](std::string_view) { ++notices; });

  const Clock::time_point read = Clock::now();

  const std::string_view text = file.View();
  fit::TRealPointArray points;
  points.reserve(CountNewlines(text) + 1);
  AskForHugePages(points.data(), points.capacity() * sizeof(fit::TRealPoint));
  fit::TRealPoint point;
  std::size_t begin = 0;
  while (begin < text.size()) {
    const std::size_t end =
        NextNewline(text.data() + begin, text.data() + text.size()) - text.data();
    const std::string_view line = Trimmed(text.substr(begin, end - begin));
    begin = end + 1;

    // Read into one point kept across lines and copied whole, as 16 bytes per value: the
    // reader stores each value that way, and an extended load of it (a copy of single
    // values, or a fresh zero point) would wait for the store to reach the cache.
    const int p = fit::GetNextNumber(line, 1, point.X);
    if (p > 0 && fit::GetNextNumber(line, p, point.Y) > 0) points.push_back(point);
  }

  const Clock::time_point parsed = Clock::now();

  try {
    if (sort) fit::SortPointsByX(points);
    const Clock::time_point sorted = Clock::now();
    long double M, B, R;
    fit::LeastSquares(points, M, B, R);
    const Clock::time_point fitted = Clock::now();
    if (phases) {
      auto ms = [](Clock::time_point a, Clock::time_point b) {
        return std::chrono::duration<double, std::milli>(b - a).count();
      };
      std::fprintf(stderr, "read %.1f ms, lines %.1f ms, sort %.1f ms, fit %.1f ms\n",
                   ms(start, read), ms(read, parsed), ms(parsed, sorted), ms(sorted, fitted));
    }
    std::printf("points %zu notices %ld\nM = %.21Lg\nB = %.21Lg\nR = %.21Lg\n", points.size(),
                notices, M, B, R);
  } catch (const fit::EArithError& error) {
    std::printf("points %zu notices %ld\narithmetic error: %s\n", points.size(), notices,
                error.what());
    return 2;
  }
  return 0;
}
