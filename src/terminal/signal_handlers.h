// Putting a handler on a set of signals for as long as an owner lives, and
// the actions that were there before back afterwards.
#pragma once

#include <array>
#include <csignal>
#include <cstddef>

namespace zembrax {

template <std::size_t N>
using PreviousActions = std::array<struct sigaction, N>;

// Handles every signal of signals with handler (flags as for sigaction,
// each handled alone), keeping the actions it replaces in previous.
template <std::size_t N>
void CatchSignals(const std::array<int, N>& signals, void (*handler)(int), int flags,
                  PreviousActions<N>& previous) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  for (std::size_t i = 0; i < N; ++i) {
    sigaction(signals[i], &action, &previous[i]);
  }
}

template <std::size_t N>
void RestoreSignals(const std::array<int, N>& signals, const PreviousActions<N>& previous) {
  for (std::size_t i = 0; i < N; ++i) {
    sigaction(signals[i], &previous[i], nullptr);
  }
}

}  // namespace zembrax
