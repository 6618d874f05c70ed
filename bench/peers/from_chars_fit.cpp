// The smallest honest reader + fit a C++ programmer would write for a file of two numeric
// columns: the whole file read at once, each line split at its first run of blanks, tabs
// or commas, both fields read by std::from_chars into double on one thread, a first line
// that does not read skipped as a header, then a two-pass least-squares fit. The peer
// that linefit --batch must not be slower than.
//
//   from_chars_fit FILE     prints "M = ..." and "B = ..." with 17 digits
#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

namespace {

bool IsSeparator(char c) {
  return c == ' ' || c == '\t' || c == ',';
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: from_chars_fit FILE\n");
    return 2;
  }
  std::FILE* file = std::fopen(argv[1], "rb");
  if (file == nullptr) {
    std::perror(argv[1]);
    return 2;
  }
  std::string text;
  std::fseek(file, 0, SEEK_END);
  text.resize(static_cast<std::size_t>(std::ftell(file)));
  std::fseek(file, 0, SEEK_SET);
  if (std::fread(text.data(), 1, text.size(), file) != text.size()) {
    std::perror(argv[1]);
    return 2;
  }
  std::fclose(file);

  std::vector<double> xs, ys;
  const char* p = text.data();
  const char* const end = p + text.size();
  bool first = true;
  while (p < end) {
    while (p < end && IsSeparator(*p)) ++p;
    double x = 0, y = 0;
    auto rx = std::from_chars(p, end, x);
    const char* q = rx.ptr;
    while (q < end && IsSeparator(*q)) ++q;
    auto ry = std::from_chars(q, end, y);
    const bool good = rx.ec == std::errc() && ry.ec == std::errc();
    if (good) {
      xs.push_back(x);
      ys.push_back(y);
    } else if (!first) {
      std::fprintf(stderr, "from_chars_fit: a line does not read\n");
      return 1;
    }
    first = false;
    p = good ? ry.ptr : q;
    while (p < end && *p != '\n') ++p;
    ++p;
  }

  const std::size_t n = xs.size();
  double sx = 0, sy = 0;
  for (std::size_t i = 0; i < n; ++i) {
    sx += xs[i];
    sy += ys[i];
  }
  const double mx = sx / static_cast<double>(n), my = sy / static_cast<double>(n);
  double sxx = 0, sxy = 0;
  for (std::size_t i = 0; i < n; ++i) {
    sxx += (xs[i] - mx) * (xs[i] - mx);
    sxy += (xs[i] - mx) * (ys[i] - my);
  }
  const double m = sxy / sxx;
  std::printf("M = %.17g\nB = %.17g\n", m, my - m * mx);
  return 0;
}
