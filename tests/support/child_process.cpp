/*
 * Starts a program with posix_spawn, waits for it and gathers its results. Standard output and
 * error go to files, not pipes, so a child that writes a lot need not wait for its parent to drain
 * them; the files are read back after the wait. In between, Feed and then WhileRunning run on the
 * caller's thread, so the wait starts only when both have returned.
 */
#include "support/child_process.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "support/temp_files.h"

extern char** environ;

namespace fit::testing {
namespace {

// A new empty file in the temporary directory, for one stream of one child.
std::string TempFile() {
  const char* dir = std::getenv("TMPDIR");
  std::string path = std::string(dir != nullptr ? dir : "/tmp") + "/fit_child_XXXXXX";
  const int fd = mkstemp(path.data());
  EXPECT_NE(fd, -1) << "cannot create " << path;
  if (fd != -1) close(fd);
  return path;
}

// The pointers lead into `texts`, which must outlive them unchanged; the null at the end is how
// posix_spawn finds the end of argv and of the environment.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& t : texts) pointers.push_back(t.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

std::vector<std::string> EnvironmentWithout(std::initializer_list<std::string_view> names) {
  std::vector<std::string> kept;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry(*e);
    bool dropped = false;
    // The '=' must follow the name directly: "DISPLAY" drops "DISPLAY=:0" but keeps "DISPLAY_X=1".
    // The size test comes first, so that entry[name.size()] stays in range.
    for (std::string_view name : names)
      dropped |= entry.size() > name.size() && entry.starts_with(name) && entry[name.size()] == '=';
    if (!dropped) kept.emplace_back(entry);
  }
  return kept;
}

ChildResult RunChild(const ChildOptions& options) {
  std::vector<std::string> argvText = options.Argv;
  std::vector<std::string> envText =
      options.Environment.empty() ? EnvironmentWithout({}) : options.Environment;
  std::vector<char*> argv = Pointers(argvText);
  std::vector<char*> env = Pointers(envText);

  const std::string out = options.OutPath.empty() ? TempFile() : options.OutPath;
  const std::string err = TempFile();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int pipeFds[2] = {-1, -1};
  if (options.Feed) {
    EXPECT_EQ(pipe(pipeFds), 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[0], 0);
    // Without this the child would itself hold the write end open and never see the end of its
    // input.
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
  } else {
    posix_spawn_file_actions_addopen(&actions, 0, options.InputPath.c_str(), O_RDONLY, 0);
  }
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  EXPECT_EQ(spawned, 0) << "cannot start " << options.Argv[0];
  ChildResult r;
  if (options.Feed) {
    // With the parent's copy of the read end gone, writing to a child that has exited fails
    // instead of blocking on a full pipe.
    close(pipeFds[0]);
    if (spawned == 0) options.Feed(pipeFds[1]);
    close(pipeFds[1]);
  }
  if (spawned == 0 && options.WhileRunning) options.WhileRunning(static_cast<int>(pid));
  if (spawned == 0) {
    int status = 0;
    rusage usage{};
    EXPECT_EQ(wait4(pid, &status, 0, &usage), pid);
    // Signal 9 gives 128 + 9 = 137. A child that never started keeps Status -1.
    r.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.MaxRssKb = usage.ru_maxrss;
  }
  if (options.OutPath.empty()) {
    r.Out = ReadFile(out);
    unlink(out.c_str());
  }
  r.Err = ReadFile(err);
  unlink(err.c_str());
  return r;
}

}  // namespace fit::testing
