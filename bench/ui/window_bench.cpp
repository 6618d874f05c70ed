// The real window at scale, offscreen: pasting N lines of "%.3f %.3f" data into the data
// area (setting its text), leaving it with Tab (Memo1Exit) and clicking the button
// (CalcBtnClick), each timed until the window is up to date (the handler plus the event
// loop's pending work), as the median of several rounds in one run. The same paste into a
// bare QPlainTextEdit (Qt's defaults, the data area's size) is timed in the same rounds:
// it shows how much of the paste's cost, and of its growth, is Qt's own. Then the peak
// memory of the window holding 10^6 lines after exit and calculation against the bare
// edit holding the same text, each measured in a process of its own.
//
//   build/<dir>/bench/ui/window_bench              the whole table (about eight minutes)
//   window_bench --max 100000                      sizes up to 10^5 only, no memory part
//   window_bench --min 100000                      10^5 and 10^6 only
//   window_bench --peak window|bare KIND N         one memory case: prints VmHWM in kB
//
// Every notice and error report is recorded; random data has no bad lines, so any notice
// makes the run fail, as does a round whose exit did not give N points or whose click did
// not calculate. The busy cursor is looked at from inside the handlers in each size's
// first round, which is not timed.
#include <unistd.h>

#include <QApplication>
#include <QCursor>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextDocument>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "report/notice.h"
#include "ui/form.h"

namespace {

using fit::TForm1;

enum class Kind { Random, Replicates, Ascending, Descending };
struct TKindName {
  Kind Value;
  const char* Name;
};
const TKindName kKinds[] = {{Kind::Random, "random"},
                            {Kind::Replicates, "replicates"},
                            {Kind::Ascending, "ascending"},
                            {Kind::Descending, "descending"}};
const int kSizes[] = {1000, 10000, 100000, 1000000};

// N lines "%.3f %.3f" joined by newlines. X in thousandths: random over [-1000, 1000)
// (ties appear as N grows), each value three times in random order, or 0.001 steps up or
// down; Y random over the same range.
QString MakeText(Kind kind, int n) {
  std::mt19937_64 rng(4242 + static_cast<unsigned>(n) * 4 + static_cast<unsigned>(kind));
  std::uniform_int_distribution<long long> milli(-1000000, 999999);
  std::vector<long long> x(static_cast<std::size_t>(n));
  for (std::size_t i = 0; i < x.size(); ++i) {
    switch (kind) {
      case Kind::Random:
        x[i] = milli(rng);
        break;
      case Kind::Replicates:
        x[i] = i % 3 == 0 ? milli(rng) : x[i - i % 3];
        break;
      case Kind::Ascending:
        x[i] = static_cast<long long>(i);
        break;
      case Kind::Descending:
        x[i] = n - static_cast<long long>(i);
        break;
    }
  }
  if (kind == Kind::Replicates) std::shuffle(x.begin(), x.end(), rng);
  std::string text;
  text.reserve(x.size() * 20);
  char line[64];
  for (std::size_t i = 0; i < x.size(); ++i) {
    const int len =
        std::snprintf(line, sizeof line, "%s%.3f %.3f", i ? "\n" : "",
                      static_cast<double>(x[i]) / 1000.0, static_cast<double>(milli(rng)) / 1000.0);
    text.append(line, static_cast<std::size_t>(len));
  }
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

void Fail(const char* what) {
  std::fprintf(stderr, "window_bench: %s\n", what);
  std::exit(1);
}

// Counts every notice and error report for the length of the run.
class TNoticeCounter {
 public:
  TNoticeCounter() {
    previousNotice_ = fit::SetNoticeSink([this](std::string_view t) { Note("notice", t); });
    previousReport_ = fit::SetErrorReportSink([this](std::string_view t) { Note("report", t); });
  }
  ~TNoticeCounter() {
    fit::SetNoticeSink(std::move(previousNotice_));
    fit::SetErrorReportSink(std::move(previousReport_));
  }
  int Count = 0;

 private:
  void Note(const char* which, std::string_view text) {
    if (Count++ < 5)
      std::fprintf(stderr, "%s: %.*s\n", which, static_cast<int>(text.size()), text.data());
  }
  fit::TextSink previousNotice_, previousReport_;
};

// Looks at the cursor from inside the handlers: the exit changes the data area's document
// (its rewrites are applied before the handler ends) and the calculation resizes the three
// captions (blanked beforehand, so that their size changes and Qt sends the resize at once).
class TCursorWatch : public QObject {
 public:
  explicit TCursorWatch(TForm1& form) : form_(form) {
    connect(form.Memo1->document(), &QTextDocument::contentsChange, this, [this] { Look(); });
    for (QWidget* w : Captions()) w->installEventFilter(this);
  }
  ~TCursorWatch() override {
    for (QWidget* w : Captions()) w->removeEventFilter(this);
  }
  void BlankCaptions() {
    for (fit::TLabel* w : Captions()) w->SetCaption(QString());
  }
  bool Running = false;
  int Seen = 0, Busy = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Resize) Look();
    return false;
  }

