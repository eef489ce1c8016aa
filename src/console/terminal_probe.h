// What the console learns from the terminal before it starts: its size and where
// its cursor stands.
#pragma once

#include <string>

namespace zembrax {

struct TerminalFacts {
  int rows = 25;
  int columns = 80;
  int cursor_row = 25;  // a terminal that does not answer: column 1 of its last row
  int cursor_column = 1;
  std::string typed_ahead;  // key bytes that came before the cursor report
};

// Asks the terminal on output_fd for its size and cursor (the answer read
// from input_fd within a short time).
TerminalFacts ProbeTerminal(int input_fd, int output_fd);

}  // namespace zembrax
