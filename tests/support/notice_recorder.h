// Records what the windows of a test tell their user. A window made with TestMessages()
// (window_support.h) hands each notice and each report to the innermost live route of its
// kind; with none, the text and a line break go to standard error. Routes end with their
// scope, in any order.
//
//   {
//     NoticeRecorder notices;
//     messages.Notice("Wrong");     // notices.Texts == {"Wrong"}, nothing on standard error
//   }                               // the route before the recorder is in force again
//   ReportRecorder reports;  messages.Report("Cannot read.");  // reports.Texts == {"Cannot read."}
//   NoticeAndReportLog log;  messages.Notice("Wrong");  messages.Report("Cannot read.");
//                            // log.Log == {"N:Wrong", "R:Cannot read."}
//   MessageRoute mine(MessageKind::Notice, [](std::string_view text) { ... });
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "report/notice.h"

namespace fit::testing {

enum class MessageKind { Notice, Report };

// One route for the texts of one kind, for as long as it lives.
class MessageRoute {
 public:
  MessageRoute(MessageKind kind, TextSink to) : kind_(kind), to_(std::move(to)) {
    Routes().push_back(this);
  }
  ~MessageRoute() { std::erase(Routes(), this); }
  MessageRoute(const MessageRoute&) = delete;
  MessageRoute& operator=(const MessageRoute&) = delete;

  // `text` to the innermost route of `kind`, else to standard error.
  static void Send(MessageKind kind, std::string_view text) {
    const std::vector<MessageRoute*>& routes = Routes();
    const auto it = std::find_if(routes.rbegin(), routes.rend(),
                                 [kind](const MessageRoute* r) { return r->kind_ == kind; });
    if (it != routes.rend()) {
      (*it)->to_(text);
      return;
    }
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
  }

 private:
  static std::vector<MessageRoute*>& Routes() {
    static std::vector<MessageRoute*> routes;
    return routes;
  }

  MessageKind kind_;
  TextSink to_;
};

// One recorder of one kind: into its own Texts, or into `log` with each text after `prefix`.
template <MessageKind Kind>
class MessageRecorder {
 public:
  MessageRecorder() : route_(Kind, [this](std::string_view text) { Texts.emplace_back(text); }) {}
  MessageRecorder(std::vector<std::string>& log, std::string prefix)
      : route_(Kind, [&log, prefix = std::move(prefix)](std::string_view text) {
          log.push_back(prefix + std::string(text));
        }) {}

  std::vector<std::string> Texts;

 private:
  MessageRoute route_;
};

// The notices, and the final texts of the reports (ReportText applied).
using NoticeRecorder = MessageRecorder<MessageKind::Notice>;
using ReportRecorder = MessageRecorder<MessageKind::Report>;

// Both kinds into one log, in the order the texts came: "N:" before a notice, "R:" before
// a report.
class NoticeAndReportLog {
 public:
  std::vector<std::string> Log;

 private:
  NoticeRecorder notices_{Log, "N:"};
  ReportRecorder reports_{Log, "R:"};
};

}  // namespace fit::testing
