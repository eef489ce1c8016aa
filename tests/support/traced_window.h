// Windows inside a running program made with strace: a system call held
// back by a delay, or made to fail, while the test acts.
#pragma once

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/child.h"

namespace zembrax::testing {

// Why strace cannot be used here, or empty when it can.
std::string WhyNoStrace();

// While it lives, programs the test starts run as a traced run and a fault
// signal need: a sanitizer build's leak check, which cannot work under
// ptrace, is off, and a fault signal goes to the program's own handler and
// its default action rather than to the sanitizer's report. Other builds
// ignore the setting.
class TracedRunOptions {
 public:
  TracedRunOptions();
  ~TracedRunOptions();
  TracedRunOptions(const TracedRunOptions&) = delete;
  TracedRunOptions& operator=(const TracedRunOptions&) = delete;

 private:
  std::optional<std::string> previous_;
};

// strace attached to a running (or stopped) program, its filters given as
// strace arguments ("-e", "inject=..."; "-f" for every thread), for as long
// as the object lives. Made once the program (every thread of it, with
// "-f") is traced.
class StraceAttached {
 public:
  StraceAttached(pid_t pid, const std::vector<std::string>& filters);
  // Waits for strace, which ends with the program it traces.
  ~StraceAttached();
  // Lets the program go on untraced (a held call goes on at once); waits for
  // strace to end.
  void Detach();
  StraceAttached(const StraceAttached&) = delete;
  StraceAttached& operator=(const StraceAttached&) = delete;

  // False when strace ended before the program was traced.
  bool attached() const { return attached_; }

 private:
  std::unique_ptr<BackgroundProgram> strace_;
  bool finished_ = false;
  bool attached_ = false;
};

// The system call the process is in or held at, as /proc shows it
// ("1 0x4 ..." for a write to descriptor 4), or "" once it is gone.
std::string SystemCallOf(pid_t pid);

// Polls until the program is in the system call numbered number; false
// when it ended first.
bool WaitForSystemCall(const BackgroundProgram& program, long number);

}  // namespace zembrax::testing
