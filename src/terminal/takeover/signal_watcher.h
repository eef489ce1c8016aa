// The terminal's events handled while the run works between console calls
// (a long conversion): a thread of its own waits for the job-control signals
// and, holding the terminal's turn, handles each within a moment, so a
// resize or a continue is drawn at once instead of at the next line the run
// prints. The run's flow holds the turn during every console call, and
// handles the events there itself.
#pragma once

#include <pthread.h>
#include <array>
#include <atomic>

namespace zembrax {

class ScreenOwner;
class ScreenRepair;
class TerminalSignals;

class SignalWatcher {
 public:
  SignalWatcher(TerminalSignals& events, ScreenRepair& handler, ScreenOwner& owner);
  // Stops, if that was not done yet.
  ~SignalWatcher();
  SignalWatcher(const SignalWatcher&) = delete;
  SignalWatcher& operator=(const SignalWatcher&) = delete;

  // Starts watching, once what the handler draws exists; the ending signals
  // stay with the run's own thread. Without a thread (none could be made)
  // events wait for the next console call.
  void Start();
  // No event is handled here any more; returns once the thread has ended.
  // Not while holding the turn. Never fails.
  void Stop() noexcept;

 private:
  static void* Run(void* watcher);
  void Watch();

  TerminalSignals& events_;
  ScreenRepair& handler_;
  ScreenOwner& owner_;
  std::array<int, 2> stop_{-1, -1};
  pthread_t thread_{};
  bool running_ = false;
  // Set as the thread's last touch of this object.
  std::atomic<bool> finished_ = false;
};

}  // namespace zembrax
