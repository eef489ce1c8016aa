#include "terminal/terminal_events.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>

#include "signals/signal_handlers.h"
#include "terminal/terminal_guard.h"

namespace zembrax {
namespace {

// Signal handlers cannot carry an object: this is the one place that knows
// the events in force.
TerminalEvents* active_events = nullptr;
SignalHandlers events_handlers;

void OnSignal(int signal_number) {
  const int saved_errno = errno;
  if (active_events != nullptr) {
    active_events->Handle(signal_number);
  }
  errno = saved_errno;
}

}  // namespace

TerminalEvents::TerminalEvents(TerminalGuard& guard) : guard_(guard) {
  if (pipe2(wake_.data(), O_NONBLOCK | O_CLOEXEC) != 0) {
    wake_ = {-1, -1};
  }
  active_events = this;
  // Reads, writes and tcsetattr go on after a handler (a wait in poll()
  // still returns, to take the event up).
  sigset_t none;
  sigemptyset(&none);
  events_handlers.Install(kSignals, OnSignal, SA_RESTART, none, SignalHandlers::Ignored::kCaught);
}

TerminalEvents::~TerminalEvents() {
  events_handlers.Remove();
  active_events = nullptr;
  for (const int fd : wake_) {
    if (fd >= 0) {
      close(fd);
    }
  }
}

TerminalEvents::Pending TerminalEvents::Take() {
  Pending pending;
  // Cleared before the pipe is drained, so no byte is ever left behind
  // without a flag (a wait would then never sleep).
  pending.continued = continued_.exchange(0) != 0;
  pending.stopped = stopped_.exchange(0) != 0;
  pending.resized = resized_.exchange(0) != 0;
  DrainWakeUps();
  return pending;
}

bool TerminalEvents::TakeResize() {
  if (resized_.exchange(0) == 0) {
    return false;
  }
  DrainWakeUps();
  return true;
}

void TerminalEvents::DrainWakeUps() noexcept {
  char bytes[64];
  while (wake_[0] >= 0 && read(wake_[0], bytes, sizeof bytes) > 0) {
  }
}

void TerminalEvents::Handle(int signal_number) noexcept {
  if (signal_number == SIGTSTP) {
    stopping_ = 1;
    StopHere();
    // Noted also when the kernel dropped the stop (a process group without a
    // shell to continue it): the terminal was given back either way.
    if (stopping_.exchange(0) != 0) {
      stopped_ = 1;
      continued_ = 1;
    }
  } else if (signal_number == SIGCONT) {
    // The continue of a stop is noted as one event with it, at once: the
    // event watcher takes it up while this process still ends its stop.
    if (stopping_.exchange(0) != 0) {
      stopped_ = 1;
    }
    continued_ = 1;
  } else {
    resized_ = 1;
  }
  Wake();
}

void TerminalEvents::StopHere() noexcept {
  guard_.Restore();
  // The stop itself is the signal's default action, taken here with the
  // signal unblocked; execution goes on below once the process is continued.
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction ours {};
  sigaction(SIGTSTP, &stop, &ours);
  raise(SIGTSTP);
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
  sigprocmask(SIG_BLOCK, &tstp, nullptr);
  sigaction(SIGTSTP, &ours, nullptr);
}

void TerminalEvents::Wake() noexcept {
  if (wake_[1] >= 0) {
    const char byte = 0;
    // A full pipe already wakes the reader.
    const ssize_t ignored = write(wake_[1], &byte, 1);
    static_cast<void>(ignored);
  }
}

}  // namespace zembrax
