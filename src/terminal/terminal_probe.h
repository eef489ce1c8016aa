// What the console learns from the terminal: its size, where its cursor
// stands and, where it can say, the cursor style it shows and the modes the
// run changes.
#pragma once

#include <optional>
#include <string>

#include "terminal/terminal_answers.h"

namespace zembrax {

struct TerminalFacts {
  int rows = 25;
  int columns = 80;
  int cursor_row = 25;  // a terminal that does not answer: column 1 of its last row
  int cursor_column = 1;
  // The cursor style and modes were asked: the terminal claims to answer them.
  bool settings_asked = false;
  std::optional<int> cursor_style;  // as the cursor style sequence numbers it, if told
  TerminalModes modes;
  std::string typed_ahead;  // key bytes that came with the answers
};

// Which questions beyond the cursor position are asked. A terminal that
// does not know a device control string may show it as text (GNU screen
// does), so the settings go only to one that claims to answer them.
enum class SettingsQuestions {
  kNone,
  // The device attributes first, with the position; the settings then
  // only when they claim the level that defines them.
  kIfClaimed,
  // The terminal claimed them before.
  kAsk,
};

// Asks the terminal on output_fd for its size and cursor position, and the
// settings questions (cursor style and modes); the answers are read from
// answer_fd within a short time. With no answer_fd (-1) nothing is asked that
// could never be read. A size of 0 rows or columns counts as not told.
TerminalFacts ProbeTerminal(int answer_fd, int output_fd, SettingsQuestions settings);

// True when the terminal on output_fd has another size than the facts tell.
bool SizeChanged(int output_fd, const TerminalFacts& facts);

}  // namespace zembrax
