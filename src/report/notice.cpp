/*
 * Turns the exception being handled into text and passes it to a sink, with a fixed stderr line
 * when either step fails.
 */
#include "report/notice.h"

#include <cstdio>
#include <exception>
#include <new>
#include <string>

namespace fit {

std::string ReportText(std::string_view text) {
  std::string out(text);
  // Compared unsigned, so a UTF-8 ending such as 0xA9 ranks above '.' (0x2E) and gets its full
  // stop.
  if (!out.empty() && static_cast<unsigned char>(out.back()) > static_cast<unsigned char>('.'))
    out.push_back('.');
  return out;
}

std::string CurrentExceptionReport() noexcept {
  constexpr std::string_view kUnexpected = "Unexpected error";
  try {
    try {
      // Rethrows the current exception so the handlers below can sort it by type; with none
      // active, std::terminate runs.
      throw;
    } catch (const std::bad_alloc&) {
      return ReportText(kOutOfMemoryText);  // short enough to need no allocation
    } catch (const std::exception& error) {
      const char* what = error.what();
      return ReportText(what == nullptr || *what == '\0' ? kUnexpected : what);
    } catch (...) {
      return ReportText(kUnexpected);
    }
  } catch (...) {
    return {};
  }
}

void ShowCurrentExceptionReport(const TextSink& show) noexcept {
  try {
    const std::string text = CurrentExceptionReport();
    if (!text.empty()) {
      show(text);
      return;
    }
  } catch (...) {
  }
  // The report itself failed; this line needs no allocation.
  std::fputs("Error: the error report could not be shown\n", stderr);
}

}  // namespace fit