 private:
  std::array<fit::TLabel*, 3> Captions() const {
    return {form_.EquationLbl, form_.RLbl, form_.R2Lbl};
  }
  void Look() {
    if (!Running) return;
    ++Seen;
    const QCursor* c = QApplication::overrideCursor();
    if (c && c->shape() == Qt::WaitCursor) ++Busy;
  }
  TForm1& form_;
};

std::unique_ptr<TForm1> ShownForm() {
  auto form = std::make_unique<TForm1>();
  form->show();
  form->activateWindow();
  if (!QTest::qWaitForWindowActive(form.get())) Fail("the window did not become active");
  return form;
}

void Settle() {
  QApplication::processEvents();
}

// The three steps on a shown window. The focus is put into the data area before the exit,
// outside the timing.
void Paste(TForm1& form, const QString& text) {
  form.Memo1->setPlainText(text);
  Settle();
}
void Exit(TForm1& form) {
  QTest::keyClick(form.Memo1, Qt::Key_Tab);
  Settle();
}
void Calc(TForm1& form) {
  QTest::mouseClick(form.CalcBtn, Qt::LeftButton);
  Settle();
}
void FocusData(TForm1& form) {
  form.Memo1->setFocus(Qt::MouseFocusReason);
  Settle();
  if (QApplication::focusWidget() != form.Memo1) Fail("the data area did not take the focus");
}

template <class F>
double Ms(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// One round's times in ms.
struct TRound {
  double Paste = 0, Exit = 0, Calc = 0, BarePaste = 0;
};

struct TBusySeen {
  int ExitSeen = 0, ExitBusy = 0, CalcSeen = 0, CalcBusy = 0;
  bool RestoredAfter = true;
};

// Paste, exit and calculation on the window, then the same paste into the bare edit. A
// warm-up round also looks at the cursor from inside the handlers.
TRound OneRound(TForm1& form, QPlainTextEdit& bare, const QString& text, int n, bool warmUp,
                TBusySeen& busy) {
  TCursorWatch watch(form);
  int clicks = 0;
  const QMetaObject::Connection counting =
      QObject::connect(form.CalcBtn, &QPushButton::clicked, [&] { ++clicks; });
  TRound t;
  // Each paste goes into an emptied area, so that it times building the text alone, not
  // also taking down the last round's rewritten lines and their undo step.
  form.Memo1->clear();
  Settle();
  t.Paste = Ms([&] { Paste(form, text); });
  FocusData(form);
  // Emptied outside the timing, so that the checks below see what this round built.
  form.Points.clear();
  form.ScreenPoints.clear();
  watch.Running = warmUp;
  t.Exit = Ms([&] { Exit(form); });
  watch.Running = false;
  if (warmUp) {
    busy.ExitSeen += watch.Seen;
    busy.ExitBusy += watch.Busy;
    watch.Seen = watch.Busy = 0;
  }
  if (QApplication::focusWidget() != form.CalcBtn) Fail("Tab did not move the focus on");
  if (form.Points.size() != static_cast<std::size_t>(n)) Fail("the data area lost points");
  busy.RestoredAfter = busy.RestoredAfter && !QApplication::overrideCursor();
  if (warmUp) watch.BlankCaptions();
  watch.Running = warmUp;
  t.Calc = Ms([&] { Calc(form); });
  watch.Running = false;
  if (warmUp) {
    busy.CalcSeen += watch.Seen;
    busy.CalcBusy += watch.Busy;
  }
  busy.RestoredAfter = busy.RestoredAfter && !QApplication::overrideCursor();
  if (form.ScreenPoints.size() != static_cast<std::size_t>(n)) Fail("the plot lost points");
  if (clicks != 1) Fail("the click did not reach the button");
  QObject::disconnect(counting);
  // The same paste into Qt's own text edit, for how much of the paste's cost is Qt's.
  bare.clear();
  Settle();
  t.BarePaste = Ms([&] {
    bare.setPlainText(text);
    Settle();
  });
  return t;
}

// The rounds of one size after its warm-up. 10^5 and 10^6 have the same number, taken in
// alternation, so that a change in the machine's load falls on both sides of the growth.
int Rounds(int n) {
  return n >= 100000 ? 5 : 11;
}

struct TSeries {
  int N = 0;
  QString Text;
  std::vector<TRound> Rounds;
  double Median(double TRound::*field) const {
    std::vector<double> v;
    for (const TRound& r : Rounds) v.push_back(r.*field);
    return ::Median(v);
  }
  // The median of each round's own ratio.
  double Ratio(double TRound::*top, double TRound::*bottom) const {
    std::vector<double> v;
    for (const TRound& r : Rounds) v.push_back(r.*top / r.*bottom);
    return ::Median(v);
  }
  double Growth(const TSeries& from, double TRound::*field) const {
    std::vector<double> v;
    for (std::size_t i = 0; i < Rounds.size() && i < from.Rounds.size(); ++i)
      v.push_back(Rounds[i].*field / from.Rounds[i].*field);
    return ::Median(v);
  }
};

long PeakKb() {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return -1;
  char line[256];
  long kb = -1;
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, "VmHWM:", 6) == 0) kb = std::strtol(line + 6, nullptr, 10);
  std::fclose(f);
  return kb;
}

