#include "terminal/event_watcher.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>
#include <csignal>
#include <system_error>

#include "signals/retry_interrupted.h"
#include "terminal/terminal_event_handler.h"
#include "terminal/terminal_events.h"

namespace zembrax {

EventWatcher::EventWatcher(TerminalEvents& events, TerminalEventHandler& handler)
    : events_(events), handler_(handler) {}

void EventWatcher::Start() {
  if (events_.wake_fd() < 0 || pipe2(stop_.data(), O_CLOEXEC) != 0) {
    stop_ = {-1, -1};
    return;
  }
  // The handlers run in the run's own flow, as they always did: the thread
  // starts with every signal blocked but those a background process gets
  // for touching the terminal, which must stop it here too (a blocked one
  // would let it take the terminal from the shell).
  sigset_t blocked;
  sigset_t previous;
  sigfillset(&blocked);
  sigdelset(&blocked, SIGTTOU);
  sigdelset(&blocked, SIGTTIN);
  pthread_sigmask(SIG_SETMASK, &blocked, &previous);
  try {
    thread_ = std::thread([this] { Watch(); });
  } catch (const std::system_error&) {
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

EventWatcher::~EventWatcher() {
  Stop();
  for (const int fd : stop_) {
    if (fd >= 0) {
      close(fd);
    }
  }
}

void EventWatcher::Stop() {
  if (!thread_.joinable()) {
    return;
  }
  const char byte = 0;
  RetryInterrupted([&] { return write(stop_[1], &byte, 1); });
  thread_.join();
}

void EventWatcher::Watch() {
  while (true) {
    std::array<pollfd, 2> ready{{{events_.wake_fd(), POLLIN, 0}, {stop_[0], POLLIN, 0}}};
    if (poll(ready.data(), ready.size(), -1) < 0) {
      continue;
    }
    if (ready[1].revents != 0) {
      return;
    }
    const std::lock_guard held(screen_);
    // Events that come while these are handled are handled too.
    do {
      handler_.HandlePendingEvents();
    } while (events_.Waiting());
  }
}

}  // namespace zembrax
