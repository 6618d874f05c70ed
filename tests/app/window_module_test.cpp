// The program in two files: the executable maps no Qt library unless it draws, and the
// window module it draws with is found at its one place or reported in one line.
#include "app/window_module.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/run_linefit.h"
#include "support/temp_files.h"

namespace fit::testing {
namespace {

namespace fs = std::filesystem;

TEST(WindowModule, PathLiesBesideTheProgramsDirectory) {
  const struct {
    const char* executable;
    const char* module;
  } cases[] = {
      {"/usr/bin/linefit", "/usr/lib/linefit/linefit-window.so"},
      {"/home/u/lf/build/default/src/app/linefit",
       "/home/u/lf/build/default/src/lib/linefit/linefit-window.so"},
      {"/opt/x/../lf/bin/linefit", "/opt/lf/lib/linefit/linefit-window.so"},
  };
  for (const auto& c : cases) EXPECT_EQ(WindowModulePath(c.executable), c.module) << c.executable;
  EXPECT_EQ(WindowModulePath(FIT_PROGRAM), FIT_WINDOW_MODULE_FILE)
      << "the build tree keeps the module where the program looks for it";
}

// Which shared objects the dynamic loader opened for a run: LD_DEBUG=files lists each,
// at start and at dlopen, on standard error (after what the program itself writes).
std::vector<std::string> OpenedObjects(const std::string& err) {
  std::vector<std::string> objects;
  for (std::size_t at = 0; (at = err.find("file=", at)) != std::string::npos;) {
    at += 5;
    objects.push_back(err.substr(at, err.find_first_of(" \t\n;", at) - at));
  }
  return objects;
}

bool AnyQt(const std::vector<std::string>& objects) {
  for (const std::string& object : objects)
    if (object.find("libQt6") != std::string::npos) return true;
  return false;
}

// Every mode that does not draw runs without Qt, as the loader shows it: the batch mode in
// each form of reading and writing, the help, a usage error, the window without a display.
// The plot maps Qt, which shows that the check sees it.
TEST(WindowModule, ProgramMapsNoQtLibraryUnlessItDraws) {
  const std::string points = WriteFile("linefit_two", "1 2\n2 3.5\n");
  const std::string plot = ::testing::TempDir() + "linefit_qt_" + std::to_string(getpid()) + ".png";
  const struct {
    std::vector<std::string> arguments;
    int status;
    bool qt;
  } cases[] = {
      {{"--batch", "--format=tsv", points}, 0, false},
      {{"--batch", "--window-rules", "--format=captions", points}, 0, false},
      {{"--batch", "--format=json", "--columns=1,2", points}, 0, false},
      {{"--help"}, 0, false},
      {{"--frobnicate"}, 2, false},
      {{}, 2, false},  // no display
      {{"--batch", "--plot", plot, points}, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    ChildOptions options;
    options.Environment = WithoutDisplay();
    options.Environment.push_back("LD_DEBUG=files");
    const ChildResult run = RunLinefit(c.arguments, options);
    EXPECT_EQ(run.Status, c.status) << run.Err;
    const std::vector<std::string> objects = OpenedObjects(run.Err);
    ASSERT_FALSE(objects.empty()) << "the loader lists nothing: " << run.Err;
    EXPECT_EQ(AnyQt(objects), c.qt) << ::testing::PrintToString(objects);
  }
  std::remove(points.c_str());
  std::remove(plot.c_str());
}

// A copy of the program in a directory of its own, with or without something at its
// module's place; removed at the end of the scope.
class ProgramCopy {
 public:
  ProgramCopy() : root_(::testing::TempDir() + "linefit_copy_" + std::to_string(getpid())) {
    fs::remove_all(root_);
    fs::create_directories(root_ + "/bin");
    fs::copy_file(FIT_PROGRAM, Program());
    fs::create_directories(root_ + "/lib/linefit");
  }
  ~ProgramCopy() { fs::remove_all(root_); }
  ProgramCopy(const ProgramCopy&) = delete;
  ProgramCopy& operator=(const ProgramCopy&) = delete;

  std::string Program() const { return root_ + "/bin/linefit"; }
  std::string Module() const { return root_ + "/lib/linefit/linefit-window.so"; }

 private:
  std::string root_;
};

// Without a loadable module the window and the plot say so in one line and exit with 2;
// the batch mode without a plot runs all the same, and the module never comes from the
// current directory or the library path.
TEST(WindowModule, UnloadableModuleIsOneLineAndStatusTwo) {
  const std::string points = WriteFile("linefit_pts", "1 2\n2 3.5\n3 5\n");
  const struct {
    const char* name;
    std::string module;  // copied to the module's place; empty: nothing there
    const char* reason;  // in the loader's words
  } cases[] = {
      {"missing", "", "cannot open shared object file"},
      {"not a shared object", points, "file too short"},
      {"without the entry points", FIT_EMPTY_MODULE, "undefined symbol: linefit_"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramCopy copy;
    if (!c.module.empty()) fs::copy_file(c.module, copy.Module());
    // The real module where a search by name would find it, which the program ignores.
    const std::string moduleDirectory = fs::path(FIT_WINDOW_MODULE_FILE).parent_path();
    ChildOptions options;
    options.Argv = {copy.Program()};
    options.Environment = WithoutDisplay("offscreen");
    options.Environment.push_back("LD_LIBRARY_PATH=" + moduleDirectory);
    const std::string prefix = "linefit: cannot load " + copy.Module() + ": ";
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{}, {"--batch", "--plot", "-", points}}) {
      SCOPED_TRACE(::testing::PrintToString(arguments));
      ChildOptions run = options;
      run.Argv.insert(run.Argv.end(), arguments.begin(), arguments.end());
      const ChildResult result = RunChild(run);
      EXPECT_EQ(result.Status, 2);
      EXPECT_EQ(result.Out, "");
      EXPECT_TRUE(result.Err.starts_with(prefix)) << result.Err;
      EXPECT_NE(result.Err.find(c.reason), std::string::npos) << result.Err;
      EXPECT_EQ(result.Err.find('\n'), result.Err.size() - 1) << "one line: " << result.Err;
    }
    ChildOptions batch = options;
    batch.Argv.insert(batch.Argv.end(), {"--batch", "--format=tsv", points});
    const ChildResult result = RunChild(batch);
    EXPECT_EQ(result.Status, 0) << result.Err;
    EXPECT_TRUE(result.Out.starts_with("n\tM\tB")) << result.Out;
  }
  std::remove(points.c_str());
}

}  // namespace
}  // namespace fit::testing
