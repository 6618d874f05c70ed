// The two dialogs the user learns of problems by, and their installation as the program's
// notice and error-report sinks.
//
//   ShowNoticeDialog("Linefit", "The string x ...")  modal, centred on the screen, captioned
//       "Linefit", the text as plain text, no icon, one "OK" button that is the default
//       and the escape button (Enter, Esc and a click close it)
//   ShowErrorReportDialog("Linefit", "Floating point division by zero.")  the same with the
//       error icon (the full stop is already in the text)
//
// Both are QMessageBoxes whose objectName is kNoticeDialogName or kErrorReportDialogName,
// so that a test can find the open one among the top-level widgets and close it.
#pragma once

#include <QString>

namespace fit {

inline constexpr const char* kNoticeDialogName = "NoticeDialog";
inline constexpr const char* kErrorReportDialogName = "ErrorReportDialog";

void ShowNoticeDialog(const QString& title, const QString& text);
void ShowErrorReportDialog(const QString& title, const QString& text);

// Installs both dialogs as the sinks of ShowNotice and ReportError (texts arrive as
// UTF-8), captioned with `title`. Each dialog shows its text as ShortenForDialog gives it;
// the sinks installed before or instead of these still receive every text whole.
void InstallDialogs(const QString& title);

}  // namespace fit
