// For tests: a VTE terminal (the widget of GNOME Terminal, sakura and
// lxterminal) in a window of its own on a private X server, driven through
// support/vte_window.py, which reads its text and resizes it the way a
// window resize does. The terminal and the server are ended when the
// object goes.
#pragma once

#include <sys/types.h>
#include <chrono>
#include <functional>
#include <string>

#include "support/temp_dir.h"
#include "support/tmux.h"
#include "support/x_display.h"

namespace zembrax::testing {

class VteWindow {
 public:
  // What the machine lacks to run one ("" when nothing): Xvfb, and Debian's
  // python3 with the VTE bindings (python3-gi, gir1.2-vte-2.91).
  static std::string Missing();

  // Starts `command` (a shell command line) in a terminal of columns x rows
  // cells, with LANG=C.UTF-8; failures are recorded in the test.
  VteWindow(int columns, int rows, const std::string& command);
  ~VteWindow() { EndProgram(terminal_); }
  VteWindow(const VteWindow&) = delete;
  VteWindow& operator=(const VteWindow&) = delete;

  bool started() const { return started_; }
  // Types the text, as keys.
  void SendText(const std::string& text) const;
  // Types the text and, once the program has written its answer but before
  // the terminal read it, resizes the terminal: the answer was on its way.
  void SendTextAndResize(const std::string& text, int columns, int rows) const;
  void Resize(int columns, int rows) const;
  // The scrollback and the screen, one string a row (a row the terminal
  // wrapped is one), without the blank rows at the end.
  ScreenLines Text() const;
  // Polls the text until ready holds; false when it did not within timeout.
  bool WaitFor(const std::function<bool(const ScreenLines&)>& ready,
               std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;

 private:
  // Sends one request line; the answer.
  std::string Request(const std::string& line) const;

  XDisplay display_;
  TempDir work_;
  pid_t terminal_ = -1;
  bool started_ = false;
};

}  // namespace zembrax::testing
