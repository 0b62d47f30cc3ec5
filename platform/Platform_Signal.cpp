#include "platform/Platform_Signal.h"

#include <cstdio>
#include <initializer_list>

namespace {

// Only async-signal-safe work here: the interrupted thread may hold the
// allocator's or stdio's lock.
void OnSignal(int sig) {
  if (g_signal_pending) {
    std::signal(sig, SIG_DFL);
    std::raise(sig);
    return;
  }
  g_signal_pending = sig;
}

}  // namespace

void SignalsInstall() {
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  // Slow system calls restart: the loops that wait read the flag at their next turn.
  sa.sa_flags = SA_RESTART;
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &sa, nullptr);
}

void SignalEndIfPending() {
  int sig = g_signal_pending;
  if (!sig) return;
  std::fflush(nullptr);
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

void SignalClear() { g_signal_pending = 0; }
