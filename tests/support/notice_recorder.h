// Records what the program shows while a test runs, and puts the previous sink back when
// the recorder goes out of scope, whatever the test does in between.
//
//   {
//     NoticeRecorder notices;
//     ShowNotice("Wrong");          // notices.Texts == {"Wrong"}, nothing on standard error
//   }                               // the sink before the recorder is in force again
//   ReportRecorder reports;  ReportError("Cannot read");  // reports.Texts == {"Cannot read."}
//   NoticeAndReportLog log;  ShowNotice("Wrong");  ReportError("Cannot read");
//                            // log.Log == {"N:Wrong", "R:Cannot read."}
//   SinkScope<&SetNoticeSink> kept;  SetNoticeSink(mine);  // the previous sink back at the end
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "report/notice.h"

namespace fit::testing {

// One of the two sinks of report/notice.h put back, when the scope ends, as it was when
// the scope began; in between the default sink (standard error), unless the test
// installs its own.
template <TextSink (*Install)(TextSink)>
class SinkScope {
 public:
  SinkScope() : previous_(Install({})) {}
  ~SinkScope() { Install(std::move(previous_)); }
  SinkScope(const SinkScope&) = delete;
  SinkScope& operator=(const SinkScope&) = delete;

 private:
  TextSink previous_;
};

// One recorder over one of the two sinks: into its own Texts, or into `log` with each
// text after `prefix`.
template <TextSink (*Install)(TextSink)>
class SinkRecorder {
 public:
  SinkRecorder() {
    Install([this](std::string_view text) { Texts.emplace_back(text); });
  }
  SinkRecorder(std::vector<std::string>& log, std::string prefix) {
    Install([&log, prefix = std::move(prefix)](std::string_view text) {
      log.push_back(prefix + std::string(text));
    });
  }

  std::vector<std::string> Texts;

 private:
  SinkScope<Install> scope_;
};

// The notices of ShowNotice.
using NoticeRecorder = SinkRecorder<&SetNoticeSink>;
// The final texts of ReportError, ReportOutOfMemory and
// ReportCurrentException.
using ReportRecorder = SinkRecorder<&SetErrorReportSink>;

// Both sinks into one log, in the order the texts came: "N:" before a notice, "R:" before
// an error report.
class NoticeAndReportLog {
 public:
  std::vector<std::string> Log;

 private:
  NoticeRecorder notices_{Log, "N:"};
  ReportRecorder reports_{Log, "R:"};
};

}  // namespace fit::testing
