#include "app/command_line.h"

#include <gtest/gtest.h>

namespace fit {
namespace {

using Action = CommandLine::Action;

struct Case {
  const char* name;
  QStringList arguments;  // after the program's path
  Action action;
  int exitStatus;
  const char* output;
  const char* error;
  const char* file;
};

TEST(CommandLine, ParsesEachForm) {
  const char* const kTry = "; try 'linefit --help'\n";
  const Case cases[] = {
      {"nothing", {}, Action::kOpenWindow, 0, "", "", ""},
      {"a file", {"points.txt"}, Action::kOpenWindow, 0, "", "", "points.txt"},
      {"Qt options take their values",
       {"-platform", "offscreen", "-style", "fusion", "-qwindowgeometry", "90x90+0+0", "p.txt"},
       Action::kOpenWindow,
       0,
       "",
       "",
       "p.txt"},
      {"Qt options spelled --name=value",
       {"--platform=offscreen", "-reverse"},
       Action::kOpenWindow,
       0,
       "",
       "",
       ""},
      {"a file after --", {"--", "-odd.txt"}, Action::kOpenWindow, 0, "", "", "-odd.txt"},
      {"--version", {"--version"}, Action::kExit, 0, "linefit 1.0.0.0\n", "", ""},
      {"-v", {"-v", "points.txt"}, Action::kExit, 0, "linefit 1.0.0.0\n", "", ""},
      {"unknown long option",
       {"--frobnicate"},
       Action::kExit,
       2,
       "",
       "linefit: unknown option '--frobnicate'",
       ""},
      {"unknown option with a value",
       {"p.txt", "--frob=1"},
       Action::kExit,
       2,
       "",
       "linefit: unknown option '--frob'",
       ""},
      {"unknown short option", {"-x"}, Action::kExit, 2, "", "linefit: unknown option '-x'", ""},
      {"missing value",
       {"-platform"},
       Action::kExit,
       2,
       "",
       "linefit: missing value after '-platform'",
       ""},
      {"a value for a flag",
       {"--version=2"},
       Action::kExit,
       2,
       "",
       "linefit: unexpected value after '--version'",
       ""},
      {"two files",
       {"a.txt", "b.txt"},
       Action::kExit,
       2,
       "",
       "linefit: one FILE at most, 2 given",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandLine got = ParseCommandLine(QStringList{"/usr/bin/linefit"} + c.arguments);
    EXPECT_EQ(got.action, c.action);
    EXPECT_EQ(got.exitStatus, c.exitStatus);
    EXPECT_EQ(got.output.toStdString(), c.output);
    EXPECT_EQ(got.error.toStdString(), *c.error ? std::string(c.error) + kTry : "");
    EXPECT_EQ(got.file.toStdString(), c.file);
  }
}

TEST(CommandLine, HelpNamesTheProgramAndItsOptions) {
  for (const char* option : {"--help", "-h"}) {
    const CommandLine got = ParseCommandLine({"linefit", option});
    EXPECT_EQ(got.action, Action::kExit);
    EXPECT_EQ(got.exitStatus, 0);
    EXPECT_TRUE(got.error.isEmpty());
    EXPECT_TRUE(got.output.startsWith("Usage: linefit [options] [FILE]\n"))
        << got.output.toStdString();
    EXPECT_TRUE(got.output.contains("--version")) << got.output.toStdString();
    EXPECT_FALSE(got.output.contains("-platform <")) << "Qt's options are not listed";
  }
}

TEST(CommandLine, ArgumentsKeepsEveryArgumentInOrder) {
  const char* const argv[] = {"linefit", "-platform", "offscreen", "caf\xc3\xa9.txt"};
  EXPECT_EQ(Arguments(4, argv), (QStringList{"linefit", "-platform", "offscreen", "café.txt"}));
}

}  // namespace
}  // namespace fit
