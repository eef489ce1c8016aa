// Job control and resizes while the terminal is taken over: a stop
// (SIGTSTP) gives the terminal back through the guard, then stops; a
// continue (SIGCONT) or a new size (SIGWINCH) is noted as pending, and the
// run's own flow handles it (TerminalEventHandler), woken from its key wait
// through wake_fd(). The handlers only write bytes and set flags.
#pragma once

#include <array>
#include <atomic>
#include <csignal>

namespace zembrax {

class TerminalGuard;

class TerminalEvents {
 public:
  // Installs the handlers; only one at a time.
  explicit TerminalEvents(TerminalGuard& guard);
  // Puts back the handlers that were there before.
  ~TerminalEvents();
  TerminalEvents(const TerminalEvents&) = delete;
  TerminalEvents& operator=(const TerminalEvents&) = delete;

  struct Pending {
    bool continued = false;  // the terminal was, or may have been, given back meanwhile
    bool stopped = false;    // it was: the run stopped, or tried to, after giving it back
    bool resized = false;
  };

  // Readable while an event waits to be taken.
  int wake_fd() const { return wake_[0]; }
  // True when an event waits; cheap.
  bool Waiting() const { return continued_ != 0 || stopped_ != 0 || resized_ != 0; }
  // The events since the last call, which are then cleared. An event that
  // comes meanwhile may lose its wake-up but keeps its flag: look at
  // Waiting() before each wait.
  Pending Take();
  // True when a resize came since the last Take, which then takes it alone.
  bool TakeResize();
  // Empties the wake-up pipe; look at Waiting() after it.
  void DrainWakeUps() noexcept;

  // What a handler does for the signal; async-signal-safe.
  void Handle(int signal_number) noexcept;

 private:
  static constexpr std::array<int, 3> kSignals = {SIGTSTP, SIGCONT, SIGWINCH};

  void StopHere() noexcept;
  void Wake() noexcept;

  TerminalGuard& guard_;
  std::array<int, 2> wake_{-1, -1};
  // Set by the handlers, taken in the run's flow or by the event watcher's
  // thread: lock-free atomics, safe in a handler and between threads.
  std::atomic<int> continued_ = 0;
  std::atomic<int> stopped_ = 0;
  std::atomic<int> resized_ = 0;
  std::atomic<int> stopping_ = 0;  // stopped in the handler, not continued yet
  static_assert(std::atomic<int>::is_always_lock_free);
};

}  // namespace zembrax
