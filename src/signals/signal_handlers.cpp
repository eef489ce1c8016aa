#include "signals/signal_handlers.h"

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
    installed_[index] = sigaction(signal_number, &action, nullptr) == 0 ? 1 : 0;
  }
}

void SignalHandlers::Remove() noexcept {
  for (std::size_t index = 0; index < installed_.size(); ++index) {
    if (installed_[index] != 0) {
      installed_[index] = 0;
      sigaction(static_cast<int>(index), &previous_[index], nullptr);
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
