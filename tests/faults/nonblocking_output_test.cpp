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
  std::string output;
  char buffer[4096];
  ssize_t n = 0;
  while ((n = read(pipe_ends[0], buffer, sizeof buffer)) > 0) {
    output.append(buffer, static_cast<std::size_t>(n));
  }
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

// The screen on a terminal whose output the caller left non-blocking, full
// when the run starts to draw; the window is resized while the run waits
// for room (its wait ends early): nothing is lost, and the run succeeds.
TEST(NonBlockingOutput, AFullTerminalAndAResizeMeanwhileLoseNothing) {
  testing::TempDir dir;
  const std::string program = RandomBytes(300, 10);
  dir.Write("PROG.COM", program);
  int master = -1;
  int slave = -1;
  struct winsize size {};
  size.ws_row = 25;
  size.ws_col = 80;
  ASSERT_EQ(0, openpty(&master, &slave, nullptr, nullptr, &size));
  const std::string slave_name = ttyname(slave);
  // Its own open file, so that only the output is non-blocking.
  const int output = open(slave_name.c_str(), O_WRONLY | O_NONBLOCK);
  ASSERT_GE(output, 0);

  const pid_t child = testing::StartOnTerminal({.program = ZEMBRAX_BINARY,
                                                .arguments = {"prog", "out.bas"},
                                                .working_directory = dir.path(),
                                                .term = "xterm"},
                                               master, slave, output);
  ASSERT_GE(child, 0) << "fork failed";
  close(slave);
  // The run asks where the cursor is; the output is filled before the
  // answer, so the screen's first write finds no room. A terminal moves what
  // was written on to the reading side a little later, which makes room
  // again: filled until no room comes back.
  std::string asked;
  char buffer[4096];
  while (asked.find("\x1b[6n") == std::string::npos) {
    const ssize_t count = read(master, buffer, sizeof buffer);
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
  ASSERT_EQ(static_cast<ssize_t>(position.size()), write(master, position.data(), position.size()));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!WaitsInPollWithoutEnd(child) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(WaitsInPollWithoutEnd(child))
      << "the run never waited for room: " << SystemCallOf(child);
  size.ws_col = 100;
  ASSERT_EQ(0, ioctl(master, TIOCSWINSZ, &size));
  while (read(master, buffer, sizeof buffer) > 0) {
  }
  close(master);
  const int exit_code = testing::WaitForChild(child);

  EXPECT_EQ(0, exit_code);
  EXPECT_EQ(DataLinesOf(program), dir.Read("OUT.BAS"));
}

}  // namespace
}  // namespace zembrax::faults
