// The real window offscreen, timed along the paths a user takes, side by side with a bare
// QPlainTextEdit (Qt's defaults, the data area's size) in the same run. N lines of
// random data (MakeText) are put on the clipboard (QClipboard), as another program would
// have copied them; then, each timed until the window is up to date (the handler plus the
// event loop's pending work):
//
//   paste        Ctrl+A, Ctrl+V in the data area (the key events go through the editor's
//                own key handling to its paste); the selection holds the built-in lines
//   exit 1       Tab out of the data area (a real focus change: Memo1Exit)
//   exit 2       back in, nothing edited, Tab again
//   rule         the data area's rule (ReadDataArea) alone on the area's lines after the
//                exits, as they are and as not faithful (no line taken for its own
//                normal form), for what leaving unchanged lines alone saves
//   calculate    a click on the button (press and release)
//   bare         the same Ctrl+A, Ctrl+V into the bare edit, and its setPlainText
//
// Resident memory is read after the first exit and after ten further exits without
// edits. The peak (VmHWM) of the window through the paste and one exit, and of the bare
// edit through its own paste, are each measured in a process of their own.
//
//   build/bench/bench/ui/window_bench                 10^6 lines, 3 rounds, with the peaks
//                                                     (about 4 minutes)
//   window_bench --n 10000000 --rounds 1 --no-warm-up --no-peak
//                                                     10^7 lines (about 10 minutes, 8 GB;
//                                                     each peak another 2 to 4 minutes)
//   window_bench --n 100000 --no-peak                 a quick look
//   window_bench --decimals 1 (or 3)                  every line "%.1f %.1f" (or "%.3f %.3f")
//   window_bench --peak window|bare|plain N           one peak: prints VmHWM in kB
//
// Every notice and error report is recorded; random data has no bad lines, so any notice
// fails the run, as does a paste that did not give N lines, an exit that did not give N
// points, or a click that did not calculate. The first round is a warm-up, not counted
// (--no-warm-up: none); it also looks at the busy cursor from inside the handlers. The window's
// area is emptied before the bare edit's turn, so that the process never holds the text in both.
#include <malloc.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "area/data_area.h"
#include "bench/stopwatch.h"
#include "report/notice.h"
#include "ui/form.h"
#include "window_driver.h"

namespace {

using fit::TForm1;
using fit::bench::Fail;
using fit::bench::Ms;
using fit::bench::ShownForm;

// N lines joined by newlines, X and Y random over [-1000, 1000): "%.1f %.1f" and
// "%.3f %.3f" in turn. The exit rewrites the first kind in normal form (its one-decimal text
// reads back) and keeps the second as typed, so the first exit edits every other line.
// With --decimals 1 or 3, every line is of that one kind.
int decimals = 0;  // 0: the two kinds in turn

QString MakeText(int n) {
  return fit::bench::RandomPairLines(n, [](int i) {
    const bool three = decimals == 3 || (decimals == 0 && i % 2 != 0);
    return three ? fit::bench::PairForm::ThreeDecimals : fit::bench::PairForm::OneDecimal;
  });
}

const char* const kBuiltIn =
    "   1.0,   2.1\n   2.0,   3.9\n   3.0,   6.1\n   4.0,   7.9\n   5.0,  11.0";

// Counts every notice and error report for the length of the run.
class NoticeCounter {
 public:
  // What the window is made with, to be counted here.
  fit::UserMessages Messages() {
    return {[this](std::string_view t) { Note("notice", t); },
            [this](std::string_view t) { Note("report", t); }};
  }
  int Count = 0;

