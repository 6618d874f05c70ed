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

// The --version text in full: the licence lines are what a packager and a user look for.
constexpr char kVersionText[] =
    "linefit 1.0.0.0\n"
    "Copyright (c) 2026 The LineFit developers\n"
    "MIT License: free to use, copy, modify and distribute, without any warranty;\n"
    "see /usr/share/doc/linefit/copyright.\n";

TEST(CommandLine, ParsesEachForm) {
  const char* const kTry = "; try 'linefit --help'\n";
  const Case cases[] = {
      {"nothing", {}, Action::OpenWindow, 0, "", "", ""},
      {"a file", {"points.txt"}, Action::OpenWindow, 0, "", "", "points.txt"},
      {"Qt options take their values",
       {"-platform", "offscreen", "-style", "fusion", "-qwindowgeometry", "90x90+0+0", "p.txt"},
       Action::OpenWindow,
       0,
       "",
       "",
       "p.txt"},
      {"Qt options spelled --name=value",
       {"--platform=offscreen", "-reverse"},
       Action::OpenWindow,
       0,
       "",
       "",
       ""},
      {"a file after --", {"--", "-odd.txt"}, Action::OpenWindow, 0, "", "", "-odd.txt"},
      {"--version", {"--version"}, Action::Exit, 0, kVersionText, "", ""},
      {"-v", {"-v", "points.txt"}, Action::Exit, 0, kVersionText, "", ""},
      {"unknown long option",
       {"--frobnicate"},
       Action::Exit,
       2,
       "",
       "linefit: unknown option '--frobnicate'",
       ""},
      {"unknown option with a value",
       {"p.txt", "--frob=1"},
       Action::Exit,
       2,
       "",
       "linefit: unknown option '--frob'",
       ""},
      {"unknown short option", {"-x"}, Action::Exit, 2, "", "linefit: unknown option '-x'", ""},
      {"missing value",
       {"-platform"},
       Action::Exit,
       2,
       "",
       "linefit: missing value after '-platform'",
       ""},
      {"a value for a flag",
       {"--version=2"},
       Action::Exit,
       2,
       "",
       "linefit: unexpected value after '--version'",
       ""},
      {"two files",
       {"a.txt", "b.txt"},
       Action::Exit,
       2,
       "",
       "linefit: one FILE at most, 2 given",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandLine got = ParseCommandLine(QStringList{"/usr/bin/linefit"} + c.arguments);
    EXPECT_EQ(got.Next, c.action);
    EXPECT_EQ(got.ExitStatus, c.exitStatus);
    EXPECT_EQ(got.Output.toStdString(), c.output);
    EXPECT_EQ(got.Error.toStdString(), *c.error ? std::string(c.error) + kTry : "");
    EXPECT_EQ(got.File.toStdString(), c.file);
  }
}

// The window's -platform and -display values, which decide whether it has a display to
// open on (display_check.h).
TEST(CommandLine, KeepsThePlatformAndDisplayOptions) {
  const struct {
    QStringList arguments;
    const char* platform;
    const char* display;
  } cases[] = {
      {{}, "", ""},
      {{"-platform", "offscreen", "p.txt"}, "offscreen", ""},
      {{"--platform=wayland;xcb", "-display", ":1"}, "wayland;xcb", ":1"},
      {{"--", "-platform"}, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    const CommandLine got = ParseCommandLine(QStringList{"linefit"} + c.arguments);
    EXPECT_EQ(got.Next, Action::OpenWindow);
    EXPECT_EQ(got.Platform.toStdString(), c.platform);
    EXPECT_EQ(got.Display.toStdString(), c.display);
  }
}

TEST(CommandLine, BatchOptions) {
  struct BatchCase {
    const char* name;
    QStringList arguments;
    const char* error;  // empty: the batch mode with the fields below
    const char* file;
    bool tsv;
    const char* plot;
    double scale;
  };
  const BatchCase cases[] = {
      {"a file", {"--batch", "p.txt"}, "", "p.txt", false, "", 1.0},
      {"standard input", {"--batch"}, "", "", false, "", 1.0},
      {"a dash", {"--batch", "-"}, "", "-", false, "", 1.0},
      {"tsv", {"p.txt", "--batch", "--format=tsv"}, "", "p.txt", true, "", 1.0},
      {"tsv as two words", {"--batch", "--format", "tsv"}, "", "", true, "", 1.0},
      {"plot and scale",
       {"--batch", "--plot", "o.png", "--scale=1.5", "p.txt"},
       "",
       "p.txt",
       false,
       "o.png",
       1.5},
      {"another format",
       {"--batch", "--format=csv"},
       "unknown format 'csv' (the one format is tsv)",
       "",
       false,
       "",
       1.0},
      {"plot without a name",
       {"--batch", "--plot="},
       "--plot needs a file name",
       "",
       false,
       "",
       1.0},
      {"plot without --batch", {"--plot", "o.png"}, "--plot needs --batch", "", false, "", 1.0},
      {"format without --batch",
       {"--format=tsv", "p.txt"},
       "--format needs --batch",
       "",
       false,
       "",
       1.0},
      {"scale not a number",
       {"--batch", "--scale", "1,5"},
       "the scale '1,5' is not a number from 0.25 to 16",
       "",
       false,
       "",
       1.0},
      {"scale too small",
       {"--batch", "--scale=0.2"},
       "the scale '0.2' is not a number from 0.25 to 16",
       "",
       false,
       "",
       1.0},
      {"scale too large",
       {"--batch", "--scale=17"},
       "the scale '17' is not a number from 0.25 to 16",
       "",
       false,
       "",
       1.0},
  };
  for (const BatchCase& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandLine got = ParseCommandLine(QStringList{"linefit"} + c.arguments);
    if (*c.error) {
      EXPECT_EQ(got.Next, Action::Exit);
      EXPECT_EQ(got.ExitStatus, 2);
      EXPECT_EQ(got.Error.toStdString(),
                std::string("linefit: ") + c.error + "; try 'linefit --help'\n");
      continue;
    }
    EXPECT_EQ(got.Next, Action::RunBatch);
    EXPECT_EQ(got.Error.toStdString(), "");
    EXPECT_EQ(got.File.toStdString(), c.file);
    EXPECT_EQ(got.Tsv, c.tsv);
    EXPECT_EQ(got.Plot.toStdString(), c.plot);
    EXPECT_EQ(got.Scale, c.scale);
  }
}

TEST(CommandLine, HelpNamesTheProgramAndItsOptions) {
  for (const char* option : {"--help", "-h"}) {
    const CommandLine got = ParseCommandLine({"linefit", option});
    EXPECT_EQ(got.Next, Action::Exit);
    EXPECT_EQ(got.ExitStatus, 0);
    EXPECT_TRUE(got.Error.isEmpty());
    EXPECT_TRUE(got.Output.startsWith("Usage: linefit [options] [FILE]\n"))
        << got.Output.toStdString();
    for (const char* name :
         {"--version", "--batch", "--format <tsv>", "--plot <OUT.png>", "--scale <S>"})
      EXPECT_TRUE(got.Output.contains(name)) << name << " in " << got.Output.toStdString();
    EXPECT_FALSE(got.Output.contains("-platform <")) << "Qt's options are not listed";
  }
}

TEST(CommandLine, ArgumentsKeepsEveryArgumentInOrder) {
  const char* const argv[] = {"linefit", "-platform", "offscreen", "caf\xc3\xa9.txt"};
  EXPECT_EQ(Arguments(4, argv), (QStringList{"linefit", "-platform", "offscreen", "café.txt"}));
}

}  // namespace
}  // namespace fit
