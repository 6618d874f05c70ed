// The batch mode as a user runs it: the real executable as its own process, without any
// display, its exit status, standard output and standard error.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <locale.h>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

const std::string kBuiltIn =
    "   1.0,   2.1\n   2.0,   3.9\n   3.0,   6.1\n   4.0,   7.9\n   5.0,  11.0\n";
const std::string kBuiltInCaptions =
    "Best fit line Y=   2.2X -    0.3\nCorrelation Coefficient (R)= 0.9946\nR Squared = 0.9893\n";
const std::string kFitFailure = "LeastSquares() Error - X or Y  values cannot all be the same\n";

std::string TempDir() {
  static const std::string dir = [] {
    std::string d = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                    "/linefit_process_XXXXXX";
    EXPECT_NE(mkdtemp(d.data()), nullptr);
    return d;
  }();
  return dir;
}

std::string WriteFile(const std::string& name, const std::string& text) {
  const std::string path = TempDir() + "/" + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct ProcessResult {
  int Status = -1;
  std::string Out, Err;
  long MaxRssKb = 0;
};

// Runs the program with `args` in an environment without any display and with a platform
// plugin that does not exist (an application object would abort): standard input
// from `input` (a path) or from `feed` (written through a pipe while the program runs).
ProcessResult RunLinefit(const std::vector<std::string>& args,
                         const std::string& input = "/dev/null",
                         const std::function<void(int)>& feed = {},
                         const std::string& outPath = "") {
  std::vector<std::string> envText;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry(*e);
    if (entry.starts_with("DISPLAY=") || entry.starts_with("WAYLAND_DISPLAY=") ||
        entry.starts_with("QT_QPA_PLATFORM="))
      continue;
    envText.emplace_back(entry);
  }
  envText.emplace_back("QT_QPA_PLATFORM=no-such-platform");
  std::vector<char*> env;
  for (std::string& e : envText) env.push_back(e.data());
  env.push_back(nullptr);

  std::vector<std::string> argvText = {FIT_PROGRAM};
  argvText.insert(argvText.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argvText) argv.push_back(a.data());
  argv.push_back(nullptr);

  const std::string out = outPath.empty() ? TempDir() + "/stdout" : outPath;
  const std::string err = TempDir() + "/stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int pipeFds[2] = {-1, -1};
  if (feed) {
    EXPECT_EQ(pipe(pipeFds), 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[0], 0);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
  } else {
    posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  }
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  if (feed) {
    close(pipeFds[0]);
    feed(pipeFds[1]);
    close(pipeFds[1]);
  }
  int status = 0;
  rusage usage{};
  EXPECT_EQ(wait4(pid, &status, 0, &usage), pid);
  ProcessResult r;
  r.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.Out = outPath.empty() ? ReadFile(out) : "";
  r.Err = ReadFile(err);
  r.MaxRssKb = usage.ru_maxrss;
  return r;
}

TEST(BatchProcess, FileStandardInputAndDashGiveTheSameCaptions) {
  const std::string file = WriteFile("builtin.txt", kBuiltIn);
  for (const ProcessResult& r : {RunLinefit({"--batch", file}), RunLinefit({"--batch"}, file),
                                 RunLinefit({"--batch", "-"}, file)}) {
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Out, kBuiltInCaptions);
    EXPECT_EQ(r.Err, "");
  }
}

TEST(BatchProcess, NoticesAndReportsOneLineEach) {
  const ProcessResult bad =
      RunLinefit({"--batch", WriteFile("bad.txt", "x 1\n" + kBuiltIn + "1 y\n")});
  EXPECT_EQ(bad.Status, 1);
  EXPECT_EQ(bad.Out, kBuiltInCaptions);
  EXPECT_EQ(bad.Err,
            "The string x in position 3 of line x 1 is not a valid number, line will be ignored\n"
            "The string y in position 5 of line 1 y is not a valid number, line will be ignored\n");
  const ProcessResult same = RunLinefit({"--batch", WriteFile("same.txt", "2 1\n2 5\n")});
  EXPECT_EQ(same.Status, 3);
  EXPECT_EQ(same.Out, "");
  EXPECT_EQ(same.Err, kFitFailure + "Floating point division by zero.\n");
}

TEST(BatchProcess, TabSeparatedValues) {
  const ProcessResult r = RunLinefit({"--batch", "--format=tsv", WriteFile("tsv.txt", kBuiltIn)});
  EXPECT_EQ(r.Status, 0);
  EXPECT_EQ(r.Out,
            "n\tM\tB\tR\tR2\n5\t2.18\t-0.34000000000000000014\t0.9946149761964533382\t"
            "0.9892589508742714406\n");
}

