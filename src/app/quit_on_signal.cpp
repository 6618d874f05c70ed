/*
 * Moves the reaction to a signal out of the handler, where little more than write is allowed, into
 * the event loop, where the callback and quit can run normally.
 */
#include "app/quit_on_signal.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cassert>
#include <cerrno>
#include <utility>

namespace fit {
namespace {

int pipeWrite = -1;

void OnSignal(int) {
  // write may change errno, which the interrupted code may be about to test.
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] ssize_t n = write(pipeWrite, &byte, 1);  // a full pipe already quits
  errno = saved;
}

}  // namespace

void QuitOnTerminationSignals(std::function<void()> first) {
  assert(QCoreApplication::instance() != nullptr && pipeWrite < 0);
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;  // the signals keep their defaults
  // Set before sigaction installs the handler that reads it.
  pipeWrite = fds[1];

  auto* notifier = new QSocketNotifier(fds[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, [fd = fds[0], first = std::move(first)] {
    char buffer[64];
    // Drained until read fails with EAGAIN, as leftover bytes would fire the notifier again.
    while (read(fd, buffer, sizeof buffer) > 0) {
    }
    if (first) first();
    QCoreApplication::quit();
  });

  struct sigaction action = {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

}  // namespace fit
