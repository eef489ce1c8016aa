// A real terminal for tests: a tmux session on a private server, of a given
// size, running one command; keys go in, the screen and the terminal's state
// come out. The server is killed when the session object goes.
//
// Keys sent in one SendKeys call reach the program in one piece: an Escape
// followed at once by a character reads as Alt with that character, so send
// Escape alone and wait for its effect before the next key.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace zembrax::testing {

// What tmux reports of the pane's terminal state (rows and columns from 0).
struct PaneState {
  int cursor_x = -1;
  int cursor_y = -1;
  bool cursor_visible = false;
  bool autowrap = false;
  int scroll_upper = -1;
  int scroll_lower = -1;
};

using ScreenLines = std::vector<std::string>;

class TmuxSession {
 public:
  // Starts `command` (a shell command line) in a columns x rows terminal in
  // directory, with LANG=C.UTF-8 and no status line.
  TmuxSession(int columns, int rows, const std::string& directory, const std::string& command);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Sends tmux key names ("Left", "Enter", "Escape", "DC", "a", "C-c").
  void SendKeys(const std::vector<std::string>& keys) const;
  // Sends the text literally, as typed.
  void SendText(const std::string& text) const;
  // The pane's rows as shown (UTF-8, trailing blanks removed).
  ScreenLines Screen() const;
  // The pane's scrollback, then its rows, as Screen() gives them, without
  // the blank rows at the end.
  ScreenLines WholePane() const;
  // As WholePane, but with the blanks written at the end of a row kept (tmux
  // keeps a row as long as what was written on it, unless it was erased from
  // its first column).
  ScreenLines WrittenPane() const;
  // Cursor position and visibility, autowrap and scroll region of the pane.
  PaneState State() const;
  // Polls the screen until ready holds; false when it did not within timeout.
  bool WaitFor(const std::function<bool(const ScreenLines&)>& ready,
               std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  // The screen WaitFor polled last: the one that satisfied it, or the last
  // one before it gave up (what a failure message should show).
  const ScreenLines& last_screen() const { return last_screen_; }
  // Waits for the command to end; its exit status (128 + signal when killed),
  // or nothing when it still runs after timeout. The pane stays as it was.
  std::optional<int> WaitForExit(
      std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  // Any other tmux command on this session's server; its standard output.
  std::string Tmux(const std::vector<std::string>& arguments) const;

 private:
  TempDir work_;
  std::string socket_;
  std::string config_;
  std::string status_file_;
  mutable ScreenLines last_screen_;
};

// True when some row reads text, exactly.
bool ShowsRow(const ScreenLines& lines, const std::string& text);
// True when the row (from 1) reads text, exactly.
bool RowReads(const ScreenLines& lines, int row, const std::string& text);
// The last row with anything on it; "" on a blank screen.
std::string LastLine(const ScreenLines& lines);

// The text as one word of a shell command line, whatever it holds.
std::string ShellQuoted(const std::string& text);

// The screen lines joined with newlines, for failure messages.
std::string Show(const ScreenLines& lines);

}  // namespace zembrax::testing