// The separators come from the environment's locale, as the window reads them: a real
// de_DE locale (decimal comma, thousands ".") built from the system's sources into a
// temporary LOCPATH, so that no locale needs to be installed.
TEST(BatchProcess, DecimalCommaLocale) {
  const std::string locales = TempDir() + "/locales";
  mkdir(locales.c_str(), 0755);
  const std::string built = locales + "/de_DE.UTF-8";
  // -c: write the locale even when localedef warns about its source.
  const std::string command = "localedef -c -i de_DE -f UTF-8 '" + built + "' >/dev/null 2>&1";
  (void)std::system(command.c_str());
  if (!std::ifstream(built + "/LC_NUMERIC"))
    GTEST_SKIP() << "localedef could not build de_DE.UTF-8 (Debian packages: libc-bin, locales)";
  setenv("LOCPATH", locales.c_str(), 1);
  setenv("LC_ALL", "de_DE.UTF-8", 1);
  const ProcessResult r = RunLinefit(
      {"--batch", WriteFile("comma.txt", "1,5 2\n2,5 3,5\n4 1.000,25\n1.5 3\n   1,0,   2,1\n")});
  const ProcessResult tsv =
      RunLinefit({"--batch", "--format=tsv", WriteFile("comma2.txt", "1 0,5\n2 1,75\n")});
  unsetenv("LC_ALL");
  unsetenv("LOCPATH");
  // The points (1.5, 2), (2.5, 3.5), (4, 1000.25) and (15, 3): "." is the thousands
  // separator, which the reader removes; the window's own normal form of this locale is
  // not a valid line. (numpy gives M -14.862, B 337.64, R -0.18630 for these points.)
  EXPECT_EQ(r.Status, 1) << r.Err;
  EXPECT_EQ(r.Err,
            "The string 1,0, in position 6 of line 1,0,   2,1 is not a valid number, line will "
            "be ignored\n");
  EXPECT_EQ(r.Out,
            "Best fit line Y= -14,9X +  337,6\nCorrelation Coefficient (R)= -0,1863\n"
            "R Squared = 0,0347\n");
  // The values with the decimal comma, as the program reads them in this locale.
  EXPECT_EQ(tsv.Status, 0) << tsv.Err;
  EXPECT_EQ(tsv.Out,
            "n\tM\tB\tR\tR2\n2\t1,25\t-0,75\t1,0000000000000000001\t"
            "1,0000000000000000002\n");
}

// One clear line naming the file and the system's reason, status 2, nothing on stdout.
TEST(BatchProcess, FilesThatCannotBeRead) {
  const std::string dir = TempDir() + "/a_directory";
  mkdir(dir.c_str(), 0755);
  struct ShapeRow {
    std::string Path, Reason;
  };
  std::vector<ShapeRow> rows = {{TempDir() + "/missing.txt", "No such file or directory"},
                                {dir, "Is a directory"}};
  if (geteuid() != 0) {
    const std::string locked = WriteFile("locked.txt", kBuiltIn);
    chmod(locked.c_str(), 0);
    rows.push_back({locked, "Permission denied"});
  } else {
    // Permissions do not stop root; a file whose read fails does: a process's own memory
    // at offset 0 is not mapped.
    rows.push_back({"/proc/self/mem", "Input/output error"});
  }
  for (const ShapeRow& row : rows) {
    const ProcessResult r = RunLinefit({"--batch", row.Path});
    EXPECT_EQ(r.Status, 2) << row.Path;
    EXPECT_EQ(r.Out, "");
    EXPECT_EQ(r.Err, "linefit: cannot read " + row.Path + ": " + row.Reason + "\n");
  }
}

TEST(BatchProcess, EmptyAndBinaryFiles) {
  const ProcessResult empty = RunLinefit({"--batch", WriteFile("empty.txt", "")});
  EXPECT_EQ(empty.Status, 3);
  EXPECT_EQ(empty.Err, kFitFailure + "Floating point division by zero.\n");

  std::string binary;
  for (int i = 0; i < 4096; ++i) binary += static_cast<char>((i * 131 + i / 7) & 0xFF);
  const ProcessResult r = RunLinefit({"--batch", WriteFile("binary.dat", binary)});
  EXPECT_TRUE(r.Status == 1 || r.Status == 3) << r.Status;
  std::istringstream lines(r.Err);
  int notices = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("The string ")) {
      ++notices;
      EXPECT_TRUE(line.ends_with(" is not a valid number, line will be ignored")) << line;
    } else {
      EXPECT_TRUE(line == kFitFailure.substr(0, kFitFailure.size() - 1) ||
                  line == "Floating point division by zero." ||
                  line == "Invalid floating point operation." || line == "Floating point overflow.")
          << line;
    }
  }
  EXPECT_GT(notices, 0);
}

