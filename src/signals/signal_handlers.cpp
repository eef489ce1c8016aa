#include "signals/signal_handlers.h"

#include <atomic>
#include <cstddef>

namespace zembrax {

void SignalHandlers::Install(std::span<const int> signals, void (*handler)(int), int flags,
                             const sigset_t& mask, Ignored ignored) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_mask = mask;
  action.sa_flags = flags;
  Install(signals, action, ignored);
}

void SignalHandlers::Install(std::span<const int> signals, void (*handler)(int, siginfo_t*, void*),
                             int flags, const sigset_t& mask, Ignored ignored) {
  struct sigaction action {};
  action.sa_sigaction = handler;
  action.sa_mask = mask;
  action.sa_flags = flags | SA_SIGINFO;
  Install(signals, action, ignored);
}

// The earlier action is published, and the handler marked as installed,
// before the sigaction that puts it on: a signal that comes in between still
// reaches the earlier action, and one that comes after finds the handler
// able to hand it on.
void SignalHandlers::Install(std::span<const int> signals, const struct sigaction& action,
                             Ignored ignored) {
  for (const int signal_number : signals) {
    const auto index = static_cast<std::size_t>(signal_number);
    struct sigaction previous {};
    if (sigaction(signal_number, nullptr, &previous) != 0) {
      continue;
    }
    if (ignored == Ignored::kStay && (previous.sa_flags & SA_SIGINFO) == 0 &&
        previous.sa_handler == SIG_IGN) {
      continue;
    }
    previous_[index] = previous;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    installed_[index] = 1;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (sigaction(signal_number, &action, nullptr) != 0) {
      installed_[index] = 0;
    }
  }
}

// The earlier action goes back before the mark is cleared: until that
// sigaction the handler may still run, and it must find what to hand on to.
void SignalHandlers::Remove() noexcept {
  for (std::size_t index = 0; index < installed_.size(); ++index) {
    if (installed_[index] != 0) {
      sigaction(static_cast<int>(index), &previous_[index], nullptr);
      std::atomic_signal_fence(std::memory_order_seq_cst);
      installed_[index] = 0;
    }
  }
}

void SignalHandlers::HandOn(int signal_number) noexcept {
  const auto index = static_cast<std::size_t>(signal_number);
  if (index < installed_.size() && installed_[index] != 0) {
    installed_[index] = 0;
    sigaction(signal_number, &previous_[index], nullptr);
  }
  raise(signal_number);
}

}  // namespace zembrax