 private:
  void Note(const char* which, std::string_view text) {
    if (Count++ < 5)
      std::fprintf(stderr, "%s: %.*s\n", which, static_cast<int>(text.size()), text.data());
  }
};

// Looks at the cursor from inside the handlers: the exit changes the data area's document
// (its rewrites are applied before the handler ends) and the calculation resizes the three
// captions (blanked beforehand, so that their size changes and Qt sends the resize at once).
class CursorWatch : public QObject {
 public:
  explicit CursorWatch(TForm1& form) : form_(form) {
    connect(Memo1(form)->document(), &QTextDocument::contentsChange, this, [this] { Look(); });
    for (QWidget* w : Captions()) w->installEventFilter(this);
  }
  ~CursorWatch() override {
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
    return {EquationLbl(form_), RLbl(form_), R2Lbl(form_)};
  }
  void Look() {
    if (!Running) return;
    ++Seen;
    const QCursor* c = QApplication::overrideCursor();
    if (c && c->shape() == Qt::WaitCursor) ++Busy;
  }
  TForm1& form_;
};

void Settle() {
  QApplication::processEvents();
}

// The bare edit: Qt's defaults at the data area's size, in a window of its own.
std::unique_ptr<QPlainTextEdit> ShownBare() {
  auto bare = std::make_unique<QPlainTextEdit>();
  bare->resize(162, 415);
  bare->show();
  bare->activateWindow();
  if (!QTest::qWaitForWindowActive(bare.get())) Fail("the bare edit did not become active");
  return bare;
}

// Puts `edit` back to the five built-in lines with an empty undo history, gives it the
// focus and selects everything: the state before the user's Ctrl+V.
void ReadyForPaste(QPlainTextEdit& edit) {
  edit.setPlainText(QString::fromLatin1(kBuiltIn));
  edit.activateWindow();
  if (!QTest::qWaitForWindowActive(edit.window())) Fail("the edit's window did not become active");
  edit.setFocus(Qt::MouseFocusReason);
  Settle();
  if (QApplication::focusWidget() != &edit) Fail("the edit did not take the focus");
  QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
  Settle();
}

void CtrlV(QPlainTextEdit& edit) {
  QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
  Settle();
}

void EnterData(TForm1& form) {
  Memo1(form)->setFocus(Qt::MouseFocusReason);
  Settle();
  if (QApplication::focusWidget() != Memo1(form)) Fail("the data area did not take the focus");
}

void TabOut(TForm1& form) {
  QTest::keyClick(Memo1(form), Qt::Key_Tab);
  Settle();
  if (QApplication::focusWidget() != CalcBtn(form)) Fail("Tab did not move the focus on");
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

long StatusKb(const char* key) {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return -1;
  char line[256];
  long kb = -1;
  const std::size_t len = std::strlen(key);
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, key, len) == 0) kb = std::strtol(line + len, nullptr, 10);
  std::fclose(f);
  return kb;
}

