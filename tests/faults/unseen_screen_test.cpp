// Standard output that takes no byte of the screen (a full device; a pipe
// nobody reads is run_e2e_test's): the run goes on as usual, its file as it
// leaves it, but a report that could not be shown is no success.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "faults/fault_run.h"
#include "support/child.h"
#include "support/temp_dir.h"

namespace zembrax::faults {
namespace {

// Runs the program in dir with standard output on screen_fd and standard
// error on /dev/null; answers its exit code.
int RunWithScreenOn(int screen_fd, const testing::TempDir& dir, const char* input_name,
                    const char* output_name) {
  const pid_t child = testing::ForkChild();
  if (child == 0) {
    const int nothing = open("/dev/null", O_RDWR);
    dup2(nothing, STDIN_FILENO);
    dup2(screen_fd, STDOUT_FILENO);
    dup2(nothing, STDERR_FILENO);
    if (chdir(dir.path().c_str()) != 0) {
      _exit(122);
    }
    execl(ZEMBRAX_BINARY, ZEMBRAX_BINARY, input_name, output_name, static_cast<char*>(nullptr));
    _exit(127);
  }
  return testing::WaitForChild(child);
}

TEST(UnseenScreen, AConversionWhoseReportCouldNotBeWrittenExitsWithOne) {
  struct Row {
    const char* what;
    const char* device;
    int exit_code;
  };
  const Row rows[] = {
      {"a full device", "/dev/full", 1},
      // The same run with its screen taken succeeds.
      {"a device that takes everything", "/dev/null", 0},
  };
  const std::string program = RandomBytes(3000, 21);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    testing::TempDir dir;
    dir.Write("PROG.COM", program);
    dir.Write("OUT.BAS", "10 REM OLD\r\n");
    const int screen = open(row.device, O_WRONLY | O_CLOEXEC);
    ASSERT_GE(screen, 0) << row.device;
    EXPECT_EQ(row.exit_code, RunWithScreenOn(screen, dir, "prog", "out.bas"));
    close(screen);
    // The conversion itself is complete and kept.
    EXPECT_TRUE(dir.Read("OUT.BAS") == "10 REM OLD\r\n" + DataLinesOf(program));
  }
}

}  // namespace
}  // namespace zembrax::faults
