// Runs a program as a child process, as a user or a script would: its exit status, what
// it wrote to standard output and standard error, and its peak memory.
//
//   RunChild({.Argv = {"/bin/sh", "-c", "echo out; echo err >&2; exit 3"}})
//       -> {Status 3, Out "out\n", Err "err\n"}
//   RunChild({.Argv = {"/bin/cat"}, .Feed = [](int fd) { write(fd, "ab", 2); }})
//       -> {Status 0, Out "ab"}    (Feed writes standard input while the child runs)
//   RunChild({.Argv = {"/bin/sleep", "60"}, .WhileRunning = [](int pid) { kill(pid, 9); }})
//       -> {Status 128 + 9}    (a child ended by a signal)
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace fit::testing {

struct ChildOptions {
  std::vector<std::string> Argv;  // Argv[0] is the program's path
  // "NAME=value" entries; empty: the test's own environment.
  std::vector<std::string> Environment;
  std::string InputPath = "/dev/null";  // standard input, unless Feed is set
  // Writes standard input through a pipe while the child runs; the pipe is closed after.
  std::function<void(int fd)> Feed;
  // Where standard output goes; empty: a temporary file read back into Out.
  std::string OutPath;
  // Runs once the child has started (and after Feed), given its process id; the child is
  // then waited for.
  std::function<void(int pid)> WhileRunning;
};

struct ChildResult {
  int Status = -1;  // the exit status, or 128 + the signal that ended the child
  std::string Out, Err;
  long MaxRssKb = 0;
};

ChildResult RunChild(const ChildOptions& options);

// The test's environment without the variables named.
//   EnvironmentWithout({"DISPLAY", "WAYLAND_DISPLAY"})
std::vector<std::string> EnvironmentWithout(std::initializer_list<std::string_view> names);

}  // namespace fit::testing
