// The built program as a user's shell sees it.
#include <gtest/gtest.h>
#include <signal.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

namespace {

struct Outcome {
  QProcess::ExitStatus how;
  int status;
  std::string out, err;
};

// The program with no display at all and a platform plugin that does not exist: if it
// constructed its application object, Qt would abort.
QProcessEnvironment WithoutDisplay() {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove("DISPLAY");
  env.remove("WAYLAND_DISPLAY");
  env.insert("QT_QPA_PLATFORM", "no-such-platform");
  return env;
}

Outcome RunProgram(const QStringList& arguments, const QProcessEnvironment& env) {
  QProcess p;
  p.setProcessEnvironment(env);
  p.start(FIT_PROGRAM, arguments);
  EXPECT_TRUE(p.waitForFinished(60000));
  return {p.exitStatus(), p.exitCode(), p.readAllStandardOutput().toStdString(),
          p.readAllStandardError().toStdString()};
}

TEST(Program, AnswersWithoutADisplay) {
  struct Case {
    QStringList arguments;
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    const Outcome run = RunProgram(c.arguments, WithoutDisplay());
    EXPECT_EQ(run.how, QProcess::NormalExit);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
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
    QStringList arguments;
    const char* platformVariable;  // nullptr: unset
  } cases[] = {
      {"nothing set", {}, nullptr},
      {"an unknown platform", {"points.txt"}, "no-such-platform"},
      {"X11 named without DISPLAY", {}, "xcb"},
      {"the option wins over the variable", {"-platform", "xcb"}, "offscreen"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QProcessEnvironment env = WithoutDisplay();
    env.remove("QT_QPA_PLATFORM");
    if (c.platformVariable) env.insert("QT_QPA_PLATFORM", c.platformVariable);
    const Outcome run = RunProgram(c.arguments, env);
    EXPECT_EQ(run.how, QProcess::NormalExit);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, message);
  }
}

// True once the process catches SIGTERM (bit 15 of SigCgt in /proc/PID/status).
bool CatchesSigterm(qint64 pid) {
  QFile status(QString("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return false;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("SigCgt:"))
      return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1;
  return false;
}

TEST(Program, QuitsCleanlyOnSigtermAndSigint) {
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    QProcess p;
    QProcessEnvironment env = WithoutDisplay();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start(FIT_PROGRAM, QStringList{});
    ASSERT_TRUE(p.waitForStarted());
    for (int i = 0; i < 600 && !CatchesSigterm(p.processId()); ++i) QThread::msleep(50);
    ASSERT_TRUE(CatchesSigterm(p.processId()));
    kill(static_cast<pid_t>(p.processId()), signal);
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
  }
}

// A file of 10^5 bad lines opens with its first notice showing and 99,999 to follow; the
// signal ends the program within a second, without building the dialogs that remain.
TEST(Program, SignalWithNoticesPendingEndsAtOnce) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("bad.txt");
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    for (int j = 0; j < 100000; ++j) file.write(QByteArray("bad") + QByteArray::number(j) + " 1\n");
  }
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start(FIT_PROGRAM, QStringList{path});
    ASSERT_TRUE(p.waitForStarted());
    for (int i = 0; i < 600 && !CatchesSigterm(p.processId()); ++i) QThread::msleep(50);
    ASSERT_TRUE(CatchesSigterm(p.processId()));
    // The window opens and reads the file; the first notice waits for an answer.
    QThread::msleep(1500);
    ASSERT_EQ(p.state(), QProcess::Running);
    QElapsedTimer clock;
    clock.start();
    kill(static_cast<pid_t>(p.processId()), signal);
    ASSERT_TRUE(p.waitForFinished(60000));
    const qint64 ms = clock.elapsed();
    std::printf("signal %d with notices pending: ended after %lld ms\n", signal,
                static_cast<long long>(ms));
    EXPECT_LT(ms, 1000);
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
  }
}

}  // namespace
