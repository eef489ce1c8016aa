#include "terminal/takeover/terminal_guard.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <chrono>
#include <string>
#include <thread>

#include "support/child.h"
#include "support/temp_dir.h"
#include "support/traced_window.h"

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

// A child stopped before ReenterRawMode until the test lets it go; it was
// given the terminal back for a stop just before.
struct StoppedBeforeReenter {
  explicit StoppedBeforeReenter(int terminal) {
    if (pipe(ready) != 0 || pipe(go) != 0) {
      return;
    }
    pid = fork();
    if (pid == 0) {
      TerminalGuard guard(terminal, true, -1);
      guard.GiveBackForStop();
      char byte = 0;
      if (write(ready[1], &byte, 1) != 1 || read(go[0], &byte, 1) != 1) {
        _exit(1);
      }
      guard.ReenterRawMode();
      // A sanitizer that holds a signal until its next call to the system
      // delivers it here (the wait ends at once: Go wrote a second byte).
      struct pollfd never {
        go[0], POLLIN, 0
      };
      poll(&never, 1, 2000);
      _exit(2);
    }
    char byte = 0;
    if (read(ready[0], &byte, 1) != 1) {
      ADD_FAILURE() << "the child never got ready";
    }
  }
  ~StoppedBeforeReenter() {
    for (const int fd : {ready[0], ready[1], go[0], go[1]}) {
      close(fd);
    }
  }
  StoppedBeforeReenter(const StoppedBeforeReenter&) = delete;
  StoppedBeforeReenter& operator=(const StoppedBeforeReenter&) = delete;
  // Lets it go on, and on from its wait after ReenterRawMode.
  void Go() const {
    const char bytes[2] = {};
    if (write(go[1], bytes, sizeof bytes) != sizeof bytes) {
      ADD_FAILURE() << "the child could not be let go";
    }
  }
  int ready[2] = {-1, -1};
  int go[2] = {-1, -1};
  pid_t pid = -1;
};

// Taken again after a stop, the terminal is marked as taken before the run's
// modes are set: an ending signal right after they are set (strace sends it
// as the call that sets them returns) gives them back.
TEST(TerminalGuard, ASignalAsTheRawModesAreSetAgainGivesThemBack) {
  if (const std::string why = testing::WhyNoStrace(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(0, grantpt(master));
  ASSERT_EQ(0, unlockpt(master));
  const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  struct termios shells {};
  ASSERT_EQ(0, tcgetattr(terminal, &shells));
  // How many ioctl calls setting the modes makes here (the C library may
  // read them first): the last of them sets them.
  int calls = 0;
  {
    const testing::TempDir dir;
    StoppedBeforeReenter counted(terminal);
    {
      const testing::StraceAttached strace(counted.pid, {"-o", dir / "calls", "-e", "trace=ioctl"});
      ASSERT_TRUE(strace.attached());
      counted.Go();
      EXPECT_EQ(2, testing::WaitForChild(counted.pid));
    }
    const std::string trace = dir.Read("calls");
    for (std::size_t at = trace.find("ioctl("); at != std::string::npos;
         at = trace.find("ioctl(", at + 1)) {
      ++calls;
    }
  }
  ASSERT_GE(calls, 1);
  ASSERT_EQ(0, tcsetattr(terminal, TCSANOW, &shells));
  StoppedBeforeReenter signalled(terminal);
  {
    const testing::StraceAttached strace(
        signalled.pid,
        {"-e", "trace=ioctl", "-e", "inject=ioctl:signal=SIGTERM:when=" + std::to_string(calls)});
    ASSERT_TRUE(strace.attached());
    signalled.Go();
    EXPECT_EQ(128 + SIGTERM, testing::WaitForChild(signalled.pid));
  }
  struct termios now {};
  ASSERT_EQ(0, tcgetattr(terminal, &now));
  EXPECT_EQ(shells.c_lflag, now.c_lflag) << "the run's modes left on";
  EXPECT_EQ(shells.c_iflag, now.c_iflag);
  close(master);
  close(terminal);
}

// Keys from the terminal get it raw (Ctrl+Z typed as a key); keys from
// elsewhere leave it as the caller had it but for echo and line buffering,
// so a Ctrl+Z typed there still stops the run. Either way the caller's
// modes come back.
TEST(TerminalGuard, TakesOnlyTheModesTheKeysNeed) {
  struct Case {
    const char* what;
    bool raw_input;
    tcflag_t lflag_off;  // of ICANON, ECHO and IEXTEN
    tcflag_t iflag_off;  // of ICRNL and IXON
    bool suspend_key;    // Ctrl+Z still stops
  };
  const Case cases[] = {
      {"keys from the terminal", true, ICANON | ECHO | IEXTEN, ICRNL | IXON, false},
      {"keys from elsewhere", false, ICANON | ECHO, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int master = -1;
    int slave = -1;
    ASSERT_EQ(0, openpty(&master, &slave, nullptr, nullptr, nullptr));
    struct termios before {};
    ASSERT_EQ(0, tcgetattr(slave, &before));
    ASSERT_TRUE((before.c_lflag & IEXTEN) != 0 && (before.c_iflag & IXON) != 0 &&
                before.c_cc[VSUSP] != _POSIX_VDISABLE)
        << "a new terminal's modes";
    {
      TerminalGuard guard(slave, c.raw_input, slave);
      struct termios during {};
      ASSERT_EQ(0, tcgetattr(slave, &during));
      const tcflag_t lflags = ICANON | ECHO | IEXTEN | ISIG;
      EXPECT_EQ(before.c_lflag & lflags & ~c.lflag_off, during.c_lflag & lflags);
      EXPECT_EQ(before.c_iflag & (ICRNL | IXON) & ~c.iflag_off, during.c_iflag & (ICRNL | IXON));
      EXPECT_EQ(c.suspend_key, during.c_cc[VSUSP] == before.c_cc[VSUSP]);
      EXPECT_EQ(1, during.c_cc[VMIN]);
    }
    struct termios after {};
    ASSERT_EQ(0, tcgetattr(slave, &after));
    EXPECT_EQ(before.c_lflag, after.c_lflag);
    EXPECT_EQ(before.c_iflag, after.c_iflag);
    EXPECT_EQ(before.c_cc[VSUSP], after.c_cc[VSUSP]);
    close(master);
    close(slave);
  }
}

}  // namespace
}  // namespace zembrax
