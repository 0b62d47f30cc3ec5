#include "platform/Platform_Signal.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <initializer_list>
#include <mutex>
#include <thread>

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

void (*g_cleanup)() = nullptr;

// Often enough that a person or a supervisor sees the end at once.
constexpr auto kWatchInterval = std::chrono::milliseconds(20);

}  // namespace

struct CSignalWatch::RState {
  std::mutex mutex;
  std::condition_variable wake;
  bool done = false;
  std::thread thread;
};

CSignalWatch::CSignalWatch() : w_state(new RState) {
  w_state->thread = std::thread([state = w_state] {
    std::unique_lock lock(state->mutex);
    while (!state->done) {
      if (g_signal_pending) {
        // The waiting thread holds no lock of ours, so the cleanup may
        // allocate; then the process ends the way the signal asked.
        if (g_cleanup) g_cleanup();
        SignalEndIfPending();
      }
      state->wake.wait_for(lock, kWatchInterval);
    }
  });
}

CSignalWatch::~CSignalWatch() {
  {
    std::lock_guard lock(w_state->mutex);
    w_state->done = true;
  }
  w_state->wake.notify_all();
  w_state->thread.join();
  delete w_state;
}

void SignalSetCleanup(void (*cleanup)()) { g_cleanup = cleanup; }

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
