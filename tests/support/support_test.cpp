// The test-support library checks what it promises, so that a test built on it cannot
// pass by a helper's fault.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "support/bits.h"
#include "support/child_process.h"
#include "support/expect_throw.h"
#include "support/notice_recorder.h"

namespace fit::testing {
namespace {

// Each recorder takes only what is sent to its own sinks, whatever other recorders live
// beside or inside it; the log keeps both kinds in the order they came.
TEST(NoticeRecorderTest, EachRecorderTakesOnlyItsOwnSinksTexts) {
  NoticeRecorder outer;
  // Made before the inner recorders and used during and after their lives, to show that a sink
  // stays tied to the recorder it came from.
  const TextSink toOuter = outer.Sink();
  {
    NoticeAndReportLog log;
    NoticeRecorder inner;
    ReportRecorder reports;
    inner.Sink()("inner");
    log.ReportSink()("Cannot read.");
    toOuter("outer");
    log.NoticeSink()("logged");
    reports.Sink()("Reported.");
    EXPECT_EQ(inner.Texts, std::vector<std::string>{"inner"});
    EXPECT_EQ(log.Log, (std::vector<std::string>{"R:Cannot read.", "N:logged"}));
    EXPECT_EQ(reports.Texts, std::vector<std::string>{"Reported."});
  }
  toOuter("after");
  EXPECT_EQ(outer.Texts, (std::vector<std::string>{"outer", "after"}));
  ::testing::internal::CaptureStderr();
  StandardErrorSink()("Unrecorded.");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Unrecorded.\n");
}

void Throws(const char* message) {
  throw std::invalid_argument(message);
}

TEST(ExpectThrowMsgTest, ChecksTypeAndMessage) {
  EXPECT_THROW_MSG(Throws("bad"), std::invalid_argument, "bad");
  EXPECT_NONFATAL_FAILURE(EXPECT_THROW_MSG(Throws("bad"), std::invalid_argument, "good"),
                          "saying \"bad\", expected \"good\"");
  // Both types derive from std::logic_error and neither from the other, so the exception passes
  // the typed handler and reaches the catch-all.
  EXPECT_NONFATAL_FAILURE(EXPECT_THROW_MSG(Throws("bad"), std::out_of_range, "bad"),
                          "another type");
  EXPECT_NONFATAL_FAILURE(EXPECT_THROW_MSG((void)0, std::invalid_argument, "bad"), "threw nothing");
}

TEST(SameBitsTest, TellsTheZerosApart) {
  // Exponent 0x3FFF stands for 2^0, and the top two bits of the significand give 1 + 1/2 = 1.5.
  EXPECT_SAME_BITS(FromBits(false, 0x3FFF, 0xC000000000000000ULL), 1.5L);
  // The two zeros compare equal with ==, so only a comparison of the bits, sign included, can fail
  // here.
  EXPECT_NONFATAL_FAILURE(EXPECT_SAME_BITS(0.0L, -0.0L),
                          "is 0000:0000000000000000 (0x0p+0), expected -0.0L = "
                          "-0000:0000000000000000 (-0x0p+0)");
}

ChildOptions Shell(const char* script) {
  ChildOptions options;
  options.Argv = {"/bin/sh", "-c", script};
  return options;
}

TEST(RunChildTest, StatusStreamsAndInput) {
  const ChildResult r = RunChild(Shell("echo out; echo err >&2; exit 3"));
  EXPECT_EQ(r.Status, 3);
  EXPECT_EQ(r.Out, "out\n");
  EXPECT_EQ(r.Err, "err\n");
  ChildOptions cat = Shell("cat");
  // cat ends only at the end of its input, so this run also shows that RunChild closes the pipe
  // after Feed.
  cat.Feed = [](int fd) { EXPECT_EQ(write(fd, "ab", 2), 2); };
  const ChildResult fed = RunChild(cat);
  EXPECT_EQ(fed.Status, 0);
  EXPECT_EQ(fed.Out, "ab");
  // $$ is the shell's own id: the process waited for is the one the signal ends.
  EXPECT_EQ(RunChild(Shell("kill -9 $$")).Status, 128 + 9);
  // WhileRunning sees the child itself, before it is waited for.
  ChildOptions sleeper = Shell("echo started; exec sleep 60");
  int seen = 0;
  sleeper.WhileRunning = [&](int pid) {
    seen = pid;
    EXPECT_EQ(kill(pid, SIGTERM), 0);
  };
  const ChildResult ended = RunChild(sleeper);
  EXPECT_GT(seen, 0);
  EXPECT_EQ(ended.Status, 128 + SIGTERM);
}

TEST(RunChildTest, EnvironmentWithoutDropsExactlyTheNames) {
  // One name is the beginning of the other, so a match by prefix alone would drop both. They are
  // set before EnvironmentWithout copies the environment.
  setenv("FIT_SUPPORT_DROPPED", "1", 1);
  setenv("FIT_SUPPORT_DROPPED_NOT", "2", 1);
  ChildOptions env = Shell("env | grep ^FIT_SUPPORT_ | sort");
  env.Environment = EnvironmentWithout({"FIT_SUPPORT_DROPPED"});
  const ChildResult r = RunChild(env);
  // Removed before the check, so that later tests in this process do not inherit them.
  unsetenv("FIT_SUPPORT_DROPPED");
  unsetenv("FIT_SUPPORT_DROPPED_NOT");
  EXPECT_EQ(r.Out, "FIT_SUPPORT_DROPPED_NOT=2\n");
}

}  // namespace
}  // namespace fit::testing
