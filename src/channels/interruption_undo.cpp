#include "channels/interruption_undo.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <vector>

namespace zembrax {
namespace {

// The same signals the terminal guard gives the terminal back on: the undo
// hands each on to the guard's handler, so the two lists go together.
constexpr std::array<int, 4> kEndingSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// A signal handler cannot carry an object: this is the one record of what
// to put back, filled before it is armed and only read by the handler.
struct UndoRecord {
  volatile std::sig_atomic_t armed = 0;
  int fd = -1;
  off_t position = 0;
  std::vector<std::uint8_t> overwritten;
  std::array<struct sigaction, kEndingSignals.size()> previous{};
  std::array<bool, kEndingSignals.size()> installed{};
};

UndoRecord record;

void PutBack() noexcept {
  const std::uint8_t* bytes = record.overwritten.data();
  std::size_t left = record.overwritten.size();
  off_t at = record.position;
  while (left > 0) {
    const ssize_t written = pwrite(record.fd, bytes, left, at);
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      break;
    }
    bytes += written;
    left -= static_cast<std::size_t>(written);
    at += written;
  }
  while (ftruncate(record.fd, record.position + static_cast<off_t>(record.overwritten.size())) !=
             0 &&
         errno == EINTR) {
  }
}

void OnEndingSignal(int signal_number) {
  const int saved_errno = errno;
  if (record.armed != 0) {
    PutBack();
  }
  // The signal is blocked while this runs, so the raised one reaches the
  // earlier action (the terminal's guard, or the default end) on return.
  for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
    if (kEndingSignals[i] == signal_number && record.installed[i]) {
      sigaction(signal_number, &record.previous[i], nullptr);
      record.installed[i] = false;
    }
  }
  raise(signal_number);
  errno = saved_errno;
}

}  // namespace

void ArmInterruptionUndo(int fd, std::int64_t position, std::span<const std::uint8_t> overwritten) {
  DisarmInterruptionUndo();
  record.fd = fd;
  record.position = static_cast<off_t>(position);
  record.overwritten.assign(overwritten.begin(), overwritten.end());
  std::atomic_signal_fence(std::memory_order_seq_cst);
  record.armed = 1;

  struct sigaction action {};
  action.sa_handler = OnEndingSignal;
  sigemptyset(&action.sa_mask);
  for (const int signal_number : kEndingSignals) {
    sigaddset(&action.sa_mask, signal_number);
  }
  for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
    struct sigaction previous {};
    sigaction(kEndingSignals[i], nullptr, &previous);
    // A signal the caller chose to ignore cannot end the process.
    if ((previous.sa_flags & SA_SIGINFO) == 0 && previous.sa_handler == SIG_IGN) {
      continue;
    }
    record.previous[i] = previous;
    record.installed[i] = sigaction(kEndingSignals[i], &action, nullptr) == 0;
  }
}

void DisarmInterruptionUndo() {
  for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
    if (record.installed[i]) {
      sigaction(kEndingSignals[i], &record.previous[i], nullptr);
      record.installed[i] = false;
    }
  }
  record.armed = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

}  // namespace zembrax
