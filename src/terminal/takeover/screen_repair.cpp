#include "terminal/takeover/screen_repair.h"

#include <pthread.h>
#include <algorithm>
#include <csignal>
#include <string>

#include "console/screen_model.h"
#include "signals/ending_signals.h"
#include "terminal/drawing/terminal_mirror.h"
#include "terminal/keys/terminal_keys.h"
#include "terminal/probe/terminal_probe.h"
#include "terminal/takeover/terminal_guard.h"
#include "terminal/takeover/terminal_signals.h"

namespace zembrax {
namespace {

constexpr int kAsksAfterResizes = 3;

}  // namespace

TerminalFacts AskWithEndingSignalsBlocked(int answer_fd, int output_fd, SettingsRequest request) {
  const sigset_t ending = EndingSignalSet();
  sigset_t previous;
  pthread_sigmask(SIG_BLOCK, &ending, &previous);
  TerminalFacts facts = ProbeTerminal(answer_fd, output_fd, request);
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return facts;
}

void ScreenRepair::HandlePendingEvents() {
  // Events read while these are handled (asking the terminal reads them)
  // are handled too.
  do {
    Handle(parts_.events.Take());
  } while (parts_.events.Waiting());
}

void ScreenRepair::Handle(const TerminalSignals::Pending& pending) {
  // Taken also when nothing may be drawn any more, so the signals do not
  // stay waiting.
  if (!pending.any() || parts_.guard.ended()) {
    return;
  }
  if (pending.continued) {
    if (pending.stopped && parts_.mirror != nullptr) {
      // Until drawn anew, the terminal is given back where the shell left
      // its cursor.
      const std::string modes = parts_.mirror->ModesRestoredSequence();
      parts_.guard.SetRestoreSequence(modes, modes);
    }
    // Also after a stop the run could not see (SIGSTOP), the shell may
    // have set its own modes meanwhile.
    parts_.guard.ReenterRawMode();
  }
  if (parts_.mirror == nullptr || model_ == nullptr) {
    return;
  }
  TerminalMirror& mirror = *parts_.mirror;
  if (pending.stopped) {
    // The user may have set another cursor or modes meanwhile: asked again.
    bool resized = false;
    const TerminalFacts facts = AskTerminal(AskAgain(parts_.settings), resized);
    TerminalLayout layout = LayoutFor(facts);
    layout.cursor_style = facts.cursor_style;
    layout.modes = facts.modes;
    mirror.DrawAnew(*model_, layout, facts.cursor_row);
  } else if (pending.resized || pending.continued) {
    bool resized = pending.resized;
    const TerminalFacts facts = AskTerminal(SettingsRequest::kNone, resized);
    // Whatever else wrote meanwhile may have set a region or moved the cursor.
    mirror.ForgetTerminalState();
    // A busy terminal that did not answer in time is taken to have kept the
    // cursor where the last write left it, not to have moved it to its last row.
    const int cursor_row =
        facts.position_told ? facts.cursor_row : std::min(mirror.written_cursor_row(), facts.rows);
    const bool moved =
        facts.position_told && !mirror.CursorLeftAt(facts.cursor_row, facts.cursor_column);
    if (resized) {
      TerminalLayout layout = LayoutFor(facts);
      // A resize puts the terminal's scroll region back to the whole screen.
      layout.modes.scroll_region.reset();
      layout.scroll_bottom.reset();
      mirror.DrawMoved(*model_, layout, cursor_row);
    } else if (moved) {
      // Continued after a stop the run did not see: the shell wrote meanwhile.
      mirror.DrawAnew(*model_, LayoutFor(facts), facts.cursor_row);
    }
  }
  parts_.guard.SetRestoreSequence(mirror.RestoreSequence(*model_),
                                  mirror.InterruptedRestoreSequence(*model_));
}

TerminalFacts ScreenRepair::AskTerminal(SettingsRequest request, bool& resized) {
  TerminalFacts facts;
  // A window being dragged, or one resized just before `fg`, changes size
  // again while it is asked: answers that a new size overtook are asked
  // again, so the block is drawn where the terminal now has the cursor (a
  // few times at most).
  for (int ask = 0; ask < kAsksAfterResizes; ++ask) {
    facts = AskWithEndingSignalsBlocked(parts_.answer_fd, parts_.output_fd, request);
    if (parts_.keys != nullptr) {
      parts_.keys->Feed(facts.typed_ahead);
    }
    const bool overtaken = parts_.events.TakeResize();
    resized = resized || overtaken;
    if (!overtaken && !SizeChanged(parts_.output_fd, facts)) {
      break;
    }
  }
  return facts;
}

TerminalLayout ScreenRepair::LayoutFor(const TerminalFacts& facts) const {
  TerminalLayout layout = parts_.mirror->layout();
  layout.rows = facts.rows;
  layout.columns = facts.columns;
  return layout;
}

}  // namespace zembrax
