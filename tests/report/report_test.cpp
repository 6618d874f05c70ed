#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/arith_error.h"
#include "report/notice.h"

namespace fit {
namespace {

TEST(ReportText, FullStopOnlyAfterBytesBeyondTheStop) {
  const struct {
    const char* text;
    const char* report;
  } cases[] = {
      {"Floating point overflow", "Floating point overflow."},
      {"Done.", "Done."},  // '.' itself: nothing appended
      {"(x)", "(x)"},      // ')' is 0x29, before '.' (0x2E)
      {"end ", "end "},    // blank
      {"a-", "a-"},        // '-' is 0x2D, just before '.'
      {"a/", "a/."},       // '/' is 0x2F, just after '.'
      {"9", "9."},
      {"", ""},
      {"caf\xc3\xa9", "caf\xc3\xa9."},  // a UTF-8 byte above 0x7F
  };
  for (const auto& c : cases) EXPECT_EQ(ReportText(c.text), c.report) << c.text;
}

// Each handler's report goes to the sink its caller hands in, once; a handler that ends
// normally gives none.
TEST(RunEventHandler, ReportsAnArithmeticErrorOnceAndReturns) {
  std::vector<std::string> reports;
  const TextSink record = [&](std::string_view text) { reports.emplace_back(text); };
  bool after = false;
  RunEventHandler(record, [&] {
    throw ArithError(ArithErrorKind::ZeroDivide);
    after = true;
  });
  RunEventHandler(record, [] { throw ArithError(ArithErrorKind::InvalidOp); });
  RunEventHandler(record, [] {});
  RunEventHandler(record, [] { throw std::bad_alloc(); });
  EXPECT_FALSE(after);
  EXPECT_EQ(reports,
            (std::vector<std::string>{"Floating point division by zero.",
                                      "Invalid floating point operation.", "Out of memory."}));
}

// Whatever a handler throws ends it and is reported; nothing leaves RunEventHandler.
TEST(RunEventHandler, ReportsEveryOtherExceptionWithItsMessage) {
  std::vector<std::string> reports;
  const TextSink record = [&](std::string_view text) { reports.emplace_back(text); };
  RunEventHandler(record, [] { throw std::length_error("vector::_M_default_append"); });
  RunEventHandler(record,
                  [] { throw std::invalid_argument("GetNextNumber: positions count from 1"); });
  RunEventHandler(record, [] { throw std::runtime_error("closed."); });
  RunEventHandler(record, [] { throw std::runtime_error(""); });
  RunEventHandler(record, [] { throw 42; });
  EXPECT_EQ(reports, (std::vector<std::string>{"vector::_M_default_append.",
                                               "GetNextNumber: positions count from 1.", "closed.",
                                               "Unexpected error.", "Unexpected error."}));
}

// A sink that throws, or none at all, leaves the one fixed line on standard error.
TEST(RunEventHandler, AReportThatFailsBecomesOneLineOnStandardError) {
  ::testing::internal::CaptureStderr();
  RunEventHandler([](std::string_view) { throw std::bad_alloc(); },
                  [] { throw ArithError(ArithErrorKind::Overflow); });
  RunEventHandler(TextSink(), [] { throw ArithError(ArithErrorKind::Overflow); });
  const std::string written = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(written,
            "Error: the error report could not be shown\n"
            "Error: the error report could not be shown\n");
}

// The text alone, inside a catch block, as a value.
TEST(CurrentExceptionReport, GivesTheReportText) {
  const auto reportOf = [](auto thrower) {
    try {
      thrower();
    } catch (...) {
      return CurrentExceptionReport();
    }
    return std::string("nothing thrown");
  };
  EXPECT_EQ(reportOf([] { throw ArithError(ArithErrorKind::Overflow); }),
            "Floating point overflow.");
  EXPECT_EQ(reportOf([] { throw std::bad_alloc(); }), "Out of memory.");
  EXPECT_EQ(reportOf([] { throw "text"; }), "Unexpected error.");
  EXPECT_EQ(ReportText(kOutOfMemoryText), "Out of memory.");
}

}  // namespace
}  // namespace fit
