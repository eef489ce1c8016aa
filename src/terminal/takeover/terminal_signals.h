// Job control and resizes while the terminal is taken over. The job-control
// signals (SIGTSTP, SIGCONT, SIGWINCH) are blocked in every thread of the
// process and read from a signal descriptor by whoever holds the screen
// (the run's flow at its console calls, or the signal watcher's thread
// between them), never in an asynchronous handler: the terminal's state has
// one owner at a time. A stop gives the terminal back through the guard,
// then stops; a continue or a new size is handed on as pending, for
// ScreenRepair to draw.
#pragma once

#include <csignal>

namespace zembrax {

class TerminalGuard;

class TerminalSignals {
 public:
  // Blocks the signals in the calling thread, which must be the only one
  // (threads made later inherit the mask); only one at a time.
  explicit TerminalSignals(TerminalGuard& guard);
  // Puts the signal mask back.
  ~TerminalSignals();
  TerminalSignals(const TerminalSignals&) = delete;
  TerminalSignals& operator=(const TerminalSignals&) = delete;

  struct Pending {
    bool continued = false;  // the terminal was, or may have been, given back meanwhile
    bool stopped = false;    // it was: the run stopped, or tried to, after giving it back
    bool resized = false;
    bool any() const { return continued || stopped || resized; }
  };

  // Readable while a signal waits to be taken; -1 when none can be seen.
  int wake_fd() const { return signal_fd_; }
  // The events since the last call, which are then cleared; a stop that
  // waits is made here first, on the calling thread. Only by whoever holds
  // the screen.
  Pending Take();
  // True when a resize came since the last Take, which then takes it alone.
  bool TakeResize();
  // True when events were read but not taken yet (TakeResize reads them all).
  bool Waiting() const { return stop_asked_ || pending_.any(); }

 private:
  // Reads the signals that wait into what is pending.
  void Collect();
  void StopHere() noexcept;

  TerminalGuard& guard_;
  int signal_fd_ = -1;
  sigset_t previous_mask_{};
  Pending pending_;
  bool stop_asked_ = false;
};

}  // namespace zembrax
