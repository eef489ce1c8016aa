// Takes up, in the run's own flow, what happened to the terminal behind the
// run's back. After a continue the terminal is taken again and the screen
// drawn anew from the row where the cursor now stands, as at start-up. After
// a resize the screen is drawn again, keeping the cursor's row, once the
// terminal is at least 80 columns wide; while it is narrower, drawing stops
// at its right edge. The model never changes.
#pragma once

namespace zembrax {

class ScreenModel;
class TerminalEvents;
class TerminalGuard;
class TerminalKeys;
class TerminalMirror;
struct TerminalFacts;

struct UpkeepParts {
  TerminalEvents& events;
  TerminalGuard& guard;
  TerminalMirror* mirror = nullptr;  // none: the screen goes elsewhere, only the modes are kept
  TerminalKeys* keys = nullptr;      // where keys typed while the terminal is asked go, if anywhere
  int answer_fd = -1;                // as for ProbeTerminal
  int output_fd = -1;
  bool ask_cursor_style = false;
};

class TerminalUpkeep {
 public:
  explicit TerminalUpkeep(const UpkeepParts& parts) : parts_(parts) {}

  // The model the mirror shows, once the console holding it exists.
  void Follow(const ScreenModel& model) { model_ = &model; }
  // Takes up the events that wait, if any.
  void TakeUp();

 private:
  // Asks the terminal its facts; keys typed meanwhile go to the keys.
  TerminalFacts AskTerminal(bool ask_cursor_style);
  void DrawAfterContinue();
  void DrawAfterResize();

  UpkeepParts parts_;
  const ScreenModel* model_ = nullptr;
};

}  // namespace zembrax