// FNV-1a over the X and Y values' 10 significant bytes each.
std::uint64_t PointsHash(const fit::TRealPointArray& points) {
  std::uint64_t h = 14695981039346656037ull;
  for (const auto& p : points)
    for (const long double* v : {&p.X, &p.Y}) {
      const auto* bytes = reinterpret_cast<const unsigned char*>(v);
      for (int i = 0; i < 10; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
    }
  return h;
}

// One round's times in ms and resident sizes in kB.
struct Round {
  double Paste = 0, Exit1 = 0, Exit2 = 0, RuleSkip = 0, RuleFull = 0, Calc = 0, BarePaste = 0,
         BareSet = 0;
  double RssAfterExit1 = 0, RssAfterTen = 0;
  int UndoAfterExit1 = 0, UndoAfterTen = 0;
};

struct BusySeen {
  int ExitSeen = 0, ExitBusy = 0, CalcSeen = 0, CalcBusy = 0;
  bool RestoredAfter = true;
};

Round OneRound(TForm1& form, QPlainTextEdit& bare, const QString& text, int n, bool warmUp,
               BusySeen& busy) {
  QApplication::clipboard()->setText(text);
  CursorWatch watch(form);
  int clicks = 0;
  const QMetaObject::Connection counting =
      QObject::connect(CalcBtn(form), &QPushButton::clicked, [&] { ++clicks; });
  Round t;

  ReadyForPaste(*Memo1(form));
  t.Paste = Ms([&] { CtrlV(*Memo1(form)); });
  if (Memo1(form)->Lines().Count() != n) Fail("the paste did not give N lines");

  watch.Running = warmUp;
  t.Exit1 = Ms([&] { TabOut(form); });
  watch.Running = false;
  if (form.Points().size() != static_cast<std::size_t>(n)) Fail("the exit lost points");
  busy.RestoredAfter = busy.RestoredAfter && !QApplication::overrideCursor();
  t.RssAfterExit1 = static_cast<double>(StatusKb("VmRSS:"));
  t.UndoAfterExit1 = Memo1(form)->document()->availableUndoSteps();

  // Ten exits without edits; the first of them is the timed second exit. It reads the
  // one-decimal values the first exit wrote; the others must read the same. They are
  // compared by a hash of their bytes, so that the check holds no copy of its own in the
  // resident size it measures.
  std::uint64_t second = 0;
  for (int i = 0; i < 10; ++i) {
    EnterData(form);
    const double ms = Ms([&] { TabOut(form); });
    if (form.Points().size() != static_cast<std::size_t>(n)) Fail("an exit lost points");
    const std::uint64_t hash = PointsHash(form.Points());
    if (i == 0) {
      t.Exit2 = ms;
      second = hash;
    } else if (hash != second) {
      Fail("an exit without edits changed the points");
    }
  }
  t.RssAfterTen = static_cast<double>(StatusKb("VmRSS:"));
  t.UndoAfterTen = Memo1(form)->document()->availableUndoSteps();

  // The rule alone on the area's lines, every accepted one already as the exits leave it:
  // with the skip it edits none of them, without it each one its normal form reads back for.
  {
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(n));
    for (QTextBlock b = Memo1(form)->document()->begin(); b.isValid(); b = b.next())
      lines.push_back(b.text().toStdString());
    const std::vector<std::string_view> views(lines.begin(), lines.end());
    // Handed in as not faithful, no line is taken for its own normal form: the rule's path
    // without the skip.
    const auto unfaithful = [&](std::size_t j) { return fit::AreaLine{views[j], false}; };
    std::size_t skipEdits = 0, fullEdits = 0;
    t.RuleSkip = Ms([&] { skipEdits = fit::ReadDataArea(views).Edits.size(); });
    t.RuleFull = Ms([&] { fullEdits = fit::ReadDataArea(views.size(), unfaithful).Edits.size(); });
    // Without the skip, every accepted line whose normal form reads back gets its edit.
    if (skipEdits != 0 || fullEdits == 0) Fail("the rule's edits with and without the skip");
  }

  if (warmUp) {
    busy.ExitSeen += watch.Seen;
    busy.ExitBusy += watch.Busy;
    watch.Seen = watch.Busy = 0;
    watch.BlankCaptions();
  }
  watch.Running = warmUp;
  t.Calc = Ms([&] {
    QTest::mouseClick(CalcBtn(form), Qt::LeftButton);
    Settle();
  });
  watch.Running = false;
  if (warmUp) {
    busy.CalcSeen += watch.Seen;
    busy.CalcBusy += watch.Busy;
  }
  busy.RestoredAfter = busy.RestoredAfter && !QApplication::overrideCursor();
  if (form.ScreenPoints().size() != static_cast<std::size_t>(n)) Fail("the plot lost points");
  if (clicks != 1) Fail("the click did not reach the button");
  QObject::disconnect(counting);
  // Emptied before the bare edit's turn, so that the two never hold the text at once.
  Memo1(form)->clear();
  Settle();

  // The bare edit: its own paste, then setPlainText of the same text.
  ReadyForPaste(bare);
  t.BarePaste = Ms([&] { CtrlV(bare); });
  if (bare.document()->blockCount() != n) Fail("the bare paste did not give N lines");
  bare.setPlainText(QString::fromLatin1(kBuiltIn));
  Settle();
  t.BareSet = Ms([&] {
    bare.setPlainText(text);
    Settle();
  });
  bare.clear();
  Settle();
  return t;
}

