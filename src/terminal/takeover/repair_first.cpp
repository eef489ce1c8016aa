/*
 * Passes mirror and key calls on to the wrapped objects, first letting the repair handler redraw
 * after a stop, continue or resize. Show, BeforeKey and Close then refresh the guard's restore
 * sequences.
 */
#include "terminal/takeover/repair_first.h"

#include "terminal/drawing/terminal_mirror.h"
#include "terminal/takeover/screen_repair.h"
#include "terminal/takeover/terminal_guard.h"

namespace zembrax {

void KeepRestoreReady(TerminalGuard& guard, const TerminalMirror& mirror,
                      const ScreenModel& model) {
  guard.SetRestoreSequence(mirror.RestoreSequence(model), mirror.InterruptedRestoreSequence(model));
}

void RepairFirstMirror::Printed(const ScreenModel& model, int row, int column) {
  // Events stay pending here and in LineEnd until a later scroll, show, key or close call handles
  // them.
  mirror_.Printed(model, row, column);
}

void RepairFirstMirror::LineEnd(const ScreenModel& model) { mirror_.LineEnd(model); }

void RepairFirstMirror::BeforeScroll(const ScreenModel& model, int top, int bottom) {
  handler_.HandlePendingEvents();
  mirror_.BeforeScroll(model, top, bottom);
}

void RepairFirstMirror::Show(const ScreenModel& model) {
  handler_.HandlePendingEvents();
  mirror_.Show(model);
  // Must follow the drawing: the sequences the handler may have set describe the screen before it.
  KeepRestoreReady(guard_, mirror_, model);
}

void RepairFirstMirror::BeforeKey(const ScreenModel& model) {
  handler_.HandlePendingEvents();
  mirror_.BeforeKey(model);
  KeepRestoreReady(guard_, mirror_, model);
}

void RepairFirstMirror::Close(const ScreenModel& model) {
  handler_.HandlePendingEvents();
  mirror_.Close(model);
  KeepRestoreReady(guard_, mirror_, model);
}

std::string RepairFirstKeys::PollKey() {
  // Handling may feed keys typed while the terminal was asked, so it precedes the poll.
  handler_.HandlePendingEvents();
  return keys_.PollKey();
}

void RepairFirstKeys::WaitForKey() {
  handler_.HandlePendingEvents();
  keys_.WaitForKey();
}

}  // namespace zembrax
