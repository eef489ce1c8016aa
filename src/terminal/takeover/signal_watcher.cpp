#include "terminal/takeover/signal_watcher.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <csignal>
#include <ctime>
#include <mutex>

#include "console/screen_owner.h"
#include "signals/retry_interrupted.h"
#include "terminal/takeover/screen_repair.h"
#include "terminal/takeover/terminal_signals.h"

namespace zembrax {

SignalWatcher::SignalWatcher(TerminalSignals& events, ScreenRepair& handler, ScreenOwner& owner)
    : events_(events), handler_(handler), owner_(owner) {}

void SignalWatcher::Start() {
  if (running_ || events_.wake_fd() < 0 || pipe2(stop_.data(), O_CLOEXEC) != 0) {
    return;
  }
  // The ending signals' handlers run on the run's own thread: the thread
  // starts with every signal blocked but those a background process gets
  // for touching the terminal, which must stop it here too (a blocked one
  // would let it take the terminal from the shell).
  sigset_t blocked;
  sigset_t previous;
  sigfillset(&blocked);
  sigdelset(&blocked, SIGTTOU);
  sigdelset(&blocked, SIGTTIN);
  pthread_sigmask(SIG_SETMASK, &blocked, &previous);
  running_ = pthread_create(&thread_, nullptr, Run, this) == 0;
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

SignalWatcher::~SignalWatcher() {
  Stop();
  for (const int fd : stop_) {
    if (fd >= 0) {
      close(fd);
    }
  }
}

void SignalWatcher::Stop() noexcept {
  if (!running_) {
    return;
  }
  running_ = false;
  const char byte = 0;
  RetryInterrupted([&] { return write(stop_[1], &byte, 1); });
  if (pthread_join(thread_, nullptr) == 0) {
    return;
  }
  // The join itself failed (seen under emulation): the thread was told to
  // end; it is waited for by its own mark, then left to the system.
  while (!finished_.load()) {
    const struct timespec pause { 0, 1'000'000 };
    nanosleep(&pause, nullptr);
  }
  pthread_detach(thread_);
}

void* SignalWatcher::Run(void* watcher) {
  static_cast<SignalWatcher*>(watcher)->Watch();
  return nullptr;
}

void SignalWatcher::Watch() {
  while (true) {
    std::array<pollfd, 2> ready{{{events_.wake_fd(), POLLIN, 0}, {stop_[0], POLLIN, 0}}};
    if (poll(ready.data(), ready.size(), -1) < 0) {
      continue;
    }
    if (ready[1].revents != 0 || (ready[0].revents & (POLLERR | POLLNVAL)) != 0) {
      break;
    }
    const std::lock_guard turn(owner_);
    handler_.HandlePendingEvents();
  }
  finished_.store(true);
}

}  // namespace zembrax
