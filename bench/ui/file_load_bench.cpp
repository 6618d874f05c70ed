// A data file of N lines of "%.3f %.3f" opened in the real window (OpenDataFile, as
// `linefit FILE` and Ctrl+O open it): the load's time, whether the progress dialog showed,
// the longest stretch the event loop did not run (a 10 ms timer's largest gap), and the
// peak resident memory. With --cancel, Cancel is pressed once the dialog shows (while the
// file is read); with --cancel-late, once three quarters are done (while the lines go in,
// so that Cancel undoes them). Either way the data area must be as it was. With --small, the values
// are "%.6e" of magnitudes near 1E-34 (as SI data files hold them); with --digits, "%.21Lg" of
// thirds, 21 digits that only RoundTripText's search writes back.
//
//   QT_QPA_PLATFORM=offscreen build/bench/bench/ui/file_load_bench 10000000 --cancel
//   (or --cancel-late, --small, --digits, or none of them)
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "window_driver.h"

namespace {

long PeakRssMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

std::string WriteFile(long lines, const std::string& shape) {
  const std::string path = "/tmp/file_load_bench_" + std::to_string(lines) + shape + ".txt";
  if (FILE* existing = std::fopen(path.c_str(), "r")) {
    std::fclose(existing);
    return path;
  }
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) fit::bench::Fail("cannot write the data file");
  std::mt19937_64 random(4242);
  const auto v = [&] {
    return static_cast<double>(static_cast<long>(random() % 2000000) - 1000000) / 1000;
  };
  for (long i = 0; i < lines; ++i) {
    if (shape == "--small")
      std::fprintf(f, "%.6e %.6e\n", v() * 1E-34, v() * 1E-34);
    else if (shape == "--digits")
      std::fprintf(f, "%.21Lg %.21Lg\n", static_cast<long double>(v()) / 3,
                   static_cast<long double>(v()) / 3);
    else
      std::fprintf(f, "%.3f %.3f\n", v(), v());
  }
  std::fclose(f);
  return path;
}

}  // namespace

int main(int argc, char** argv) {
  const long lines = argc > 1 ? std::atol(argv[1]) : 1000000;
  const bool late = argc > 2 && std::string(argv[2]) == "--cancel-late";
  const bool cancel = late || (argc > 2 && std::string(argv[2]) == "--cancel");
  const std::string shape = argc > 2 && !cancel ? argv[2] : "";
  const std::string path = WriteFile(lines, shape);
  QApplication app(argc, argv);
  auto form = fit::bench::ShownForm();
  const QString before = Memo1(*form)->toPlainText();
  const long rssBefore = PeakRssMiB();

  QElapsedTimer clock;
  qint64 last = 0, longest = 0, longestAt = 0, dialogAt = -1, cancelAt = -1;
  int over200 = 0;
  QTimer ping;
  QObject::connect(&ping, &QTimer::timeout, [&] {
    const qint64 now = clock.elapsed();
    if (now - last > longest) {
      longest = now - last;
      longestAt = now;
    }
    if (now - last > 200) ++over200;
    last = now;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QProgressDialog*>(w); d && d->isVisible()) {
        if (dialogAt < 0) dialogAt = now;
        if (cancel && cancelAt < 0 && (!late || d->value() >= 750)) {
          cancelAt = now;
          d->cancel();
        }
      }
  });
  clock.start();
  ping.start(10);
  form->OpenDataFile(path);
  const qint64 took = clock.elapsed();
  ping.stop();
  // The time after the load's last event-loop turn counts as a gap too.
  if (took - last > longest) {
    longest = took - last;
    longestAt = took;
  }
  const bool same = Memo1(*form)->toPlainText() == before;
  std::printf(
      "lines %ld  load %.2f s  progress dialog at %s  longest event-loop gap %lld ms (ending "
      "at %lld ms; %d gaps over 200 ms)  peak RSS %ld MiB (%ld MiB before)  points %zu  data "
      "area %s\n",
      lines, took / 1000.0, dialogAt < 0 ? "never" : (std::to_string(dialogAt) + " ms").c_str(),
      static_cast<long long>(longest), static_cast<long long>(longestAt), over200, PeakRssMiB(),
      rssBefore, form->Points().size(), same ? "unchanged" : "replaced");
  if (cancel)
    std::printf("Cancel pressed at %lld ms, the load returned %lld ms later\n",
                static_cast<long long>(cancelAt), static_cast<long long>(took - cancelAt));
  if (cancel && !same) fit::bench::Fail("Cancel changed the data area");
  return 0;
}
