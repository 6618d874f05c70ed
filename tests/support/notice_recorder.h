// Records what a test's window tells its user. Each recorder is a value the test makes
// first and hands to the window it makes (Messages(), for the window tests only: defined in
// window_support.h); it records what that window tells and nothing any other window tells.
// A kind the recorder does not take goes to standard error, the text and a line break.
//
//   NoticeRecorder notices;
//   auto form = ShownForm(notices.Messages());
//   // form's notice "Wrong"        -> notices.Texts == {"Wrong"}, nothing on standard error
//   // form's report "Cannot read." -> "Cannot read.\n" on standard error
//   ReportRecorder reports;       // reports into reports.Texts, notices to standard error
//   NoticeAndReportLog log;       // form's notice "Wrong", then report "Cannot read."
//                                 //   -> log.Log == {"N:Wrong", "R:Cannot read."}
//   RunEventHandler(log.ReportSink(), handler);  // without a window: the sinks themselves
//
// A recorder outlives the windows it is handed to (make it before them), and is neither
// copied nor moved, since they hold on to it.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "report/notice.h"

namespace fit {
struct UserMessages;
}

namespace fit::testing {

// Each text and a line break to standard error.
inline TextSink StandardErrorSink() {
  return [](std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
  };
}

enum class MessageKind { Notice, Report };

// The texts of one kind, in the order they came.
template <MessageKind Kind>
class MessageRecorder {
 public:
  MessageRecorder() = default;
  MessageRecorder(const MessageRecorder&) = delete;
  MessageRecorder& operator=(const MessageRecorder&) = delete;

  TextSink Sink() {
    return [this](std::string_view text) { Texts.emplace_back(text); };
  }
  // This recorder for its kind, standard error for the other.
  inline UserMessages Messages();

  std::vector<std::string> Texts;
};

// The notices, and the final texts of the reports (ReportText applied).
using NoticeRecorder = MessageRecorder<MessageKind::Notice>;
using ReportRecorder = MessageRecorder<MessageKind::Report>;

// Both kinds into one log, in the order the texts came: "N:" before a notice, "R:" before
// a report.
class NoticeAndReportLog {
 public:
  NoticeAndReportLog() = default;
  NoticeAndReportLog(const NoticeAndReportLog&) = delete;
  NoticeAndReportLog& operator=(const NoticeAndReportLog&) = delete;

  TextSink NoticeSink() { return Into("N:"); }
  TextSink ReportSink() { return Into("R:"); }
  inline UserMessages Messages();

  std::vector<std::string> Log;

 private:
  TextSink Into(std::string prefix) {
    return [this, prefix = std::move(prefix)](std::string_view text) {
      Log.push_back(prefix + std::string(text));
    };
  }
};

}  // namespace fit::testing