TEST(BatchProcess, UsageErrors) {
  const std::string file = WriteFile("usage.txt", kBuiltIn);
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--bogus"},
           {"--batch", "--format=csv", file},
           {"--batch", file, "--plot"},
           {"--batch", "--scale", "abc", "--plot", "x.png", file},
           {"--batch", "--scale=0", "--plot", "x.png", file},
           {"--batch", "--scale=100", "--plot", "x.png", file},
           {"--batch", file, file},
           {"--plot", "x.png", file},
       }) {
    const ProcessResult r = RunLinefit(args);
    EXPECT_EQ(r.Status, 2) << args[0] << " " << args[1];
    EXPECT_EQ(r.Out, "");
    EXPECT_TRUE(r.Err.starts_with("linefit: ")) << r.Err;
  }
  const ProcessResult full = RunLinefit({"--batch", file}, "/dev/null", {}, "/dev/full");
  EXPECT_EQ(full.Status, 2);
  EXPECT_TRUE(full.Err.starts_with("linefit: cannot write the results")) << full.Err;
  const ProcessResult nowhere =
      RunLinefit({"--batch", "--plot", TempDir() + "/no/such/dir/p.png", file});
  EXPECT_EQ(nowhere.Status, 2);
  EXPECT_EQ(nowhere.Out, kBuiltInCaptions);
  EXPECT_TRUE(nowhere.Err.starts_with("linefit: cannot write " + TempDir() + "/no/such/dir/p.png"));
  const ProcessResult fullPlot = RunLinefit({"--batch", "--plot", "/dev/full", file});
  EXPECT_EQ(fullPlot.Status, 2);
  EXPECT_EQ(fullPlot.Out, kBuiltInCaptions);
  EXPECT_EQ(fullPlot.Err, "linefit: cannot write /dev/full: No space left on device\n");
}

// A plot that does not fit on its file system: one line, status 2, and no file, neither
// the plot nor a temporary one; the captions are written all the same.
TEST(BatchProcess, PlotToAFullFileSystem) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
  const std::string dir = TempDir() + "/full_fs";
  mkdir(dir.c_str(), 0700);
  if (mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=4k") != 0)
    GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
  {
    std::ofstream filler(dir + "/filler", std::ios::binary);
    filler << std::string(4096, 'f');  // the one page the file system has
  }
  const ProcessResult r =
      RunLinefit({"--batch", "--plot", dir + "/p.png", WriteFile("full.txt", kBuiltIn)});
  std::vector<std::string> left;
  if (DIR* d = opendir(dir.c_str())) {
    while (const dirent* e = readdir(d))
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
        left.push_back(e->d_name);
    closedir(d);
  }
  umount(dir.c_str());
  rmdir(dir.c_str());
  EXPECT_EQ(r.Status, 2);
  EXPECT_EQ(r.Out, kBuiltInCaptions);
  EXPECT_EQ(r.Err, "linefit: cannot write " + dir + "/p.png: No space left on device\n");
  EXPECT_EQ(left, std::vector<std::string>{"filler"});
}

TEST(BatchProcess, PlotAtAScale) {
  const std::string png = TempDir() + "/scaled.png";
  const ProcessResult r =
      RunLinefit({"--batch", "--plot", png, "--scale", "1.5", WriteFile("s.txt", kBuiltIn)});
  EXPECT_EQ(r.Status, 0);
  const std::string bytes = ReadFile(png);
  ASSERT_GT(bytes.size(), 24u);
  ASSERT_EQ(bytes.substr(1, 3), "PNG");
  auto be32 = [&](std::size_t at) {
    return (static_cast<unsigned char>(bytes[at]) << 24) |
           (static_cast<unsigned char>(bytes[at + 1]) << 16) |
           (static_cast<unsigned char>(bytes[at + 2]) << 8) |
           static_cast<unsigned char>(bytes[at + 3]);
  };
  EXPECT_EQ(be32(16), 989);  // round(659 * 1.5)
  EXPECT_EQ(be32(20), 407);  // round(271 * 1.5) = round(406.5)
}

// Memory follows the points, not the text: 10^7 lines of one number each (no point, no
// notice), 120 MB streamed through a pipe.
TEST(BatchProcess, TenMillionLinesStreamInSmallMemory) {
  const ProcessResult r = RunLinefit({"--batch"}, "", [&](int fd) {
    std::string block;
    for (int i = 0; i < 10000; ++i) block += "12345678901\n";
    for (int i = 0; i < 1000; ++i)
      if (write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size())) break;
  });
  EXPECT_EQ(r.Status, 3);
  EXPECT_EQ(r.Err, kFitFailure + "Floating point division by zero.\n");
  EXPECT_LT(r.MaxRssKb, 60 * 1024) << "peak resident set in kB";
}

}  // namespace
