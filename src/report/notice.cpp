/*
 * Passes texts to one of two replaceable sinks, one for notices and one for error reports, and
 * writes to standard error while the chosen sink is empty. Error texts go through ReportText
 * before Report hands them on, while notices go out unchanged.
 */
#include "report/notice.h"

#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <utility>

namespace fit {
namespace {

// Built on first use, so a sink can be installed even during static initialisation.
TextSink& NoticeSink() {
  static TextSink sink;
  return sink;
}

TextSink& ReportSink() {
  static TextSink sink;
  return sink;
}

void Report(const std::string& text) {
  if (ReportSink())
    ReportSink()(text);
  else
    WriteToStandardError(text);
}

}  // namespace

std::string ReportText(std::string_view text) {
  std::string out(text);
  // Compared as unsigned, so a UTF-8 text ending in a byte of 0x80 or above also gets its full
  // stop.
  if (!out.empty() && static_cast<unsigned char>(out.back()) > static_cast<unsigned char>('.'))
    out.push_back('.');
  return out;
}

void ShowNotice(std::string_view text) {
  if (NoticeSink())
    NoticeSink()(text);
  else
    WriteToStandardError(text);
}

void ReportOutOfMemory() {
  Report(ReportText("Out of memory"));
}

void ReportError(std::string_view text) {
  Report(ReportText(text));
}

void ReportCurrentException() noexcept {
  constexpr std::string_view kUnexpected = "Unexpected error";
  try {
    try {
      // Rethrown so that its type picks the text; bad_alloc is caught first because it derives
      // from std::exception.
      throw;
    } catch (const std::bad_alloc&) {
      ReportOutOfMemory();
    } catch (const std::exception& error) {
      const char* what = error.what();
      Report(ReportText(what == nullptr || *what == '\0' ? kUnexpected : what));
    } catch (...) {
      Report(ReportText(kUnexpected));
    }
  } catch (...) {
    // The report itself failed; this line needs no allocation.
    std::fputs("Error: the error report could not be shown\n", stderr);
  }
}

void WriteToStandardError(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fputc('\n', stderr);
}

TextSink SetNoticeSink(TextSink sink) {
  TextSink previous = std::exchange(NoticeSink(), std::move(sink));
  return previous ? previous : TextSink(WriteToStandardError);
}

TextSink SetErrorReportSink(TextSink sink) {
  TextSink previous = std::exchange(ReportSink(), std::move(sink));
  return previous ? previous : TextSink(WriteToStandardError);
}

}  // namespace fit