// One memory case in this process: builds the state, prints the peak resident size.
int PeakCase(const char* what, const char* kindName, int n) {
  const TKindName* kind = nullptr;
  for (const TKindName& k : kKinds)
    if (std::strcmp(k.Name, kindName) == 0) kind = &k;
  if (!kind || n <= 0) Fail("bad --peak arguments");
  const QString text = MakeText(kind->Value, n);
  if (std::strcmp(what, "window") == 0) {
    TNoticeCounter notices;
    auto form = ShownForm();
    Paste(*form, text);
    FocusData(*form);
    Exit(*form);
    Calc(*form);
    if (notices.Count != 0) Fail("notices shown");
    if (form->Points.size() != static_cast<std::size_t>(n)) Fail("the data area lost points");
    std::printf("%ld\n", PeakKb());
  } else if (std::strcmp(what, "bare") == 0) {
    // The data area's size, Qt's defaults for everything else.
    QPlainTextEdit edit;
    edit.resize(162, 415);
    edit.show();
    if (!QTest::qWaitForWindowExposed(&edit)) Fail("the bare edit was not shown");
    edit.setPlainText(text);
    const long unpainted = PeakKb();
    Settle();
    std::printf("%ld %ld\n", PeakKb(), unpainted);
  } else {
    Fail("--peak takes window or bare");
  }
  return 0;
}

std::string SelfPath() {
  char buf[4096];
  const ssize_t len = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (len <= 0) Fail("cannot find this program's path");
  return std::string(buf, static_cast<std::size_t>(len));
}

