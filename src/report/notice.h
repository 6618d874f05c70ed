// How the program words the reports of its failures, without any GUI dependency. Nothing
// here shows anything: a notice of the program's own checks (a failed fit, a bad number)
// comes back as text from the function that found it, and the top-level report of a failure
// (an arithmetic error, a file that cannot be read) is made here as text; the window shows
// both in its dialogs, the batch mode writes them to standard error.
//
//   ReportText("Floating point overflow")      -> "Floating point overflow."
//   ReportText("Done.")                        -> "Done."   (nothing after '.')
//   ReportText("(x)")                          -> "(x)"     (')' comes before '.')
//   RunEventHandler(show, [] { throw ArithError(ArithErrorKind::Overflow); })
//                                              -> show("Floating point overflow.")
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace fit {

// Where a caller wants a text shown (a dialog, a stream).
using TextSink = std::function<void(std::string_view text)>;

// The text of the top-level report: a full stop is appended when the last byte of `text`
// comes after '.' in byte order. An empty text stays empty.
std::string ReportText(std::string_view text);

// The report of an allocation that failed (a paste larger than memory allows), before
// ReportText: "Out of memory." The program carries on with what it had.
inline constexpr const char* kOutOfMemoryText = "Out of memory";

// The top-level report of the exception being handled; call it only inside a catch block.
// The text is ReportText of, in this order: "Out of memory" for a failed allocation;
// what() of any other std::exception (an arithmetic error's text, core/arith_error.h, or
// a bug such as an invalid argument, shown rather than ending the program); "Unexpected
// error" for anything else or an empty what(). Empty only when the text itself cannot be
// made (its own allocation fails).
std::string CurrentExceptionReport() noexcept;

// Hands the report of the exception being handled to `show`; call it only inside a catch
// block. A report that cannot be shown (its text cannot be made, or `show` throws) becomes
// one fixed line on standard error: nothing leaves this function.
void ShowCurrentExceptionReport(const TextSink& show) noexcept;

// Runs `handler` as one event handler: any exception ends it and its report is handed to
// `show` once (ShowCurrentExceptionReport); the call then returns normally. Use at every
// point where control returns to the GUI toolkit, so that no exception unwinds through its
// frames.
template <class F>
void RunEventHandler(const TextSink& show, F&& handler) noexcept {
  try {
    handler();
  } catch (...) {
    ShowCurrentExceptionReport(show);
  }
}

}  // namespace fit
