// The screen mirror and key source of a console drawn on a terminal, with
// the terminal's pending events (a stop, a continue, a resize) handled
// before each drawing and each key, and the guard's restore sequences kept
// in step with the screen.
#pragma once

#include <optional>
#include <string>

#include "console/key_source.h"
#include "console/screen_mirror.h"
#include "terminal/event_watcher.h"

namespace zembrax {

class TerminalEventHandler;
class TerminalGuard;
class TerminalMirror;

// Sets the guard's restore sequences for the screen as the mirror shows it.
void KeepRestoreReady(TerminalGuard& guard, const TerminalMirror& mirror, const ScreenModel& model);

// The screen is held from the start of each operation to its end, and for
// each wait for a key: the event watcher draws only between them.
class EventHandlingMirror : public ScreenMirror {
 public:
  EventHandlingMirror(TerminalMirror& mirror, TerminalGuard& guard, TerminalEventHandler& handler,
                      EventWatcher& watcher)
      : mirror_(mirror), guard_(guard), handler_(handler), watcher_(watcher) {}
  void BeforeOperation(const ScreenModel&) override { watcher_.Hold(); }
  void Printed(const ScreenModel& model, int row, int column) override;
  void LineEnd(const ScreenModel& model) override;
  void BeforeScroll(const ScreenModel& model, int top, int bottom) override;
  void Show(const ScreenModel& model) override;
  void BeforeKey(const ScreenModel& model) override;
  // Nothing is drawn after the run's end.
  void Close(const ScreenModel& model) override;

 private:
  TerminalMirror& mirror_;
  TerminalGuard& guard_;
  TerminalEventHandler& handler_;
  EventWatcher& watcher_;
};

// Handles the events before each key is looked for and before each wait,
// which an event that comes later wakes; with a watcher, the screen is held
// meanwhile.
class EventHandlingKeys : public KeySource {
 public:
  EventHandlingKeys(KeySource& keys, TerminalEventHandler& handler, EventWatcher* watcher = nullptr)
      : keys_(keys), handler_(handler), watcher_(watcher) {}
  std::string PollKey() override;
  void WaitForKey() override;

 private:
  std::optional<HeldScreen> Held() const;

  KeySource& keys_;
  TerminalEventHandler& handler_;
  EventWatcher* watcher_;
};

}  // namespace zembrax
