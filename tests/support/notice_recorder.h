// Records what the program shows while a test runs, and puts the previous sink back when
// the recorder goes out of scope, whatever the test does in between.
//
//   {
//     NoticeRecorder notices;
//     ShowNotice("Wrong");          // notices.Texts == {"Wrong"}, nothing on standard error
//   }                               // the sink before the recorder is in force again
//   ReportRecorder reports;  ReportError("Cannot read");  // reports.Texts == {"Cannot read."}
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "report/notice.h"

namespace fit::testing {

// One recorder over one of the two sinks of report/notice.h.
template <TextSink (*Install)(TextSink)>
class SinkRecorder {
 public:
  SinkRecorder()
      : previous_(Install([this](std::string_view text) { Texts.emplace_back(text); })) {}
  ~SinkRecorder() { Install(std::move(previous_)); }
  SinkRecorder(const SinkRecorder&) = delete;
  SinkRecorder& operator=(const SinkRecorder&) = delete;

  std::vector<std::string> Texts;

 private:
  TextSink previous_;
};

// The notices of ShowNotice.
using NoticeRecorder = SinkRecorder<&SetNoticeSink>;
// The final texts of ReportError, ReportOutOfMemory and
// ReportCurrentException.
using ReportRecorder = SinkRecorder<&SetErrorReportSink>;

}  // namespace fit::testing
