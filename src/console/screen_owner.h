// Who may draw the screen: the console takes it for each operation, each key
// poll and wait and its close, and gives it back when that call ends however
// it ends; another drawer (the terminal's signal watcher) takes it between
// console calls.
#pragma once

namespace zembrax {

class ScreenOwner {
 public:
  virtual ~ScreenOwner() = default;
  // As a mutex: lock waits while another holds it.
  virtual void lock() = 0;
  virtual void unlock() = 0;
};

}  // namespace zembrax
