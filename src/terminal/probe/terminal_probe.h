// What the console learns from the terminal: its size, where its cursor
// stands and, where it can say, the cursor style it shows and the modes the
// run changes.
#pragma once

#include <optional>
#include <string>

#include "terminal/wire/terminal_answers.h"

namespace zembrax {

// Which questions beyond the cursor position are asked. A terminal that
// does not know a question may show it as text: GNU screen shows a device
// control string, the Linux console the final byte of a control sequence
// with an intermediate.
enum class SettingsQuestions {
  kNone,
  // The modes (DECRQM, a control sequence), which tmux, GNU screen and
  // rxvt-unicode pass over or answer.
  kModes,
  // The modes and the cursor style and scroll region (DECRQSS, device
  // control strings).
  kAll,
};

// What the probe is asked to ask: the questions given, or those the device
// attributes claim, asked for first with the position: all for the level
// that defines the requests (VT320), the modes for an older class other
// than the Linux console's.
enum class SettingsRequest {
  kNone,
  kModes,
  kAll,
  kAsClaimed,
};

// The request that asks the questions again.
SettingsRequest AskAgain(SettingsQuestions questions);

struct TerminalFacts {
  int rows = 25;
  int columns = 80;
  int cursor_row = 25;  // a terminal that does not answer: column 1 of its last row
  int cursor_column = 1;
  bool position_told = false;  // the cursor position came within the wait
  // What was asked beyond the position.
  SettingsQuestions asked = SettingsQuestions::kNone;
  std::optional<int> cursor_style;  // as the cursor style sequence numbers it, if told
  TerminalModes modes;
  std::string typed_ahead;  // key bytes that came with the answers
  // The row where a line end at the cursor would scroll: the bottom of the
  // scroll region for a cursor above it, else the last row; if told.
  std::optional<int> scroll_bottom;
};

// Asks the terminal on output_fd for its size and cursor position, and the
// settings questions requested; the answers are read from
// answer_fd within a short time. With no answer_fd (-1) nothing is asked that
// could never be read. A size of 0 rows or columns counts as not told.
TerminalFacts ProbeTerminal(int answer_fd, int output_fd, SettingsRequest request);

// For a terminal that answered the probe but did not report its scroll
// region: asks where a line end at its cursor scrolls (the cursor moved down
// as far as it goes and its position asked, then put back), into the facts;
// keys typed meanwhile are added to those typed ahead.
void AskScrollBottom(int answer_fd, int output_fd, TerminalFacts& facts);

// True when the terminal on output_fd has another size than the facts tell.
bool SizeChanged(int output_fd, const TerminalFacts& facts);

}  // namespace zembrax
