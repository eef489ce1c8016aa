#include "terminal/takeover/terminal_guard.h"

#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "signals/ending_signals.h"
#include "signals/retry_interrupted.h"
#include "signals/signal_handlers.h"
#include "terminal/wire/write_all.h"

namespace zembrax {
namespace {

// Signal handlers, exit and terminate cannot carry an object: this is the
// one place that knows the guard in force.
TerminalGuard* active_guard = nullptr;
SignalHandlers guard_handlers;

void RestoreActive() noexcept {
  if (active_guard != nullptr) {
    active_guard->Restore();
  }
}

void RestoreActiveFor(int signal_number) noexcept {
  if (active_guard != nullptr && signal_number == SIGINT) {
    active_guard->RestoreAfterInterrupt();
  } else {
    RestoreActive();
  }
}

std::terminate_handler chained_terminate = nullptr;

// A short sleep; async-signal-safe.
void Pause() noexcept {
  const struct timespec pause { 0, 1'000'000 };
  nanosleep(&pause, nullptr);
}

void OnTerminate() {
  RestoreActive();
  if (chained_terminate != nullptr) {
    chained_terminate();
  }
  std::abort();
}

void OnSignal(int signal_number) {
  const int saved_errno = errno;
  RestoreActiveFor(signal_number);
  // The raised signal, delivered when the handler returns, ends the process
  // as the signal would have.
  guard_handlers.HandOn(signal_number);
  errno = saved_errno;
}

}  // namespace

TerminalGuard::TerminalGuard(int mode_fd, bool raw_input, int output_fd)
    : mode_fd_(mode_fd), output_fd_(output_fd) {
  have_modes_ = tcgetattr(mode_fd_, &saved_) == 0;
  if (have_modes_) {
    struct termios raw = saved_;
    // Keys one by one, unseen; Ctrl+C and Ctrl+\ keep their signals, and
    // Ctrl+Z arrives as 26 so the terminal is never left raw under a stopped process.
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP);
    raw.c_cc[VSUSP] = _POSIX_VDISABLE;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (!raw_input) {
      // Only quiet enough for the cursor report: no echo, no line buffering.
      raw = saved_;
      raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
      raw.c_cc[VMIN] = 1;
      raw.c_cc[VTIME] = 0;
    }
    run_modes_ = raw;
    tcsetattr(mode_fd_, TCSANOW, &run_modes_);
  }
  active_guard = this;
  guard_handlers.Install(EndingSignals(), OnSignal, 0, EndingSignalSet(),
                         SignalHandlers::Ignored::kStay);
  previous_terminate_ = std::set_terminate(OnTerminate);
  chained_terminate = previous_terminate_;
  // exit() from anywhere still gives the terminal back; registered once,
  // since a handler cannot be taken back.
  static const bool registered = std::atexit(RestoreActive) == 0;
  static_cast<void>(registered);
}

TerminalGuard::~TerminalGuard() {
  Restore();
  guard_handlers.Remove();
  std::set_terminate(previous_terminate_);
  chained_terminate = nullptr;
  active_guard = nullptr;
}

void TerminalGuard::Sequence::Set(std::string_view text) {
  size = std::min(text.size(), kRestoreSequenceSize);
  std::memcpy(bytes.data(), text.data(), size);
}

void TerminalGuard::SetRestoreSequence(std::string_view bytes, std::string_view after_interrupt) {
  // The buffer not in force is written, then put in force: a restore reads
  // only the one in force, and no other thread writes while it does.
  const int next = 1 - current_.load();
  restore_sequences_[next].ended.Set(bytes);
  restore_sequences_[next].interrupted.Set(after_interrupt);
  current_.store(next);
}

void TerminalGuard::Restore() noexcept { GiveBack(&Sequences::ended, kEnded); }

void TerminalGuard::RestoreAfterInterrupt() noexcept { GiveBack(&Sequences::interrupted, kEnded); }

void TerminalGuard::GiveBackForStop() noexcept { GiveBack(&Sequences::interrupted, kGivenBack); }

void TerminalGuard::GiveBack(const Sequence Sequences::*which, State next) noexcept {
  const bool taken = TakeTurnForRestore();
  int state = kTaken;
  if (state_.compare_exchange_strong(state, kGivingBack)) {
    if (output_fd_ >= 0) {
      const Sequence& sequence = restore_sequences_[current_.load()].*which;
      WriteAll(output_fd_, sequence.bytes.data(), sequence.size);
    }
    if (have_modes_) {
      tcsetattr(mode_fd_, TCSANOW, &saved_);
    }
    state_.store(next);
  } else if (state == kGivingBack) {
    // A signal came while this thread was giving the terminal back: its
    // sequence is (being) written, the modes may not be yet.
    if (have_modes_) {
      tcsetattr(mode_fd_, TCSANOW, &saved_);
    }
    state_.store(next);
  } else if (next == kEnded) {
    state_.store(kEnded);
  }
  if (taken) {
    user_.store(0);
  }
}

void TerminalGuard::ReenterRawMode() {
  // Marked as taken before the modes change: a signal from here on gives
  // them back, one before finds them the shell's.
  int state = kGivenBack;
  if (!state_.compare_exchange_strong(state, kTaken) && state != kTaken) {
    return;
  }
  if (have_modes_) {
    RetryInterrupted([&] { return tcsetattr(mode_fd_, TCSANOW, &run_modes_); });
  }
}

void TerminalGuard::BeginUse() noexcept {
  const pid_t self = gettid();
  pid_t holder = 0;
  while (!user_.compare_exchange_weak(holder, self)) {
    holder = 0;
    Pause();
  }
}

void TerminalGuard::EndUse() noexcept { user_.store(0); }

bool TerminalGuard::TakeTurnForRestore() noexcept {
  const pid_t self = gettid();
  // Waits as long as the other thread draws: one whose write hangs (a
  // terminal that does not read) would hang this restore's write as well.
  pid_t holder = 0;
  while (!user_.compare_exchange_weak(holder, self)) {
    if (holder == self) {
      return false;
    }
    holder = 0;
    Pause();
  }
  return true;
}

}  // namespace zembrax
