#include "terminal/takeover/terminal_signals.h"

#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>
#include <array>

#include "terminal/takeover/terminal_guard.h"

namespace zembrax {
namespace {

constexpr std::array<int, 3> kSignals = {SIGTSTP, SIGCONT, SIGWINCH};

sigset_t SignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal_number : kSignals) {
    sigaddset(&set, signal_number);
  }
  return set;
}

}  // namespace

TerminalSignals::TerminalSignals(TerminalGuard& guard) : guard_(guard) {
  // Blocked, the signals wait in the kernel whatever their action (Linux
  // never drops a blocked signal as ignored), until they are read.
  const sigset_t signals = SignalSet();
  pthread_sigmask(SIG_BLOCK, &signals, &previous_mask_);
  signal_fd_ = signalfd(-1, &signals, SFD_NONBLOCK | SFD_CLOEXEC);
}

TerminalSignals::~TerminalSignals() {
  if (signal_fd_ >= 0) {
    close(signal_fd_);
  }
  // A stop that still waits takes effect now, the terminal given back.
  pthread_sigmask(SIG_SETMASK, &previous_mask_, nullptr);
}

void TerminalSignals::Collect() {
  signalfd_siginfo info{};
  while (signal_fd_ >= 0 && read(signal_fd_, &info, sizeof info) == sizeof info) {
    const auto signal_number = static_cast<int>(info.ssi_signo);
    if (signal_number == SIGTSTP) {
      stop_asked_ = true;
    } else if (signal_number == SIGCONT) {
      pending_.continued = true;
    } else {
      pending_.resized = true;
    }
  }
}

TerminalSignals::Pending TerminalSignals::Take() {
  Collect();
  if (stop_asked_) {
    stop_asked_ = false;
    StopHere();
    // The continue that ended the stop is part of it. Noted also when the
    // kernel dropped the stop (a process group without a shell to continue
    // it): the terminal was given back either way.
    Collect();
    pending_.stopped = true;
    pending_.continued = true;
  }
  const Pending pending = pending_;
  pending_ = {};
  return pending;
}

bool TerminalSignals::TakeResize() {
  Collect();
  const bool resized = pending_.resized;
  pending_.resized = false;
  return resized;
}

void TerminalSignals::StopHere() noexcept {
  guard_.GiveBackForStop();
  // The stop itself is the signal's default action, taken by this thread
  // alone with the signal unblocked; execution goes on below once the
  // process is continued.
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction before {};
  sigaction(SIGTSTP, &stop, &before);
  raise(SIGTSTP);
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  pthread_sigmask(SIG_UNBLOCK, &tstp, nullptr);
  pthread_sigmask(SIG_BLOCK, &tstp, nullptr);
  sigaction(SIGTSTP, &before, nullptr);
}

}  // namespace zembrax
