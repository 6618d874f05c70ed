// The real window offscreen, with the real dialogs (closed by a timer as soon as they have
// been painted), timing what a user does with large texts, each side by side with its
// baseline in the same run:
//
//   copy      Ctrl+A, Ctrl+C in the data area and the clipboard's text read back, against
//             the area's toPlainText(): 10^6 lines, and one line of L MB (whose time is
//             mostly the repaint of its selection: shown, no goal)
//   notices   Tab out of a 10^6-line area holding 1,000 bad lines among its good ones,
//             against the same exit with those lines good, plus 1,000 times the exit of a
//             5-line area with one bad line
//   dialog    the notice dialog for the bad line of L MB against the one for a 50-byte line
//             (from the notice's hand-over to the dialog's close)
//   typing    on the line of L MB: three characters typed, a scroll, Tab with its notice,
//             and the CPU the focused area uses while the window sits idle for two seconds
//
//   build/<dir>/bench/ui/interaction_bench           L = 50, three rounds (medians), ~8 min
//   QT_QPA_PLATFORM=xcb xvfb-run -a interaction_bench   the same on an X server
//   interaction_bench --mb 4 --rounds 1              a smaller long line, one round
//   interaction_bench --only copy|notices|long       one part only
//   interaction_bench --hold 20                      each dialog open 20 ms, as a quick
//                                                    user keeps it (the window repaints)
//
// Goals: copy of 10^6 lines <= 1.5x toPlainText; notices <= 1.5x the exit without them plus 1,000
// small notices; dialog <= 10x; in the long line, a typed character echoed (its key handled and
// the area repainted) within 100 ms, the idle window's CPU at most 0.5 points of a core above
// that with the 50-byte line, and the resident memory's peak, from the empty area's, through
// setting, typing and scrolling, at most 5x the line's size. Every notice must be the expected one
// and every copy exact, or the run fails.
#include <time.h>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bench/stopwatch.h"
#include "ui/dialogs.h"
#include "ui/form.h"
#include "window_driver.h"

namespace {

using fit::TForm1;
using fit::bench::Fail;
using fit::bench::Ms;
using fit::bench::ShownForm;

double CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The process's resident memory now ("VmRSS") or at its peak since the last ResetPeak()
// ("VmHWM"), in MB, from /proc.
double ResidentMb(const char* field) {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) Fail("no /proc/self/status");
  char line[256];
  double kb = -1;
  const std::size_t n = std::strlen(field);
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, field, n) == 0 && line[n] == ':') kb = std::atof(line + n + 1);
  std::fclose(f);
  if (kb < 0) Fail("no resident size in /proc/self/status");
  return kb / 1024;
}

