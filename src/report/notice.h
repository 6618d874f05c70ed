// The two ways the program tells the user of a problem, without any GUI dependency.
//
// ShowNotice shows the notice of the program's own checks (a failed fit, a bad number)
// and returns when the user has closed it. ReportError shows the top-level report of a
// failure (an arithmetic error, a file that cannot be read), with ReportText's full stop
// rule applied. What "show" means is installed by the window side (the real modal dialogs)
// or by a test (a recorder). With nothing installed, both write the text as one line to
// standard error.
//
//   ReportText("Floating point overflow")      -> "Floating point overflow."
//   ReportText("Done.")                        -> "Done."   (nothing after '.')
//   ReportText("(x)")                          -> "(x)"     (')' comes before '.')
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace fit {

using TextSink = std::function<void(std::string_view text)>;

// The text of the top-level report: a full stop is appended when the last byte of `text`
// comes after '.' in byte order. An empty text stays empty.
std::string ReportText(std::string_view text);

void ShowNotice(std::string_view text);
// The top-level report of any failure the user must learn of (an arithmetic error's text,
// a file that cannot be read or written), with ReportText's full stop rule.
void ReportError(std::string_view text);
// The same report for an allocation that failed (a paste larger than memory allows):
// "Out of memory." The program carries on with what it had.
void ReportOutOfMemory();

// Install a sink; an empty function restores the default. Returns the previous sink, or
// the default one (WriteToStandardError) when none was installed, so what is returned can
// always be called: a hook that passes each text on to the previous sink needs no default
// of its own.
TextSink SetNoticeSink(TextSink sink);
// The report sink receives the final text (already passed through ReportText).
TextSink SetErrorReportSink(TextSink sink);

// The default sink of both: `text` and a line break on standard error.
void WriteToStandardError(std::string_view text);

// The top-level report of the exception being handled; call it only inside a catch block.
// The text is ReportText of, in this order: "Out of memory" for a failed allocation;
// what() of any other std::exception (an arithmetic error's text, core/arith_error.h, or
// a bug such as an invalid argument, shown rather than ending the program); "Unexpected
// error" for anything else or an empty what(). A report that cannot be shown (its own allocation
// fails, or the sink throws) becomes one fixed line on standard error: nothing leaves this
// function.
void ReportCurrentException() noexcept;

// Runs `handler` as one event handler: any exception ends it and is reported once by
// ReportCurrentException; the call then returns normally. Use at every point where control
// returns to the GUI toolkit, so that no exception unwinds through its frames.
template <class F>
void RunEventHandler(F&& handler) noexcept {
  try {
    handler();
  } catch (...) {
    ReportCurrentException();
  }
}

}  // namespace fit
