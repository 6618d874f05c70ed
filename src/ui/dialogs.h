// The two dialogs the user learns of problems by: the one place that shows the notices and
// reports the rest of the program returns as text.
//
//   ShowNoticeDialog("Linefit", "The string x ...")  modal, centred on the screen, captioned
//       "Linefit", the text (UTF-8) as plain text, no icon, one "OK" button that is the
//       default and the escape button (Enter, Esc and a click close it)
//   ShowErrorReportDialog("Linefit", "Floating point division by zero.")  the same with the
//       error icon (the full stop is already in the text)
//
// Within a NoticeSeries (one exit of the data area), the second and every later notice
// dialog has a second button, "Skip the rest", after OK; OK stays the default and the
// escape button. EndNoticeSeries closes the dialog showing and every later one of the
// series is skipped: for closing the program while notices are pending.
//
// Both are QMessageBoxes whose objectName is kNoticeDialogName or kErrorReportDialogName,
// so that a test can find the open one among the top-level widgets and close it.
#pragma once

#include <QString>
#include <functional>
#include <string_view>

namespace fit {

inline constexpr const char* kNoticeDialogName = "NoticeDialog";
inline constexpr const char* kErrorReportDialogName = "ErrorReportDialog";

void ShowNoticeDialog(const QString& title, std::string_view text);

// The notices of one handler, for as long as the object lives; one series at a time (an
// inner one is inert). Outside a series the notice dialog has OK only.
class NoticeSeries {
 public:
  NoticeSeries();
  ~NoticeSeries();
  NoticeSeries(const NoticeSeries&) = delete;
  NoticeSeries& operator=(const NoticeSeries&) = delete;

  bool SkipChosen() const { return skip_; }  // "Skip the rest" was pressed
  bool Ended() const { return ended_; }      // EndNoticeSeries was called

 private:
  friend void ShowNoticeDialog(const QString& title, std::string_view text);
  friend void EndNoticeSeries();
  bool active_ = false;
  bool skip_ = false;
  bool ended_ = false;
  int shown_ = 0;
};

// Ends the series running, if any: its open notice dialog closes at once and Ended() is
// set. Outside a series, nothing happens.
void EndNoticeSeries();

// True while a notice dialog of the running series is open: the window behind it is
// blocked and Qt drops its close requests (see close_request.h).
bool NoticeDialogOpen();

void ShowErrorReportDialog(const QString& title, std::string_view text);

// How a window tells its user of a problem: the notices and reports the rest of the program
// returns as text go to these two, which the window and its controls hold as a value. A
// report's text is final (ReportText applied); both texts are UTF-8.
struct UserMessages {
  std::function<void(std::string_view text)> Notice;
  std::function<void(std::string_view report)> Report;
};

// The two dialogs above, captioned with `title`. Each dialog shows its text as
// ShortenForDialog gives it for the widest word the dialog's text can show on its screen
// (a word that fits is shown whole, whatever its length).
//   DialogMessages("Linefit").Notice(text)   -> ShowNoticeDialog("Linefit", text)
//   DialogMessages("Linefit").Report(report) -> ShowErrorReportDialog("Linefit", report)
UserMessages DialogMessages(const QString& title);

}  // namespace fit
