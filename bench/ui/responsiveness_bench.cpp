// Whether the real window keeps answering through a long paste, the exit and a click. N
// lines "%.3f %.3f" go onto the clipboard (QClipboard), as another program would have
// copied them; then Ctrl+A, Ctrl+V in the data area, Tab out of it (Memo1Exit) and a
// click on the calculate button, each under a ping: a zero timer queued on the event loop,
// the next one queued as soon as the last has run. A ping's latency is the time from its
// queueing to its delivery, so the largest one is the longest the window went without
// handling its events. The run prints, for the paste, the exit and the click, the time
// taken, the largest latency, the number of pings and whether the progress dialog was
// seen; then, as the baseline, the time of the same text put into the emptied area in one
// insertion (which answers nothing while it runs), and when each began on the monotonic
// clock, for atspi_responsiveness.sh.
//
//   build/bench/bench/ui/responsiveness_bench            10^6 lines (about 15 s)
//   responsiveness_bench --n 10000000                    10^7 lines
//   responsiveness_bench --whole                         "%d %d" lines: the exit rewrites
//                                                        every line in its normal form
//
// The paste must give N lines, the exit N points and the click a result, with no notice;
// anything else fails the run.
#include <time.h>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "ui/controls.h"
#include "ui/form.h"
#include "window_driver.h"

namespace {

using fit::TForm1;
using fit::bench::Fail;
using fit::bench::ShownForm;

// `whole`: "%d %d" lines instead, each of which the exit rewrites in its normal form.
QString MakeText(int n, bool whole) {
  return fit::bench::RandomPairLines(n, [whole](int) {
    return whole ? fit::bench::PairForm::Integers : fit::bench::PairForm::ThreeDecimals;
  });
}

// The ping chain and what it saw while it ran; the progress dialogs of the window are
// looked for at every ping.
class Ping : public QObject {
 public:
  explicit Ping(TForm1& form) : form_(form) {}
  void Start() {
    running_ = true;
    clock_.start();
    Queue();
  }
  void Stop() { running_ = false; }
  qint64 MaxMs = 0;
  int Count = 0;
  bool Dialog = false;

 private:
  void Queue() {
    const qint64 sent = clock_.nsecsElapsed();
    QTimer::singleShot(0, this, [this, sent] {
      if (!running_) return;
      ++Count;
      MaxMs = std::max(MaxMs, (clock_.nsecsElapsed() - sent) / 1000000);
      for (const QProgressDialog* d : form_.findChildren<QProgressDialog*>())
        if (d->isVisible()) Dialog = true;
      Queue();
    });
  }
  TForm1& form_;
  QElapsedTimer clock_;
  bool running_ = false;
};

// Seconds on the monotonic clock, which another process's clock (atspi_ping.py) shares.
double Monotonic() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
}

void Print(const char* what, qint64 ms, const Ping& ping) {
  std::printf("%-6s %8lld ms   max ping latency %6lld ms   pings %7d   progress dialog %s\n", what,
              static_cast<long long>(ms), static_cast<long long>(ping.MaxMs), ping.Count,
              ping.Dialog ? "shown" : "not shown");
}

}  // namespace

int main(int argc, char** argv) {
  int n = 1000000;
  bool whole = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--whole") == 0) {
      whole = true;
    } else if (std::strcmp(argv[i], "--n") == 0 && i + 1 < argc) {
      n = std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: responsiveness_bench [--n LINES] [--whole]\n");
      return 2;
    }
  }
  QApplication app(argc, argv);
  int notices = 0;
  const auto count = [&](std::string_view) { ++notices; };
  auto form = ShownForm({count, count});
  QGuiApplication::clipboard()->setText(MakeText(n, whole));
  Memo1(*form)->setFocus(Qt::MouseFocusReason);
  QTest::keyClick(Memo1(*form), Qt::Key_A, Qt::ControlModifier);

  QElapsedTimer clock;
  const double pasteAt = Monotonic();
  Ping pastePing(*form);
  pastePing.Start();
  clock.start();
  QTest::keyClick(Memo1(*form), Qt::Key_V, Qt::ControlModifier);
  QCoreApplication::processEvents();
  const qint64 pasteMs = clock.elapsed();
  pastePing.Stop();
  if (Memo1(*form)->document()->blockCount() != n) Fail("the paste did not give N lines");

  // The offscreen platform does not give the activation back to the window once the
  // progress dialog has closed; a window system does.
  form->activateWindow();
  if (!QTest::qWaitForWindowActive(form.get())) Fail("the window did not become active again");
  Memo1(*form)->setFocus(Qt::MouseFocusReason);

  const double exitAt = Monotonic();
  Ping exitPing(*form);
  exitPing.Start();
  clock.restart();
  QTest::keyClick(Memo1(*form), Qt::Key_Tab);
  QCoreApplication::processEvents();
  const qint64 exitMs = clock.elapsed();
  exitPing.Stop();
  if (static_cast<int>(form->Points().size()) != n) Fail("the exit did not give N points");
  if (notices != 0) Fail("a notice or error report was shown");

  // A click on the button: the fit, the scaling and the plot of the N points.
  form->activateWindow();
  if (!QTest::qWaitForWindowActive(form.get())) Fail("the window did not become active again");
  const double calculateAt = Monotonic();
  Ping calculatePing(*form);
  calculatePing.Start();
  clock.restart();
  QTest::mouseClick(CalcBtn(*form), Qt::LeftButton);
  QCoreApplication::processEvents();
  const qint64 calculateMs = clock.elapsed();
  calculatePing.Stop();
  if (form->ResultsText().empty()) Fail("the click did not calculate");

  // The baseline: the same text into the emptied area in one insertion, the window
  // answering nothing until it is done.
  const QString text = QGuiApplication::clipboard()->text();
  Memo1(*form)->clear();
  QCoreApplication::processEvents();
  const double baselineAt = Monotonic();
  clock.restart();
  QTextCursor(Memo1(*form)->document()).insertText(text);
  QCoreApplication::processEvents();
  const qint64 oneMs = clock.elapsed();

  std::printf("%d lines through the clipboard\n", n);
  Print("paste", pasteMs, pastePing);
  Print("exit", exitMs, exitPing);
  Print("click", calculateMs, calculatePing);
  std::printf("one insertion of the same text %lld ms; paste / one insertion %.2f\n",
              static_cast<long long>(oneMs), static_cast<double>(pasteMs) / oneMs);
  std::printf(
      "monotonic clock at the start of the paste %.3f s, the exit %.3f s, the click "
      "%.3f s, the one insertion %.3f s\n",
      pasteAt, exitAt, calculateAt, baselineAt);
  return 0;
}
