// Handles, for whoever holds the terminal's turn, the pending events: what happened to the
// terminal behind the run's back. After a stop and continue the terminal is
// taken again and the screen drawn anew right below what the shell wrote
// meanwhile. After a resize the rows in view are drawn again, the cursor's
// row kept where the terminal now has it (at most to its right edge while it
// is narrower than 80 columns). A continue with no stop before it draws
// nothing where the cursor is still where the run left it. The model never
// changes.
#pragma once

#include "terminal/probe/terminal_probe.h"
#include "terminal/takeover/terminal_signals.h"

namespace zembrax {

class ScreenModel;
class TerminalGuard;
class TerminalKeys;
class TerminalMirror;
struct TerminalLayout;

struct ScreenRepairParts {
  TerminalSignals& events;
  TerminalGuard& guard;
  TerminalMirror* mirror = nullptr;  // none: the screen goes elsewhere, only the modes are kept
  TerminalKeys* keys = nullptr;      // where keys typed while the terminal is asked go, if anywhere
  int answer_fd = -1;                // as for ProbeTerminal
  int output_fd = -1;
  // The settings questions the terminal claimed to answer at the start.
  SettingsQuestions settings = SettingsQuestions::kNone;
};

// As ProbeTerminal, with the ending signals blocked on the calling thread
// until the answers are read: an end in between would leave them to the
// shell, typed at its prompt.
TerminalFacts AskWithEndingSignalsBlocked(int answer_fd, int output_fd, SettingsRequest request);

class ScreenRepair {
 public:
  explicit ScreenRepair(const ScreenRepairParts& parts) : parts_(parts) {}

  // The model the mirror shows, once the console holding it exists.
  void SetModel(const ScreenModel& model) { model_ = &model; }
  // Handles the events that wait, if any.
  void HandlePendingEvents();

 private:
  void Handle(const TerminalSignals::Pending& pending);
  // Asks the terminal its facts; keys typed meanwhile go to the keys.
  // Notes in resized a resize that came meanwhile.
  TerminalFacts AskTerminal(SettingsRequest request, bool& resized);
  // The layout for the terminal as it now is; where the block lies is the
  // mirror's to say.
  TerminalLayout LayoutFor(const TerminalFacts& facts) const;

  ScreenRepairParts parts_;
  const ScreenModel* model_ = nullptr;
};

}  // namespace zembrax