// The peak in kB of one memory case, and the second figure it prints (-1 when none).
long PeakInChild(const char* what, const char* kind, int n, long* second = nullptr) {
  const std::string command = SelfPath() + " --peak " + what + " " + kind + " " + std::to_string(n);
  std::FILE* p = popen(command.c_str(), "r");
  if (!p) return -1;
  long kb = -1, more = -1;
  if (std::fscanf(p, "%ld %ld", &kb, &more) < 1) kb = -1;
  if (pclose(p) != 0) kb = -1;
  if (second) *second = more;
  return kb;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  unsetenv("QT_QPA_PLATFORMTHEME");
  unsetenv("QT_STYLE_OVERRIDE");
  int minN = kSizes[0], maxN = kSizes[3];
  if (argc == 5 && std::strcmp(argv[1], "--peak") == 0) {
    QApplication app(argc, argv);
    return PeakCase(argv[2], argv[3], std::atoi(argv[4]));
  }
  for (int i = 1; i < argc; i += 2) {
    if (i + 1 < argc && std::strcmp(argv[i], "--max") == 0) {
      maxN = std::atoi(argv[i + 1]);
    } else if (i + 1 < argc && std::strcmp(argv[i], "--min") == 0) {
      minN = std::atoi(argv[i + 1]);
    } else {
      std::fprintf(stderr, "usage: window_bench [--min N] [--max N] | --peak window|bare KIND N\n");
      return 2;
    }
  }

  QApplication app(argc, argv);
  TNoticeCounter notices;
  std::printf(
      "times in ms, medians of 11 rounds (5 at 10^5 and 10^6, which alternate); ratios and "
      "growth: medians of each round's own\n");
  std::printf("%8s %-11s %10s %10s %10s %10s %10s %10s  %s\n", "N", "kind", "paste", "exit",
              "exit/paste", "calc", "calc/paste", "bare paste",
              "growth 10^5->10^6 paste/exit/calc (bare paste)");
  TBusySeen busy;
  bool met = true;
  for (const TKindName& kind : kKinds) {
    // A fresh window per kind, as a user would paste into a newly started program.
    auto form = ShownForm();
    // Qt's text edit with its defaults at the data area's size.
    QPlainTextEdit bare;
    bare.resize(form->Memo1->size());
    bare.show();
    if (!QTest::qWaitForWindowExposed(&bare)) Fail("the bare edit was not shown");
    form->activateWindow();
    if (!QTest::qWaitForWindowActive(form.get())) Fail("the window did not become active");
    std::vector<TSeries> series;
    for (int n : kSizes)
      if (n >= minN && n <= maxN) series.push_back({n, MakeText(kind.Value, n), {}});
    int most = 0;
    for (const TSeries& s : series) most = std::max(most, Rounds(s.N));
    for (int r = 0; r <= most; ++r)
      for (TSeries& s : series) {
        if (r > Rounds(s.N)) continue;
        const TRound t = OneRound(*form, bare, s.Text, s.N, r == 0, busy);
        if (r > 0) s.Rounds.push_back(t);  // round 0 is the warm-up
      }
    const TSeries* previous = nullptr;
    for (const TSeries& s : series) {
      const double exitRatio = s.Ratio(&TRound::Exit, &TRound::Paste);
      const double calcRatio = s.Ratio(&TRound::Calc, &TRound::Paste);
      met = met && exitRatio <= 2.0 && (s.N < 1000000 || calcRatio <= 0.25);
      std::printf("%8d %-11s %10.2f %10.2f %10.2f %10.2f %10.3f %10.2f", s.N, kind.Name,
                  s.Median(&TRound::Paste), s.Median(&TRound::Exit), exitRatio,
                  s.Median(&TRound::Calc), calcRatio, s.Median(&TRound::BarePaste));
      if (s.N == 1000000 && previous && previous->N == 100000) {
        const std::array<double, 3> g = {s.Growth(*previous, &TRound::Paste),
                                         s.Growth(*previous, &TRound::Exit),
                                         s.Growth(*previous, &TRound::Calc)};
        met = met && g[0] <= 12 && g[1] <= 12 && g[2] <= 12;
        std::printf("  %.1fx / %.1fx / %.1fx (%.1fx)", g[0], g[1], g[2],
                    s.Growth(*previous, &TRound::BarePaste));
      }
      std::printf("\n");
      previous = &s;
    }
    std::fflush(stdout);
  }
  std::printf("targets: exit/paste <= 2, calc/paste <= 0.25 at 10^6, growth <= 12x each: %s\n",
              met ? "met" : "MISSED");
  std::printf(
      "busy cursor: up at %d of %d looks inside exits, %d of %d inside calculations; "
      "lifted after each: %s\n",
      busy.ExitBusy, busy.ExitSeen, busy.CalcBusy, busy.CalcSeen,
      busy.RestoredAfter ? "yes" : "NO");
  if (busy.ExitBusy != busy.ExitSeen || busy.CalcBusy != busy.CalcSeen || busy.ExitSeen == 0 ||
      busy.CalcSeen == 0 || !busy.RestoredAfter)
    met = false;

  if (maxN >= kSizes[3]) {
    // The bare edit's peak is taken once it has painted; "unpainted" is its peak just after
    // the text was set, before its first paint lays the lines out.
    std::printf("\npeak memory (VmHWM) at %d lines, each in its own process\n", kSizes[3]);
    std::printf("%-11s %12s %12s %8s %16s %8s\n", "kind", "window [MB]", "bare [MB]", "ratio",
                "bare unpainted", "ratio");
    for (const TKindName& kind : kKinds) {
      long unpainted = -1;
      const long w = PeakInChild("window", kind.Name, kSizes[3]);
      const long b = PeakInChild("bare", kind.Name, kSizes[3], &unpainted);
      if (w <= 0 || b <= 0 || unpainted <= 0) Fail("a memory case failed");
      const double ratio = static_cast<double>(w) / static_cast<double>(b);
      met = met && ratio <= 1.5;
      std::printf("%-11s %12.1f %12.1f %7.2fx %16.1f %7.2fx\n", kind.Name, w / 1024.0, b / 1024.0,
                  ratio, unpainted / 1024.0,
                  static_cast<double>(w) / static_cast<double>(unpainted));
    }
    std::printf("target: window/bare <= 1.5\n");
  }
  std::printf("notices and reports: %d (expected 0)\n", notices.Count);
  std::printf("all targets: %s\n", met ? "met" : "MISSED");
  return notices.Count == 0 ? 0 : 1;
}
