// Waiting for a condition by asking again at an interval.
#pragma once

#include <chrono>
#include <thread>

namespace zembrax::testing {

// Asks done every interval until it holds; false when it did not within
// timeout.
template <typename Done>
bool PollUntil(const Done& done, std::chrono::milliseconds timeout,
               std::chrono::milliseconds interval) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      return false;
    }
    std::this_thread::sleep_for(interval);
  }
  return true;
}

}  // namespace zembrax::testing