// The peak becomes the present resident size (Linux: "5" to clear_refs).
void ResetPeak() {
  std::FILE* f = std::fopen("/proc/self/clear_refs", "w");
  if (!f || std::fputs("5", f) < 0 || std::fclose(f) != 0) Fail("cannot reset the peak");
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

void Settle() {
  QApplication::processEvents();
}

// Closes every notice dialog as a user would, with Enter, once it has been painted; counts
// them. Each notice handed to the dialog is timed from hand-over to return.
class DialogCloser : public QObject {
 public:
  DialogCloser() {
    timer_.setInterval(0);
    connect(&timer_, &QTimer::timeout, this, [this] { Look(); });
    timer_.start();
  }
  // The dialogs as the program makes them, each notice wrapped to time it.
  fit::UserMessages Messages() {
    fit::UserMessages dialogs = fit::DialogMessages(QStringLiteral("Interaction_bench"));
    return {[this, notice = dialogs.Notice](std::string_view text) {
              ++Notices;
              LastNotice.assign(text);
              LastMs = Ms([&] { notice(text); });
            },
            dialogs.Report};
  }
  // While no dialog is expected, the closer stays out of the event loop.
  void Pause() { timer_.stop(); }
  void Resume() { timer_.start(); }
  int Notices = 0, Closed = 0;
  int HoldMs = 0;  // how long each dialog stays open before Enter
  std::string LastNotice;
  double LastMs = 0;

 private:
  void Look() {
    QWidget* w = QApplication::activeModalWidget();
    if (!w || !w->isVisible() || w->objectName() != QLatin1String(fit::kNoticeDialogName)) return;
    if (w != open_) {
      open_ = w;
      openFor_.start();
    }
    if (openFor_.elapsed() < HoldMs) return;
    (void)w->grab();  // paints the dialog, as the screen would
    QTest::keyClick(w, Qt::Key_Return);
    open_ = nullptr;
    ++Closed;
  }
  QTimer timer_;
  QWidget* open_ = nullptr;
  QElapsedTimer openFor_;
};

void FocusData(TForm1& form) {
  Memo1(form)->setFocus(Qt::MouseFocusReason);
  Settle();
  if (QApplication::focusWidget() != Memo1(form)) Fail("the data area did not take the focus");
}

double Exit(TForm1& form) {
  FocusData(form);
  const double ms = Ms([&] {
    QTest::keyClick(Memo1(form), Qt::Key_Tab);
    Settle();
  });
  // The offscreen platform gives the activation to no window when a dialog closes; a
  // window manager would give it back to the window.
  if (!QApplication::activeWindow()) {
    form.activateWindow();
    if (!QTest::qWaitForWindowActive(&form)) Fail("the window did not become active");
  }
  if (QApplication::focusWidget() != CalcBtn(form)) Fail("Tab did not move the focus on");
  return ms;
}

// The cursor at the end of the text and the area scrolled there, as a paste leaves them.
void ToEnd(TForm1& form) {
  Memo1(form)->moveCursor(QTextCursor::End);
  Settle();
}

// n lines "%.3f %.3f"; every `badEvery`-th line (when > 0) is "x<j> 1" instead.
QString Lines(int n, int badEvery) {
  std::string text;
  text.reserve(static_cast<std::size_t>(n) * 16);
  char line[64];
  for (int j = 0; j < n; ++j) {
    const bool bad = badEvery > 0 && j % badEvery == badEvery / 2;
    const int len = bad ? std::snprintf(line, sizeof line, "%sx%d 1", j ? "\n" : "", j)
                        : std::snprintf(line, sizeof line, "%s%d.%03d %d.%03d", j ? "\n" : "",
                                        j % 1000, j % 997, j % 89, j % 991);
    text.append(line, static_cast<std::size_t>(len));
  }
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// The copy through the keyboard and the clipboard as another program reads it.
// Ctrl+A with the repaint of the selection, then Ctrl+C with the read of the clipboard.
struct CopyMs {
  double Select = 0, Copy = 0;
};
CopyMs Copy(TForm1& form, const QString& want) {
  FocusData(form);
  QString got;
  CopyMs t;
  t.Select = Ms([&] {
    QTest::keyClick(Memo1(form), Qt::Key_A, Qt::ControlModifier);
    Settle();
  });
  t.Copy = Ms([&] {
    QTest::keyClick(Memo1(form), Qt::Key_C, Qt::ControlModifier);
    got = QGuiApplication::clipboard()->text();
    Settle();
  });
  if (got != want) Fail("the clipboard does not hold the area's text");
  return t;
}

double PlainText(TForm1& form, const QString& want) {
  QString got;
  const double ms = Ms([&] { got = Memo1(form)->toPlainText(); });
  if (got != want) Fail("toPlainText differs from the text set");
  return ms;
}

struct Ratio {
  std::vector<double> top, bottom;
  double Top() const { return Median(top); }
  double Bottom() const { return Median(bottom); }
};

}  // namespace

// The offscreen platform's remark on every dialog shown is of no interest here.
void QuietHandler(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (message.contains(QLatin1String("propagateSizeHints"))) return;
  std::fprintf(stderr, "%s\n", message.toUtf8().constData());
  if (type == QtFatalMsg) std::abort();
}

int main(int argc, char** argv) {
  qInstallMessageHandler(QuietHandler);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);  // QT_QPA_PLATFORM=xcb under Xvfb also works
  unsetenv("QT_QPA_PLATFORMTHEME");
  unsetenv("QT_STYLE_OVERRIDE");
  int mb = 50, rounds = 3, lines = 1000000, hold = 0;
  std::string only;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--mb") == 0)
      mb = std::atoi(argv[i + 1]);
    else if (std::strcmp(argv[i], "--lines") == 0)  // for trying the program out
      lines = std::atoi(argv[i + 1]);
    else if (std::strcmp(argv[i], "--hold") == 0)
      hold = std::atoi(argv[i + 1]);
    else if (std::strcmp(argv[i], "--only") == 0)  // copy, notices or long
      only = argv[i + 1];
    else if (std::strcmp(argv[i], "--rounds") == 0)
      rounds = std::atoi(argv[i + 1]);
    else
      Fail("usage: interaction_bench [--mb L] [--rounds R]");
  }
  if (mb <= 0 || rounds <= 0) Fail("usage: interaction_bench [--mb L] [--rounds R]");
  QApplication app(argc, argv);
  DialogCloser closer;
  closer.HoldMs = hold;
  bool met = true;
  std::printf("times in ms, medians of %d rounds; long line: %d MB\n", rounds, mb);

  // Copy.
  if (only.empty() || only == "copy") {
    auto form = ShownForm(closer.Messages());
    const QString many = Lines(lines, 0);
    const QString longLine = QStringLiteral("x ") + QString(mb << 20, QLatin1Char('7'));
    for (const auto& [name, text] : {std::pair{"10^6 lines", &many}, {"long line", &longLine}}) {
      Memo1(*form)->setPlainText(*text);
      Settle();
      Ratio r;
      std::vector<double> select, copy;
      for (int i = 0; i < rounds; ++i) {
        const CopyMs t = Copy(*form, *text);
        select.push_back(t.Select);
        copy.push_back(t.Copy);
        r.top.push_back(t.Select + t.Copy);
        r.bottom.push_back(PlainText(*form, *text));
      }
      const QMimeData* data = QGuiApplication::clipboard()->mimeData();
      const QString formats = data ? data->formats().join(QLatin1Char(' ')) : QString();
      const double ratio = r.Top() / r.Bottom();
      // The goal is the many lines'; a long line's selection costs what its repaint costs.
      if (text == &many) met = met && ratio <= 1.5;
      std::printf(
          "copy %-11s %10.1f (Ctrl+A %.1f, Ctrl+C and read %.1f)  toPlainText %8.1f  ratio %6.2f%s"
          "  offers: %s\n",
          name, r.Top(), Median(select), Median(copy), r.Bottom(), ratio,
          text == &many ? " (goal <= 1.5)" : "", formats.toUtf8().constData());
      std::fflush(stdout);
    }
  }

  // Notices in a large area.
  if (only.empty() || only == "notices") {
    auto form = ShownForm(closer.Messages());
    const QString good = Lines(lines, 0), bad = Lines(lines, 1000), small = Lines(5, 5);
    std::vector<double> tGood, tBad, tSmall;
    for (int i = 0; i < rounds; ++i) {
      Memo1(*form)->setPlainText(good);
      ToEnd(*form);
      closer.Notices = 0;
      tGood.push_back(Exit(*form));
      if (closer.Notices != 0) Fail("a notice in the good area");
      Memo1(*form)->setPlainText(bad);
      ToEnd(*form);
      tBad.push_back(Exit(*form));
      if (closer.Notices != lines / 1000 || closer.Closed < lines / 1000)
        Fail("not one notice per bad line");
      closer.Notices = closer.Closed = 0;
      for (int k = 0; k < 5; ++k) {
        Memo1(*form)->setPlainText(small);
        ToEnd(*form);
        tSmall.push_back(Exit(*form));
      }
      if (closer.Notices != 5) Fail("not one notice per small area");
      closer.Notices = closer.Closed = 0;
      std::fflush(stdout);
    }
    const double g = Median(tGood), b = Median(tBad), s = Median(tSmall);
    const int n = lines / 1000;
    const double bound = 1.5 * g + n * s;
    met = met && b <= bound;
    std::printf(
        "notices: %d in %d lines %10.1f  without %8.1f  5-line area %6.2f  "
        "bound 1.5x%.1f+%dx%.2f = %.1f  ratio to bound %.2f (goal <= 1)\n",
        n, lines, b, g, s, g, n, s, bound, b / bound);
    std::fflush(stdout);
  }

  // The long line: the dialog, typing, scrolling, Tab, idle CPU.
  if (only.empty() || only == "long") {
    auto form = ShownForm(closer.Messages());
    // Digits and a letter: each notice names the whole line twice, as its token and
    // as its line.
    const QString shortLine = QString(49, QLatin1Char('7')) + QLatin1Char('x');
    const QString longLine = QString((mb << 20) - 1, QLatin1Char('7')) + QLatin1Char('x');
    Ratio dialog;
    std::vector<double> exitLong, typing, scroll, idle, idleShort, peak;
    for (int i = 0; i < rounds; ++i) {
      Memo1(*form)->setPlainText(shortLine);
      closer.Notices = 0;
      Exit(*form);
      if (closer.Notices != 1) Fail("no notice for the short line");
      dialog.bottom.push_back(closer.LastMs);

      // The idle window with the short line, as the baseline of the long line's.
      Memo1(*form)->setPlainText(shortLine);
      FocusData(*form);
      Settle();
      closer.Pause();
      const double shortCpu0 = CpuMs();
      QTest::qWait(2000);
      idleShort.push_back((CpuMs() - shortCpu0) / 2000 * 100);
      closer.Resume();
      Memo1(*form)->clear();
      Settle();

      const double base = ResidentMb("VmRSS");
      ResetPeak();
      Memo1(*form)->setPlainText(longLine);
      FocusData(*form);
      Settle();
      Memo1(*form)->moveCursor(QTextCursor::End);
      Settle();
      closer.Pause();
      const double cpu0 = CpuMs();
      QTest::qWait(2000);
      idle.push_back((CpuMs() - cpu0) / 2000 * 100);
      closer.Resume();
      typing.push_back(Ms([&] {
        QTest::keyClicks(Memo1(*form), QStringLiteral("123"));
        Settle();
      }));
      scroll.push_back(Ms([&] {
        for (int step : {-120, 120}) {  // one wheel notch down, one up
          const QPointF at(20, 20);
          QWheelEvent wheel(at, Memo1(*form)->viewport()->mapToGlobal(at), QPoint(),
                            QPoint(0, step), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                            false);
          QApplication::sendEvent(Memo1(*form)->viewport(), &wheel);
          Settle();
        }
      }));
      // The line in the area, typed into and scrolled; the exit's notice names it twice.
      peak.push_back(ResidentMb("VmHWM") - base);
      closer.Notices = 0;
      closer.LastNotice.clear();
      exitLong.push_back(Exit(*form));
      if (closer.Notices != 1) Fail("no notice for the long line");
      if (closer.LastNotice.size() < 2 * static_cast<std::size_t>(longLine.size()))
        Fail("the notice handed over was not whole");
      dialog.top.push_back(closer.LastMs);
      closer.Notices = closer.Closed = 0;
      Memo1(*form)->clear();
      Settle();
    }
    const double ratio = dialog.Top() / dialog.Bottom();
    met = met && ratio <= 10;
    std::printf("dialog: long line %10.1f  50-byte line %8.2f  ratio %6.2f (goal <= 10)\n",
                dialog.Top(), dialog.Bottom(), ratio);
    const double echo = Median(typing) / 3, idleMore = Median(idle) - Median(idleShort);
    const double peakMb = Median(peak), peakBound = 5.0 * mb;
    met = met && echo <= 100 && idleMore <= 0.5 && peakMb <= peakBound;
    std::printf(
        "long line: a typed character %.1f (goal <= 100), scroll %.1f, Tab with its notice "
        "%.1f\n",
        echo, Median(scroll), Median(exitLong));
    std::printf(
        "idle CPU while focused: long line %.1f %%, 50-byte line %.1f %% of a core (goal: at "
        "most 0.5 points more)\n",
        Median(idle), Median(idleShort));
    std::printf(
        "resident memory above the empty area's while the line is set, typed into and "
        "scrolled: peak %.0f MB (goal <= 5 x %d MB = %.0f MB)\n",
        peakMb, mb, peakBound);
  }
  std::printf("all goals: %s\n", met ? "met" : "MISSED");
  return 0;
}
