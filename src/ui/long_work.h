// Long work in the window that is never silent: the window repainted as the work goes on,
// and a window-modal progress dialog once it has run kProgressDelayMs. The busy cursor is
// the caller's (it lifts it while it shows a notice).
//
//   LongWork work(window, "Inserting text…", LongWork::Cancellable);
//   for (...) { ...one piece, a few tens of ms...; if (!work.Step(done, total)) break; }
//
// Step(done, total) lets the event loop run: until the dialog shows, without user input
// (paint events, timers and the like only: the user's keys and clicks wait, so nothing
// edits what the work is changing); once it shows, with all input, which its modality
// keeps from the window. It returns false once the user has cancelled (Cancellable only)
// or the window has been closed: the caller stops and undoes its work. Without Cancel the
// dialog has no button and Esc does not close it.
#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QProgressDialog>
#include <QString>
#include <memory>

namespace fit {

inline constexpr int kProgressDelayMs = 500;
inline constexpr const char* kLongWorkProgressName = "LongWorkProgressDialog";
// The dialog's texts: a paste or drop into the data area, leaving the data area, and a
// calculation.
inline constexpr const char* kInsertProgressText = "Inserting text\u2026";
inline constexpr const char* kExitProgressText = "Reading the data area\u2026";
inline constexpr const char* kCalculationProgressText = "Calculating\u2026";

// The busy cursor for the length of a scope; Suspend() lifts it while a dialog is open, so
// that the dialog shows the ordinary pointer, and Resume() brings it back.
class BusyCursor {
 public:
  BusyCursor() { Resume(); }
  ~BusyCursor() { Suspend(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;

  void Suspend();
  void Resume();

 private:
  bool on_ = false;
};

class LongWork {
 public:
  enum Kind { Cancellable, NotCancellable };
  LongWork(QWidget* window, const QString& label, Kind kind);
  ~LongWork();
  LongWork(const LongWork&) = delete;
  LongWork& operator=(const LongWork&) = delete;

  bool Step(qint64 done, qint64 total);

 private:
  QPointer<QWidget> window_;
  QString label_;
  Kind kind_;
  QElapsedTimer clock_;
  std::unique_ptr<QProgressDialog> dialog_;
};

}  // namespace fit