// One peak in this process: builds the state, prints VmHWM in kB.
//   window  the clipboard's text pasted into the data area, then one exit
//   bare    the same paste into the bare edit
//   plain   the bare edit's setPlainText of the text
int PeakCase(const char* what, int n) {
  if (n <= 0) Fail("bad --peak arguments");
  const QString text = MakeText(n);
  QApplication::clipboard()->setText(text);
  if (std::strcmp(what, "window") == 0) {
    NoticeCounter notices;
    auto form = ShownForm(notices.Messages());
    ReadyForPaste(*Memo1(*form));
    CtrlV(*Memo1(*form));
    EnterData(*form);
    TabOut(*form);
    if (notices.Count != 0) Fail("notices shown");
    if (form->Points().size() != static_cast<std::size_t>(n)) Fail("the exit lost points");
  } else if (std::strcmp(what, "bare") == 0 || std::strcmp(what, "plain") == 0) {
    auto bare = ShownBare();
    if (what[0] == 'b') {
      ReadyForPaste(*bare);
      CtrlV(*bare);
    } else {
      bare->setPlainText(text);
      Settle();
    }
    if (bare->document()->blockCount() != n) Fail("the bare edit does not hold N lines");
  } else {
    Fail("--peak takes window, bare or plain");
  }
  std::printf("%ld\n", StatusKb("VmHWM:"));
  return 0;
}

std::string SelfPath() {
  char buf[4096];
  const ssize_t len = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (len <= 0) Fail("cannot find this program's path");
  const std::string path(buf, static_cast<std::size_t>(len));
  if (path.ends_with(" (deleted)")) Fail("this program was rebuilt while it ran");
  return path;
}

long PeakInChild(const char* what, int n) {
  const std::string command = SelfPath() + " --peak " + what + " " + std::to_string(n);
  std::FILE* p = popen(command.c_str(), "r");
  if (!p) return -1;
  long kb = -1;
  if (std::fscanf(p, "%ld", &kb) != 1) kb = -1;
  if (pclose(p) != 0) kb = -1;
  return kb;
}

