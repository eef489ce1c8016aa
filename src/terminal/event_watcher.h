// The terminal's events handled while the run works between console calls
// (a long conversion): a thread of its own waits for them and handles each
// within a moment, so a resize or a continue is drawn at once instead of at
// the next line the run prints. The run's own flow holds the screen during
// every console call; the watcher handles events only while it is free.
#pragma once

#include <array>
#include <mutex>
#include <thread>

namespace zembrax {

class TerminalEventHandler;
class TerminalEvents;

class EventWatcher {
 public:
  EventWatcher(TerminalEvents& events, TerminalEventHandler& handler);
  // Stops, if that was not done yet.
  ~EventWatcher();
  EventWatcher(const EventWatcher&) = delete;
  EventWatcher& operator=(const EventWatcher&) = delete;

  // Starts watching, once what the handler draws exists; every signal stays
  // with the run's own flow. Without a thread (none could be made) events
  // wait for the next console call, as they would without a watcher.
  void Start();
  // The run's flow takes the screen for a console call, and gives it back.
  void Hold() { screen_.lock(); }
  void Release() { screen_.unlock(); }
  // No event is handled here any more; waits for the thread to end. Not
  // while the screen is held.
  void Stop();

 private:
  void Watch();

  TerminalEvents& events_;
  TerminalEventHandler& handler_;
  std::mutex screen_;
  std::array<int, 2> stop_{-1, -1};
  std::thread thread_;
};

// Gives back, when the scope ends however it ends, the screen held since an
// earlier Hold.
class ReleasedAtScopeEnd {
 public:
  explicit ReleasedAtScopeEnd(EventWatcher& watcher) : watcher_(watcher) {}
  ~ReleasedAtScopeEnd() { watcher_.Release(); }
  ReleasedAtScopeEnd(const ReleasedAtScopeEnd&) = delete;
  ReleasedAtScopeEnd& operator=(const ReleasedAtScopeEnd&) = delete;

 private:
  EventWatcher& watcher_;
};

// Holds the screen for one scope.
class HeldScreen {
 public:
  explicit HeldScreen(EventWatcher& watcher) : watcher_(watcher) { watcher_.Hold(); }
  ~HeldScreen() { watcher_.Release(); }
  HeldScreen(const HeldScreen&) = delete;
  HeldScreen& operator=(const HeldScreen&) = delete;

 private:
  EventWatcher& watcher_;
};

}  // namespace zembrax
