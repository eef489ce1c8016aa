// For tests: kitty, a terminal that reflows its rows on a resize, run on a
// private X server with software rendering; its text (screen and scrollback)
// is read and its window resized through kitty's remote control. The
// terminal and the server are ended when the object goes.
#pragma once

#include <sys/types.h>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/tmux.h"
#include "support/x_display.h"

namespace zembrax::testing {

class KittyWindow {
 public:
  // What the machine lacks to run one ("" when nothing): Xvfb and kitty.
  static std::string Missing();

  // Starts `command` (a shell command line) in directory, in a window of
  // columns x rows cells, with LANG=C.UTF-8; failures are recorded in the test.
  KittyWindow(int columns, int rows, const std::string& directory, const std::string& command);
  ~KittyWindow();
  KittyWindow(const KittyWindow&) = delete;
  KittyWindow& operator=(const KittyWindow&) = delete;

  // True once the terminal answers its remote control.
  bool started() const { return started_; }
  // Types the text, as keys.
  void SendText(const std::string& text) const;
  // The scrollback and the screen, one string a row, without the blank rows
  // at the end.
  ScreenLines Text() const;
  // Resizes the window and waits until the terminal has that size; false
  // when it never had.
  bool Resize(int columns, int rows) const;
  // Polls the text until ready holds; false when it did not within timeout.
  bool WaitFor(const std::function<bool(const ScreenLines&)>& ready,
               std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;

 private:
  std::string Remote(const std::vector<std::string>& arguments) const;

  XDisplay display_;
  TempDir work_;
  std::string socket_;
  pid_t terminal_ = -1;
  bool started_ = false;
};

}  // namespace zembrax::testing
