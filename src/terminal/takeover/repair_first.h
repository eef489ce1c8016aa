// The screen mirror and key source of a console drawn on a terminal, with
// the terminal's pending events (a stop, a continue, a resize) handled
// before each drawing and each key, and the guard's restore sequences kept
// in step with the screen. The console holds the terminal's turn for each
// of these calls.
#pragma once

#include <string>

#include "console/key_source.h"
#include "console/screen_mirror.h"

namespace zembrax {

class ScreenRepair;
class TerminalGuard;
class TerminalMirror;

// Sets the guard's restore sequences for the screen as the mirror shows it.
void KeepRestoreReady(TerminalGuard& guard, const TerminalMirror& mirror, const ScreenModel& model);

class RepairFirstMirror : public ScreenMirror {
 public:
  RepairFirstMirror(TerminalMirror& mirror, TerminalGuard& guard, ScreenRepair& handler)
      : mirror_(mirror), guard_(guard), handler_(handler) {}
  void BeforeOperation(const ScreenModel&) override {}
  void Printed(const ScreenModel& model, int row, int column) override;
  void LineEnd(const ScreenModel& model) override;
  void BeforeScroll(const ScreenModel& model, int top, int bottom) override;
  void Show(const ScreenModel& model) override;
  void BeforeKey(const ScreenModel& model) override;
  void Close(const ScreenModel& model) override;

 private:
  TerminalMirror& mirror_;
  TerminalGuard& guard_;
  ScreenRepair& handler_;
};

// Handles the events before each key is looked for and before each wait,
// which an event that comes later wakes.
class RepairFirstKeys : public KeySource {
 public:
  RepairFirstKeys(KeySource& keys, ScreenRepair& handler) : keys_(keys), handler_(handler) {}
  std::string PollKey() override;
  void WaitForKey() override;

 private:
  KeySource& keys_;
  ScreenRepair& handler_;
};

}  // namespace zembrax
