#include "terminal/terminal_guard.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <string>
#include <thread>

#include "support/child.h"

namespace zembrax {
namespace {

// A terminal left non-blocking by the caller and slow to drain: the bytes
// that give it back still arrive whole.
TEST(TerminalGuard, RestoreSequenceIsWrittenWholeOnAFullNonBlockingOutput) {
  int screen[2];
  ASSERT_EQ(0, pipe(screen));
  fcntl(screen[1], F_SETFL, fcntl(screen[1], F_GETFL) | O_NONBLOCK);
  std::string filled;
  const std::string block(4096, '.');
  for (ssize_t written = 0; written >= 0;) {
    written = write(screen[1], block.data(), block.size());
    filled.append(block, 0, written > 0 ? static_cast<std::size_t>(written) : 0);
  }
  ASSERT_EQ(EAGAIN, errno);
  const std::string restore_sequence = "\x1b[r\x1b[?7h\x1b[?25h\x1b[12;1H\r\n";
  const pid_t child = fork();
  if (child == 0) {
    TerminalGuard guard(-1, false, screen[1]);
    guard.SetRestoreSequence(restore_sequence, restore_sequence);
    guard.Restore();
    _exit(0);
  }
  close(screen[1]);
  // Room is made only once the restore sequence met the full output: the child is
  // then asleep waiting for it, or gone without it.
  int status = 0;
  bool ended = false;
  while (!ended && testing::ProcessState(child) != 'S') {
    ended = waitpid(child, &status, WNOHANG) == child;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::string arrived;
  char bytes[4096];
  for (ssize_t count = 0; (count = read(screen[0], bytes, sizeof bytes)) > 0;) {
    arrived.append(bytes, static_cast<std::size_t>(count));
  }
  close(screen[0]);
  if (!ended) {
    waitpid(child, &status, 0);
  }
  EXPECT_EQ(filled + restore_sequence, arrived);
}

}  // namespace
}  // namespace zembrax
