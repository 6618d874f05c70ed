// The built program as a user's shell sees it.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/run_linefit.h"

namespace fit::testing {
namespace {

ChildOptions InEnvironment(std::vector<std::string> environment) {
  ChildOptions options;
  options.Environment = std::move(environment);
  return options;
}

TEST(Program, AnswersWithoutADisplay) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string out, err;
  };
  const Case cases[] = {
      {{"--version"},
       0,
       "linefit " FIT_VERSION "\nCopyright (c) 2026 The LineFit developers\n"
       "MIT License: free to use, copy, modify and distribute, without any warranty;\n"
       "see /usr/share/doc/linefit/copyright.\n",
       ""},
      {{"--frobnicate"}, 2, "", "linefit: unknown option '--frobnicate'; try 'linefit --help'\n"},
      {{"one.txt", "two.txt"}, 2, "", "linefit: one FILE at most, 2 given; try 'linefit --help'\n"},
      // An ill-formed byte is shown as U+FFFD, whatever the terminal.
      {{"--fr\xF6"}, 2, "", "linefit: unknown option '--fr\\xf6'; try 'linefit --help'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const ChildResult run = RunLinefit(c.arguments);
    EXPECT_EQ(run.Status, c.status);
    EXPECT_EQ(run.Out, c.out);
    EXPECT_EQ(run.Err, c.err);
  }
}

// The window without a display: one line naming the way out, status 2, and never Qt's
// abort. (A platform that draws without one, offscreen, starts: see the SIGTERM test.)
TEST(Program, SaysWhenThereIsNoDisplay) {
  const std::string message =
      "linefit: no display to open the window on; set DISPLAY or WAYLAND_DISPLAY, or use "
      "--batch\n";
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    const char* platformVariable;  // nullptr: unset
  } cases[] = {
      {"nothing set", {}, nullptr},
      {"an unknown platform", {"points.txt"}, "no-such-platform"},
      {"X11 named without DISPLAY", {}, "xcb"},
      {"the option wins over the variable", {"-platform", "xcb"}, "offscreen"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ChildResult run =
        RunLinefit(c.arguments, InEnvironment(WithoutDisplay(c.platformVariable)));
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err, message);
  }
}

// A display left from a session that has ended: one line naming it, status 2, never Qt's
// five lines and its abort.
TEST(Program, SaysWhenTheDisplayIsGone) {
  // A display number whose socket no server here has.
  int number = 4711;
  while (access(std::string("/tmp/.X11-unix/X").append(std::to_string(number)).c_str(), F_OK) == 0)
    ++number;
  for (const std::string& display :
       {std::string(":").append(std::to_string(number)),
        std::string("unix:").append(std::to_string(number)).append(".0")}) {
    SCOPED_TRACE(display);
    std::vector<std::string> environment = WithoutDisplay(nullptr);
    environment.push_back("DISPLAY=" + display);
    const ChildResult run = RunLinefit({}, InEnvironment(environment));
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err, "linefit: the display " + display +
                           " does not answer (a closed session?); open the window on another "
                           "one, or use --batch\n");
  }
}

// True once the process catches SIGTERM (bit 15 of SigCgt in /proc/PID/status).
bool CatchesSigterm(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("SigCgt:"))
      return (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1;
  return false;
}

// True once the program has installed its handler, within 30 seconds.
bool WaitUntilCatchesSigterm(int pid) {
  for (int i = 0; i < 600; ++i) {
    if (CatchesSigterm(pid)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

TEST(Program, QuitsCleanlyOnSigtermAndSigint) {
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    bool caught = false;
    ChildOptions options = InEnvironment(WithoutDisplay("offscreen"));
    options.WhileRunning = [&](int pid) {
      caught = WaitUntilCatchesSigterm(pid);
      // Not caught in time: ended all the same, and the test fails.
      kill(pid, caught ? signal : SIGKILL);
    };
    const ChildResult run = RunLinefit({}, options);
    EXPECT_TRUE(caught);
    EXPECT_EQ(run.Status, 0) << run.Err;
  }
}

// False once the process has ended (a zombie not yet waited for counts as ended).
bool Running(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("State:")) return line.find('Z') == std::string::npos;
  return false;
}

// Waits, at most `limitMs` (a guard against a hang, never a measure), until the watch has
// seen the file closed `closes` times after reading; false if it has not. The watch must
// report the opens too: the kernel folds two like events in a row into one.
bool WaitForCloses(int watch, int closes, int limitMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  alignas(inotify_event) char buffer[4096];
  while (closes > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd ready{watch, POLLIN, 0};
    if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) return false;
    const ssize_t got = read(watch, buffer, sizeof buffer);
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      if (event->mask & IN_CLOSE_NOWRITE) --closes;
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  return true;
}

// Waits, at most `limitMs`, until the process has ended.
bool WaitUntilEnded(int pid, int limitMs) {
  for (int waited = 0; waited < limitMs; waited += 20) {
    if (!Running(pid)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return !Running(pid);
}

// A file of 10^5 bad lines opens with a notice that waits for an answer, which no one
// gives; the signal ends the program all the same, with status 0. The window reads the
// file twice before the notice: its head for the import choice, then the whole.
TEST(Program, SignalWithANoticeShowingEndsTheProgram) {
  const std::string path =
      ::testing::TempDir() + "linefit_bad_" + std::to_string(getpid()) + ".txt";
  {
    std::ofstream file(path, std::ios::binary);
    for (int j = 0; j < 100000; ++j) file << "bad" << j << " 1\n";
    ASSERT_TRUE(file.good());
  }
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    const int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, path.c_str(), IN_OPEN | IN_CLOSE_NOWRITE), 0);
    bool caught = false, readThrough = false, running = false, ended = false;
    ChildOptions options = InEnvironment(WithoutDisplay("offscreen"));
    options.WhileRunning = [&](int pid) {
      caught = WaitUntilCatchesSigterm(pid);
      readThrough = caught && WaitForCloses(watch, 2, 60000);
      running = readThrough && Running(pid);
      kill(pid, running ? signal : SIGKILL);
      ended = WaitUntilEnded(pid, 60000);
      if (!ended) kill(pid, SIGKILL);
    };
    const ChildResult run = RunLinefit({path}, options);
    close(watch);
    ASSERT_TRUE(caught);
    ASSERT_TRUE(readThrough) << "the file was not read through";
    ASSERT_TRUE(running) << "the program ended before the signal";
    EXPECT_TRUE(ended) << "the signal left the program running";
    EXPECT_EQ(run.Status, 0) << run.Err;
  }
  std::remove(path.c_str());
}

}  // namespace
}  // namespace fit::testing
