#pragma once
// Ending the process from outside (SIGINT, SIGTERM, SIGHUP). The handler only
// notes the signal: the game loop, the interpreter's loops and every waiting loop
// read the note and take the normal way out, which removes the temporary folder
// and flushes the output. A second signal while the first is still being handled
// ends the process at once (for a shutdown that itself hangs).
#include <csignal>

// The signal that asked the process to end, 0 while none has.
inline volatile std::sig_atomic_t g_signal_pending = 0;
inline int SignalPending() { return g_signal_pending; }

// Installs the handler for SIGINT, SIGTERM and SIGHUP.
void SignalsInstall();
// After the normal way out: ends the process by the signal that asked for it,
// so that the parent sees why it ended. Returns when no signal is pending.
void SignalEndIfPending();
// Forgets a pending signal (tests).
void SignalClear();

// The part of the normal way out that must run even when the process ends
// from a waiting loop it cannot leave (the temporary folder's removal).
void SignalSetCleanup(void (*cleanup)());

// Held around a call that waits in a loop of its own and never reads the
// note, such as a native message box: while it lives, a watcher thread runs
// the cleanup and ends the process by the signal as soon as one arrives.
class CSignalWatch {
 public:
  CSignalWatch();
  ~CSignalWatch();
  CSignalWatch(const CSignalWatch&) = delete;
  CSignalWatch& operator=(const CSignalWatch&) = delete;

 private:
  struct RState;
  RState* w_state;
};
