// The terminal's one owner at a time: the thread that holds this draws on
// the terminal, asks it, changes its modes and sets the guard's restore
// sequences; the guard is told, so that a restore on another thread (an
// ending signal's handler) waits until the holder is done.
#pragma once

#include <mutex>

#include "console/screen_owner.h"
#include "terminal/takeover/terminal_guard.h"

namespace zembrax {

class TerminalOwner : public ScreenOwner {
 public:
  explicit TerminalOwner(TerminalGuard& guard) : guard_(guard) {}
  void lock() override {
    mutex_.lock();
    guard_.BeginUse();
  }
  void unlock() override {
    guard_.EndUse();
    mutex_.unlock();
  }

 private:
  TerminalGuard& guard_;
  std::mutex mutex_;
};

}  // namespace zembrax
