/*
 * Wraps a mirror and a key source so that pending terminal events are handled before the wrapped
 * call draws, scrolls or reads. Show, BeforeKey and Close then recompute the guard's restore
 * sequences from the mirror, while Printed and LineEnd only forward.
 */
#include "terminal/event_handling.h"

#include "terminal/terminal_event_handler.h"
#include "terminal/terminal_guard.h"
#include "terminal/terminal_mirror.h"

namespace zembrax {

void KeepRestoreReady(TerminalGuard& guard, const TerminalMirror& mirror,
                      const ScreenModel& model) {
  guard.SetRestoreSequence(mirror.RestoreSequence(model), mirror.InterruptedRestoreSequence(model));
}

void EventHandlingMirror::Printed(const ScreenModel& model, int row, int column) {
  mirror_.Printed(model, row, column);
}

void EventHandlingMirror::LineEnd(const ScreenModel& model) { mirror_.LineEnd(model); }

// Does not set the restore sequences itself; the next Show, BeforeKey or Close does.
void EventHandlingMirror::BeforeScroll(const ScreenModel& model, int top, int bottom) {
  handler_.HandlePendingEvents();
  mirror_.BeforeScroll(model, top, bottom);
}

void EventHandlingMirror::Show(const ScreenModel& model) {
  handler_.HandlePendingEvents();
  mirror_.Show(model);
  // Must follow the drawing, because the sequences are computed from the mirror's state after it.
  KeepRestoreReady(guard_, mirror_, model);
}

void EventHandlingMirror::BeforeKey(const ScreenModel& model) {
  handler_.HandlePendingEvents();
  mirror_.BeforeKey(model);
  KeepRestoreReady(guard_, mirror_, model);
}

void EventHandlingMirror::Close(const ScreenModel& model) {
  handler_.HandlePendingEvents();
  mirror_.Close(model);
  KeepRestoreReady(guard_, mirror_, model);
}

std::string EventHandlingKeys::PollKey() {
  handler_.HandlePendingEvents();
  return keys_.PollKey();
}

void EventHandlingKeys::WaitForKey() {
  // An event already pending is handled before the wait begins, not after it returns.
  handler_.HandlePendingEvents();
  keys_.WaitForKey();
}

}  // namespace zembrax
