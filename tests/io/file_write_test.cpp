#include "io/file_write.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fit {
namespace {

class FileWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/file_write_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    if (mounted_) umount(dir_.c_str());
    for (const std::string& name : Names()) unlink((dir_ + "/" + name).c_str());
    rmdir(dir_.c_str());
  }
  // Every entry of the directory but "." and "..", sorted.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    DIR* d = opendir(dir_.c_str());
    if (!d) return names;
    while (const dirent* e = readdir(d))
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
        names.push_back(e->d_name);
    closedir(d);
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string Read(const std::string& path) const {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string dir_;
  bool mounted_ = false;
};

TEST_F(FileWrite, NewAndReplacedRegularFiles) {
  const std::string path = dir_ + "/p.png";
  std::string error = "stale";
  ASSERT_TRUE(WriteWholeFile(path, "first", error)) << error;
  EXPECT_EQ(error, "");
  EXPECT_EQ(Read(path), "first");
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);

  // A replaced file keeps its permissions, and a link to it stays a link.
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  ASSERT_EQ(symlink("p.png", (dir_ + "/link.png").c_str()), 0);
  ASSERT_TRUE(WriteWholeFile(dir_ + "/link.png", std::string(100000, 'x'), error)) << error;
  EXPECT_EQ(Read(path), std::string(100000, 'x'));
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  ASSERT_EQ(lstat((dir_ + "/link.png").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(Names(), (std::vector<std::string>{"link.png", "p.png"}));  // no temporary left

  // A name at the file system's limit: the temporary name beside it is not longer.
  const std::string longest(255, 'n');
  ASSERT_TRUE(WriteWholeFile(dir_ + "/" + longest, "long", error)) << error;
  EXPECT_EQ(Read(dir_ + "/" + longest), "long");
}

TEST_F(FileWrite, FailuresLeaveNothingBehind) {
  std::string error;
  EXPECT_FALSE(WriteWholeFile(dir_ + "/no/such/p.png", "x", error));
  EXPECT_EQ(error, std::strerror(ENOENT));
  EXPECT_FALSE(WriteWholeFile(dir_, "x", error));
  EXPECT_EQ(error, std::strerror(EISDIR));
  EXPECT_FALSE(WriteWholeFile("", "x", error));
  EXPECT_EQ(error, std::strerror(ENOENT));
  if (geteuid() != 0) {  // root writes into a read-only directory all the same
    ASSERT_EQ(chmod(dir_.c_str(), 0500), 0);
    EXPECT_FALSE(WriteWholeFile(dir_ + "/p.png", "x", error));
    EXPECT_EQ(error, std::strerror(EACCES));
    ASSERT_EQ(chmod(dir_.c_str(), 0700), 0);
  }
  EXPECT_TRUE(Names().empty());
}

// A device is written in place, never replaced: /dev/full refuses every write and stays
// the device it was; /dev/null takes everything.
TEST_F(FileWrite, DevicesAreWrittenInPlace) {
  std::string error;
  EXPECT_FALSE(WriteWholeFile("/dev/full", std::string(70000, 'x'), error));
  EXPECT_EQ(error, std::strerror(ENOSPC));
  struct stat st {};
  ASSERT_EQ(stat("/dev/full", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  EXPECT_TRUE(WriteWholeFile("/dev/null", "x", error)) << error;
  ASSERT_EQ(stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST_F(FileWrite, FifoIsWrittenInPlace) {
  const std::string fifo = dir_ + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string bytes(1 << 20, 'y');  // larger than the pipe: several writes
  std::string got;
  std::thread reader([&] { got = Read(fifo); });
  std::string error;
  EXPECT_TRUE(WriteWholeFile(fifo, bytes, error)) << error;
  reader.join();
  EXPECT_EQ(got, bytes);
  struct stat st {};
  ASSERT_EQ(stat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(Names(), std::vector<std::string>{"fifo"});
}

// A file system that fills up in the middle of the write: the failure is reported, no
// partial file is left, and a file it would have replaced keeps its contents.
TEST_F(FileWrite, FullFileSystem) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
  if (mount("tmpfs", dir_.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
  mounted_ = true;
  std::string error;
  EXPECT_FALSE(WriteWholeFile(dir_ + "/p.png", std::string(1 << 20, 'z'), error));
  EXPECT_EQ(error, std::strerror(ENOSPC));
  EXPECT_TRUE(Names().empty());

  ASSERT_TRUE(WriteWholeFile(dir_ + "/p.png", "old", error)) << error;
  EXPECT_FALSE(WriteWholeFile(dir_ + "/p.png", std::string(1 << 20, 'z'), error));
  EXPECT_EQ(error, std::strerror(ENOSPC));
  EXPECT_EQ(Read(dir_ + "/p.png"), "old");
  EXPECT_EQ(Names(), std::vector<std::string>{"p.png"});
}

}  // namespace
}  // namespace fit
