// A handler put on a set of signals for as long as its owner wants it, and
// the actions that were there before put back afterwards, or one by one
// from the handler itself to hand a signal on.
#pragma once

#include <array>
#include <csignal>
#include <span>

namespace zembrax {

class SignalHandlers {
 public:
  enum class Ignored {
    kStay,    // a signal the process ignores keeps being ignored
    kCaught,  // the handler is put on it too
  };

  // Puts handler on each of signals, with mask blocked while it runs and
  // flags as for sigaction, keeping the actions it replaces.
  void Install(std::span<const int> signals, void (*handler)(int), int flags, const sigset_t& mask,
               Ignored ignored);
  // As above, for a handler that is told who sent the signal (SA_SIGINFO).
  void Install(std::span<const int> signals, void (*handler)(int, siginfo_t*, void*), int flags,
               const sigset_t& mask, Ignored ignored);
  // Puts back every action Install replaced and not handed on since.
  void Remove() noexcept;
  // From a handler: puts signal_number's earlier action back and raises the
  // signal again, so that once the handler returns it goes on to that action
  // (the next owner's handler, or the end of the process). Async-signal-safe.
  void HandOn(int signal_number) noexcept;

 private:
  void Install(std::span<const int> signals, const struct sigaction& action, Ignored ignored);

  std::array<struct sigaction, NSIG> previous_{};
  std::array<volatile std::sig_atomic_t, NSIG> installed_{};
};

}  // namespace zembrax
