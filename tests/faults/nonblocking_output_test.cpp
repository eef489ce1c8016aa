// Standard output left non-blocking by the caller, on a pipe or a terminal
// that nobody reads for a while: the run waits for room, and no byte of its
// screen is lost.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>

#include "faults/fault_run.h"
#include "support/child.h"
#include "support/coverage_reports.h"
#include "support/pty_program.h"
#include "support/temp_dir.h"
#include "support/traced_window.h"

namespace zembrax::faults {
namespace {

using testing::SystemCallOf;

// Writes into the non-blocking pipe until it takes no more; what went in.
std::string Fill(int fd) {
  const std::string chunk(4096, 'f');
  std::string written;
  while (true) {
    const ssize_t n = write(fd, chunk.data(), chunk.size());
    if (n <= 0) {
      return written;
    }
    written.append(chunk, 0, static_cast<std::size_t>(n));
  }
}

// Returns once the process sleeps (waiting for room) or has ended.
void WaitUntilAsleepOrEnded(pid_t pid) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (testing::ProcessState(pid) != 'S' && testing::ProcessState(pid) != 'Z' &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

TEST(NonBlockingOutput, AFullPipeDelaysTheScreenButLosesNothing) {
  testing::TempDir dir;
  const std::string program = RandomBytes(300, 9);
  dir.Write("PROG.COM", program);
  int pipe_ends[2];
  ASSERT_EQ(0, pipe(pipe_ends));
  ASSERT_EQ(0, fcntl(pipe_ends[1], F_SETFL, fcntl(pipe_ends[1], F_GETFL) | O_NONBLOCK));
  // Full before the run starts, so its first screen write finds no room.
  const std::string filler = Fill(pipe_ends[1]);

  const pid_t child = testing::ForkChild();
  ASSERT_GE(child, 0) << "fork failed";
  if (child == 0) {
    const int nothing = open("/dev/null", O_RDONLY);
    dup2(nothing, STDIN_FILENO);
    dup2(pipe_ends[1], STDOUT_FILENO);
    dup2(pipe_ends[1], STDERR_FILENO);
    close(pipe_ends[0]);
    close(pipe_ends[1]);
    if (chdir(dir.path().c_str()) != 0) {
      _exit(122);
    }
    execl(ZEMBRAX_BINARY, ZEMBRAX_BINARY, "prog", "out.bas", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipe_ends[1]);
  WaitUntilAsleepOrEnded(child);
  const std::string output = testing::ReadToEnd(pipe_ends[0]);
  close(pipe_ends[0]);
  const int exit_code = testing::WaitForChild(child);
  ASSERT_NE(-1, exit_code) << "not waited for";

  ASSERT_GE(output.size(), filler.size());
  EXPECT_EQ(filler, output.substr(0, filler.size()));
  EXPECT_EQ(Converting("OUT.BAS") + testing::ReportLine(program.size()),
            testing::WithoutCoverageReports(output.substr(filler.size())));
  EXPECT_EQ(0, exit_code);
  EXPECT_EQ(DataLinesOf(program), dir.Read("OUT.BAS"));
}

// True when the program waits in poll() with no time limit, as /proc shows
// the system call the C library makes for it: poll with a timeout of -1
// where the architecture has that call (an int, so its low 32 bits,
// however the register was widened), else ppoll without a time limit
// (arm64, riscv64 and loong64 have no poll).
bool WaitsInPollWithoutEnd(pid_t pid) {
  std::istringstream file(SystemCallOf(pid));
  long number = -1;
  std::string fd;
  std::string count;
  std::string third;
  if (!(file >> number >> fd >> count >> third)) {
    return false;
  }
  const unsigned long long limit = std::strtoull(third.c_str(), nullptr, 16);
#ifdef SYS_poll
  if (number == SYS_poll) {
    return (limit & 0xffffffffULL) == 0xffffffffULL;
  }
#endif
#ifdef SYS_ppoll
  if (number == SYS_ppoll) {
    return limit == 0;
  }
#endif
#ifdef SYS_ppoll_time64
  if (number == SYS_ppoll_time64) {
    return limit == 0;
  }
#endif
  return false;
}

// A run on a terminal whose output the caller left non-blocking, full when
// the run starts to draw, so that it waits for room.
class NonBlockingTerminal : public ::testing::Test {
 protected:
  // Starts the run and returns once it waits in poll for room.
  void StartWaitingForRoom() {
    dir_.Write("PROG.COM", program_);
    int slave = -1;
    size_.ws_row = 25;
    size_.ws_col = 80;
    ASSERT_EQ(0, openpty(&master_, &slave, nullptr, nullptr, &size_));
    const std::string slave_name = ttyname(slave);
    // Its own open file, so that only the output is non-blocking.
    const int output = open(slave_name.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(output, 0);
    child_ = testing::StartOnTerminal({.program = ZEMBRAX_BINARY,
                                       .arguments = {"prog", "out.bas"},
                                       .working_directory = dir_.path(),
                                       .term = "xterm"},
                                      master_, slave, output);
    ASSERT_GE(child_, 0) << "fork failed";
    close(slave);
    // The run asks where the cursor is; the output is filled before the
    // answer, so the screen's first write finds no room. A terminal moves
    // what was written on to the reading side a little later, which makes
    // room again: filled until no room comes back.
    std::string asked;
    char buffer[4096];
    while (asked.find("\x1b[6n") == std::string::npos) {
      const ssize_t count = read(master_, buffer, sizeof buffer);
      ASSERT_GT(count, 0) << "the run asked nothing";
      asked.append(buffer, static_cast<std::size_t>(count));
    }
    struct pollfd room {
      output, POLLOUT, 0
    };
    do {
      Fill(output);
    } while (poll(&room, 1, 200) > 0);
    close(output);
    const std::string position = "\x1b[1;1R";
    ASSERT_EQ(static_cast<ssize_t>(position.size()),
              write(master_, position.data(), position.size()));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!WaitsInPollWithoutEnd(child_) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(WaitsInPollWithoutEnd(child_))
        << "the run never waited for room: " << SystemCallOf(child_);
  }

  // Makes room by reading what the terminal shows until the run closes it;
  // then nothing is lost and the run succeeds.
  void ExpectNothingLost() {
    char buffer[4096];
    while (read(master_, buffer, sizeof buffer) > 0) {
    }
    close(master_);
    master_ = -1;
    EXPECT_EQ(0, testing::WaitForChild(child_));
    EXPECT_EQ(DataLinesOf(program_), dir_.Read("OUT.BAS"));
  }

  void TearDown() override {
    if (master_ >= 0) {
      close(master_);
    }
  }

  testing::TempDir dir_;
  const std::string program_ = RandomBytes(300, 10);
  int master_ = -1;
  struct winsize size_ {};
  pid_t child_ = -1;
};

// The window is resized while the run waits for room.
TEST_F(NonBlockingTerminal, AResizeMeanwhileLosesNothing) {
  ASSERT_NO_FATAL_FAILURE(StartWaitingForRoom());
  size_.ws_col = 100;
  ASSERT_EQ(0, ioctl(master_, TIOCSWINSZ, &size_));
  ExpectNothingLost();
}

// The wait for room ends early, as a signal's handler ends it: strace,
// attached while the run waits, interrupts the wait and fails its restart
// (or the next wait, had the attach come before the call) with EINTR.
TEST_F(NonBlockingTerminal, AnInterruptedWaitLosesNothing) {
  if (const std::string why = testing::WhyNoStrace(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  const testing::TracedRunOptions traced;
  ASSERT_NO_FATAL_FAILURE(StartWaitingForRoom());
  const testing::StraceAttached strace(child_,
                                       {"-e", "trace=?poll,?ppoll,restart_syscall", "-e",
                                        "inject=?poll,?ppoll,restart_syscall:error=EINTR:when=1"});
  ASSERT_TRUE(strace.attached());
  ExpectNothingLost();
}

}  // namespace
}  // namespace zembrax::faults
