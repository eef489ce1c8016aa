// Standard output left non-blocking by the caller, on a pipe that nobody
// reads for a while: the run waits for room, and no byte of its screen is lost.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "faults/fault_run.h"
#include "support/child.h"
#include "support/coverage_reports.h"
#include "support/temp_dir.h"

namespace zembrax::faults {
namespace {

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

}  // namespace
}  // namespace zembrax::faults