struct Goal {
  const char* Name;
  double Ratio, Limit;
};

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  unsetenv("QT_QPA_PLATFORMTHEME");
  unsetenv("QT_STYLE_OVERRIDE");
  if (argc == 4 && std::strcmp(argv[1], "--peak") == 0) {
    QApplication app(argc, argv);
    return PeakCase(argv[2], std::atoi(argv[3]));
  }
  int n = 1000000, rounds = 3;
  bool peaks = true, warmUp = true;
  for (int i = 1; i < argc; ++i) {
    if (i + 1 < argc && std::strcmp(argv[i], "--n") == 0) {
      n = std::atoi(argv[++i]);
    } else if (i + 1 < argc && std::strcmp(argv[i], "--rounds") == 0) {
      rounds = std::atoi(argv[++i]);
    } else if (i + 1 < argc && std::strcmp(argv[i], "--decimals") == 0) {
      decimals = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--no-peak") == 0) {
      peaks = false;
    } else if (std::strcmp(argv[i], "--no-warm-up") == 0) {
      warmUp = false;
    } else {
      std::fprintf(stderr,
                   "usage: window_bench [--n N] [--rounds R] [--decimals 1|3] [--no-peak] "
                   "[--no-warm-up] | --peak "
                   "window|bare|plain N\n");
      return 2;
    }
  }
  if (n <= 0 || rounds <= 0) Fail("N and R must be positive");

  QApplication app(argc, argv);
  NoticeCounter notices;
  const QString text = MakeText(n);
  auto form = ShownForm(notices.Messages());
  auto bare = ShownBare();
  BusySeen busy;
  std::vector<Round> all;
  for (int r = warmUp ? 0 : 1; r <= rounds; ++r) {
    // Round 0 is the warm-up; without one, the first counted round looks at the cursor.
    const Round t = OneRound(*form, *bare, text, n, r == (warmUp ? 0 : 1), busy);
    if (r > 0) all.push_back(t);
  }
  const auto med = [&](double Round::*field) {
    std::vector<double> v;
    for (const Round& t : all) v.push_back(t.*field);
    return Median(v);
  };
  // The median of each round's own ratio, so that a change in the machine's load falls
  // on both sides of it.
  const auto ratio = [&](double Round::*top, double Round::*bottom) {
    std::vector<double> v;
    for (const Round& t : all) v.push_back(t.*top / t.*bottom);
    return Median(v);
  };

  std::printf("%d lines, times in ms, medians of %d rounds%s\n", n, rounds,
              warmUp ? " after a warm-up" : "");
  std::printf("  window: paste (Ctrl+V)       %10.1f\n", med(&Round::Paste));
  std::printf("          exit 1 (Tab)         %10.1f\n", med(&Round::Exit1));
  std::printf("          exit 2, no edits     %10.1f\n", med(&Round::Exit2));
  std::printf("  rule:   skip unchanged lines %10.1f\n", med(&Round::RuleSkip));
  std::printf("          replace every line   %10.1f\n", med(&Round::RuleFull));
  std::printf("          calculate (click)    %10.1f\n", med(&Round::Calc));
  std::printf("  bare:   paste (Ctrl+V)       %10.1f\n", med(&Round::BarePaste));
  std::printf("          setPlainText         %10.1f\n", med(&Round::BareSet));
  std::printf("  resident after exit 1 %.1f MB, after ten more %.1f MB; undo steps %d then %d\n",
              med(&Round::RssAfterExit1) / 1024, med(&Round::RssAfterTen) / 1024,
              all.back().UndoAfterExit1, all.back().UndoAfterTen);
  std::printf("  calculate / paste %.3f (no goal)\n", ratio(&Round::Calc, &Round::Paste));

  std::vector<Goal> goals = {
      {"paste / bare setPlainText", ratio(&Round::Paste, &Round::BareSet), 1.2},
      {"paste / bare Ctrl+V", ratio(&Round::Paste, &Round::BarePaste), 0.6},
      {"exit 1 / paste", ratio(&Round::Exit1, &Round::Paste), 1.5},
      {"exit 2 / exit 1", ratio(&Round::Exit2, &Round::Exit1), 0.1},
      {"resident after ten exits / after one", ratio(&Round::RssAfterTen, &Round::RssAfterExit1),
       1.05},
  };
  bool met = true;
  for (const Round& t : all) met = met && t.UndoAfterTen == t.UndoAfterExit1;
  if (peaks) {
    // What this process no longer uses goes back to the system before the peaks' own
    // processes build theirs.
    malloc_trim(0);
    const long w = PeakInChild("window", n);
    const long b = PeakInChild("bare", n);
    const long p = PeakInChild("plain", n);
    if (w <= 0 || b <= 0 || p <= 0) Fail("a peak case failed");
    std::printf(
        "  peak (VmHWM), each in its own process: window paste + exit %.1f MB, bare Ctrl+V "
        "%.1f MB, bare setPlainText %.1f MB (window / that %.2f)\n",
        w / 1024.0, b / 1024.0, p / 1024.0, static_cast<double>(w) / static_cast<double>(p));
    goals.push_back({"peak window paste + exit / bare Ctrl+V",
                     static_cast<double>(w) / static_cast<double>(b), 1.2});
  }
  std::printf("goals (median of each round's ratio; peaks one run each):\n");
  for (const Goal& g : goals) {
    const bool ok = g.Ratio <= g.Limit;
    met = met && ok;
    std::printf("  %-42s %6.3f  (<= %.2f) %s\n", g.Name, g.Ratio, g.Limit, ok ? "met" : "MISSED");
  }
  std::printf(
      "busy cursor: up at %d of %d looks inside exits, %d of %d inside calculations; "
      "lifted after each: %s\n",
      busy.ExitBusy, busy.ExitSeen, busy.CalcBusy, busy.CalcSeen,
      busy.RestoredAfter ? "yes" : "NO");
  if (busy.ExitBusy != busy.ExitSeen || busy.CalcBusy != busy.CalcSeen || busy.ExitSeen == 0 ||
      busy.CalcSeen == 0 || !busy.RestoredAfter)
    met = false;
  std::printf("notices and reports: %d (expected 0)\n", notices.Count);
  std::printf("all goals: %s\n", met ? "met" : "MISSED");
  return notices.Count == 0 ? 0 : 1;
}
