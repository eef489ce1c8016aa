#include "terminal/takeover/terminal_signals.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <functional>
#include <string>

#include "support/child.h"
#include "terminal/takeover/terminal_guard.h"

namespace zembrax {
namespace {

using testing::ReadToEnd;

// Runs checks in a child of its own session: its process group has no shell
// to continue it, so the kernel drops the stop itself and what a stop does
// can be watched without the test being stopped. The checks return 0 when all hold,
// else the number of the first that failed.
int InOwnSession(const std::function<int()>& checks) {
  const pid_t child = fork();
  if (child == 0) {
    alarm(10);  // a stop that did take effect would wait for ever
    if (setsid() < 0) {
      _exit(100);
    }
    _exit(checks());
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 200 + WTERMSIG(status);
}

bool Readable(int fd) {
  struct pollfd ready {
    fd, POLLIN, 0
  };
  return poll(&ready, 1, 0) == 1;
}

TEST(TerminalSignals, AStopIsMadeByWhoTakesItGivingTheTerminalBackAndIsNotedAsAContinue) {
  EXPECT_EQ(0, InOwnSession([] {
              int screen[2];
              if (pipe2(screen, O_NONBLOCK) != 0) {
                return 1;
              }
              TerminalGuard guard(-1, false, screen[1]);
              guard.SetRestoreSequence("ended", "after the last output");
              TerminalSignals events(guard);
              if (Readable(events.wake_fd())) {
                return 2;
              }
              raise(SIGTSTP);
              // Nothing is done behind the back of whoever draws: the stop
              // waits until it is taken.
              if (!ReadToEnd(screen[0]).empty() || !Readable(events.wake_fd())) {
                return 3;
              }
              const TerminalSignals::Pending pending = events.Take();
              // The shell ends the row after a stop, as after Ctrl+C.
              if (ReadToEnd(screen[0]) != "after the last output" || !pending.continued ||
                  !pending.stopped || pending.resized || Readable(events.wake_fd())) {
                return 4;
              }
              // Given back once until taken again.
              raise(SIGTSTP);
              events.Take();
              if (!ReadToEnd(screen[0]).empty()) {
                return 5;
              }
              guard.ReenterRawMode();
              raise(SIGTSTP);
              events.Take();
              if (ReadToEnd(screen[0]) != "after the last output") {
                return 6;
              }
              guard.ReenterRawMode();
              guard.Restore();
              if (ReadToEnd(screen[0]) != "ended") {
                return 7;
              }
              // Given back for good: no stop or continue takes it again.
              guard.ReenterRawMode();
              raise(SIGTSTP);
              events.Take();
              guard.Restore();
              return ReadToEnd(screen[0]).empty() ? 0 : 8;
            }));
}

TEST(TerminalSignals, AResizeAndAContinueAreNotedAndWakeTheKeyWait) {
  EXPECT_EQ(0, InOwnSession([] {
              TerminalGuard guard(-1, false, -1);
              TerminalSignals events(guard);
              raise(SIGWINCH);
              if (!Readable(events.wake_fd())) {
                return 1;
              }
              TerminalSignals::Pending pending = events.Take();
              if (pending.continued || !pending.resized) {
                return 2;
              }
              raise(SIGCONT);
              raise(SIGWINCH);
              pending = events.Take();
              if (!pending.continued || !pending.resized || Readable(events.wake_fd())) {
                return 3;
              }
              // Taken alone, a resize leaves a continue waiting.
              raise(SIGCONT);
              raise(SIGWINCH);
              if (!events.TakeResize() || events.TakeResize()) {
                return 4;
              }
              pending = events.Take();
              if (!pending.continued || pending.resized) {
                return 5;
              }
              return 0;
            }));
}

TEST(TerminalSignals, TheSignalMaskAndTheActionsThatWereThereComeBack) {
  EXPECT_EQ(0, InOwnSession([] {
              std::signal(SIGWINCH, SIG_IGN);
              {
                TerminalGuard guard(-1, false, -1);
                const TerminalSignals events(guard);
                sigset_t blocked;
                pthread_sigmask(SIG_SETMASK, nullptr, &blocked);
                if (sigismember(&blocked, SIGTSTP) != 1 || sigismember(&blocked, SIGWINCH) != 1) {
                  return 1;
                }
              }
              sigset_t blocked;
              pthread_sigmask(SIG_SETMASK, nullptr, &blocked);
              if (sigismember(&blocked, SIGTSTP) != 0 || sigismember(&blocked, SIGCONT) != 0 ||
                  sigismember(&blocked, SIGWINCH) != 0) {
                return 2;
              }
              struct sigaction now {};
              sigaction(SIGWINCH, nullptr, &now);
              return now.sa_handler == SIG_IGN ? 0 : 3;
            }));
}

}  // namespace
}  // namespace zembrax
