#pragma once
// SIGTERM, SIGINT and SIGHUP ask the application to quit. The handler only records the
// request; start-up looks at it after each step and the event loop watches `fd()`, so the
// step in progress (a restore, a migration) always finishes and the same shutdown steps run
// however the quit arrives.

namespace vek::app::startup::quit_signals {

// Installs the handlers (once per process).
void install();

// The signal that asked to quit first; 0 while none has.
int requested();

// Readable from the first request on, for good; -1 before `install`.
int fd();

// Records a request as the handler does.
void request(int signo);

// Tests start from a process that was asked nothing.
void reset_for_tests();

}  // namespace vek::app::startup::quit_signals
