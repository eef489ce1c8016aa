#include "terminal/terminal_upkeep.h"

#include <algorithm>

#include "console/screen_model.h"
#include "terminal/terminal_events.h"
#include "terminal/terminal_guard.h"
#include "terminal/terminal_keys.h"
#include "terminal/terminal_mirror.h"
#include "terminal/terminal_probe.h"

namespace zembrax {

void TerminalUpkeep::TakeUp() {
  if (!parts_.events.Waiting()) {
    return;
  }
  const TerminalEvents::Pending pending = parts_.events.Take();
  if (pending.continued) {
    parts_.guard.Retake();
  }
  if (parts_.mirror == nullptr || model_ == nullptr) {
    return;
  }
  if (pending.continued) {
    DrawAfterContinue();
  } else {
    DrawAfterResize();
  }
  parts_.guard.SetFarewell(parts_.mirror->Farewell(*model_));
}

TerminalFacts TerminalUpkeep::AskTerminal(bool ask_cursor_style) {
  TerminalFacts facts = ProbeTerminal(parts_.answer_fd, parts_.output_fd, ask_cursor_style);
  if (parts_.keys != nullptr) {
    parts_.keys->Feed(facts.typed_ahead);
  }
  return facts;
}

void TerminalUpkeep::DrawAfterContinue() {
  // The user may have set another cursor meanwhile: it is asked again.
  const TerminalFacts facts = AskTerminal(parts_.ask_cursor_style);
  // The block starts at the cursor's row; rows that the shell wrote scroll
  // up where fewer than 25 rows are left below it, so none is overwritten.
  const int scroll =
      std::clamp(facts.cursor_row + kScreenRows - 1 - facts.rows, 0, facts.cursor_row - 1);
  TerminalLayout layout = PlaceScreen(facts.rows, facts.columns, facts.cursor_row - scroll, 1,
                                      parts_.mirror->layout().utf8)
                              .first;
  layout.cursor_style = facts.cursor_style;
  parts_.mirror->DrawAnew(*model_, layout, scroll);
}

void TerminalUpkeep::DrawAfterResize() {
  // The cursor stands where the last drawing put it, as far as the terminal
  // kept it: the model's cursor row stays on that terminal row.
  const TerminalFacts facts = AskTerminal(false);
  TerminalLayout layout =
      PlaceScreen(facts.rows, facts.columns, facts.cursor_row - model_->ShownRow() + 1, 1,
                  parts_.mirror->layout().utf8)
          .first;
  layout.cursor_style = parts_.mirror->layout().cursor_style;
  if (facts.columns >= kScreenColumns) {
    parts_.mirror->DrawMoved(*model_, layout);
  } else {
    parts_.mirror->SetLayout(layout);
  }
}

}  // namespace zembrax
