#include "report/notice.h"

#include <cstdio>
#include <string>
#include <utility>

namespace fit {
namespace {

void WriteLine(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fputc('\n', stderr);
}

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
    WriteLine(text);
}

}  // namespace

void ShowNotice(std::string_view text) {
  if (NoticeSink())
    NoticeSink()(text);
  else
    WriteLine(text);
}

void ReportArithError(const EArithError& error) {
  Report(ReportText(error.what()));
}

void ReportOutOfMemory() {
  Report(ReportText("Out of memory"));
}

void ReportError(std::string_view text) {
  Report(ReportText(text));
}

TextSink SetNoticeSink(TextSink sink) {
  return std::exchange(NoticeSink(), std::move(sink));
}

TextSink SetErrorReportSink(TextSink sink) {
  return std::exchange(ReportSink(), std::move(sink));
}

}  // namespace fit
