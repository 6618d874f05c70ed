// SIGTERM and SIGINT end the program as closing the window does: the event loop returns
// and the program exits with status 0, so a session manager or a test harness can stop it
// cleanly. The signal handler only writes one byte to a pipe; a socket notifier on the
// other end quits the application from its own event loop.
#pragma once

#include <functional>

namespace fit {

// Call once, after the application object exists. A signal that arrives before the event
// loop runs is kept and quits the loop as soon as it starts. `first` runs before each quit
// (the window ends a pending series of notices with it, which would otherwise go on
// opening dialogs that close at once).
void QuitOnTerminationSignals(std::function<void()> first = {});

}  // namespace fit
