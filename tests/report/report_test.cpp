/*
 * Checks which text an exception thrown in an event handler turns into, and where error reports
 * and notices end up. The tests throw from a callable given to RunEventHandler and compare the
 * texts a ReportRecorder collected meanwhile. An installed sink stays in force until it is
 * replaced, so a test that sets one directly keeps the sink it displaced and puts it back. Where
 * standard error is the destination, capture starts before the calls and is read before the
 * comparison.
 */
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/arith_error.h"
#include "report/notice.h"
#include "support/notice_recorder.h"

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

// Four handlers run but three texts are expected: the one that returns normally must add nothing.
TEST(RunEventHandler, ReportsAnArithmeticErrorOnceAndReturns) {
  testing::ReportRecorder reports;
  bool after = false;
  RunEventHandler([&] {
    throw ArithError(ArithErrorKind::ZeroDivide);
    // Not reached; the flag shows that the throw ended the handler and that it was not resumed.
    after = true;
  });
  RunEventHandler([] { throw ArithError(ArithErrorKind::InvalidOp); });
  RunEventHandler([] {});
  RunEventHandler([] { throw std::bad_alloc(); });
  EXPECT_FALSE(after);
  EXPECT_EQ(reports.Texts,
            (std::vector<std::string>{"Floating point division by zero.",
                                      "Invalid floating point operation.", "Out of memory."}));
}

// Whatever a handler throws ends it and is reported; nothing leaves RunEventHandler.
TEST(RunEventHandler, ReportsEveryOtherExceptionWithItsMessage) {
  testing::ReportRecorder reports;
  RunEventHandler([] { throw std::length_error("vector::_M_default_append"); });
  RunEventHandler([] { throw std::invalid_argument("GetNextNumber: positions count from 1"); });
  RunEventHandler([] { throw std::runtime_error("closed."); });
  // An empty what() would give an empty report, so the general text stands in for it, the same as
  // for the int thrown next, which has no message at all.
  RunEventHandler([] { throw std::runtime_error(""); });
  RunEventHandler([] { throw 42; });
  EXPECT_EQ(reports.Texts,
            (std::vector<std::string>{"vector::_M_default_append.",
                                      "GetNextNumber: positions count from 1.", "closed.",
                                      "Unexpected error.", "Unexpected error."}));
}

TEST(RunEventHandler, AReportThatFailsBecomesOneLineOnStandardError) {
  // The sink itself throws, so this covers the fallback: the arithmetic text is lost and a fixed
  // line is written instead.
  auto previous = SetErrorReportSink([](std::string_view) { throw std::bad_alloc(); });
  ::testing::internal::CaptureStderr();
  RunEventHandler([] { throw ArithError(ArithErrorKind::Overflow); });
  const std::string written = ::testing::internal::GetCapturedStderr();
  SetErrorReportSink(previous);
  EXPECT_EQ(written, "Error: the error report could not be shown\n");
}

// With no sink installed both texts go to standard error, one line each, and the sink that
// SetNoticeSink hands back writes there too.
TEST(ShowNotice, DefaultSinkWritesOneLineToStandardError) {
  const TextSink installed = SetNoticeSink({});
  const TextSink installedReport = SetErrorReportSink({});
  ::testing::internal::CaptureStderr();
  ShowNotice("a notice");
  RunEventHandler([] { throw ArithError(ArithErrorKind::ZeroDivide); });
  // Restores the earlier sink and at the same time fetches the one in force, here the default, so
  // that it can be called directly.
  const TextSink returned = SetNoticeSink(installed);
  returned("passed on");
  const std::string written = ::testing::internal::GetCapturedStderr();
  // Restored before ASSERT_TRUE, which leaves the test at once when it fails.
  SetErrorReportSink(installedReport);
  ASSERT_TRUE(returned);
  EXPECT_EQ(written, "a notice\nFloating point division by zero.\npassed on\n");
}

TEST(ShowNotice, GoesToTheInstalledSinkUnchanged) {
  testing::NoticeRecorder notices;
  // The text ends in a letter, which ReportText would follow with a full stop; a notice keeps its
  // exact bytes, double blank included.
  ShowNotice("LeastSquares() Error - X or Y  values cannot all be the same");
  EXPECT_EQ(notices.Texts, std::vector<std::string>{
                               "LeastSquares() Error - X or Y  values cannot all be the same"});
}

}  // namespace
}  // namespace fit
