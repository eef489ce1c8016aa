// Standard output that takes no byte of the screen (a full device, or closed;
// a pipe nobody reads is run_e2e_test's): the run goes on as usual, its file
// as it leaves it, but a report that could not be shown is no success.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "faults/fault_run.h"
#include "support/child.h"
#include "support/temp_dir.h"

namespace zembrax::faults {
namespace {

// Runs the program in dir with arguments, standard output on screen_fd (or
// closed, when it is -1) and standard error on /dev/null; answers its exit code.
int RunWithScreenOn(int screen_fd, const testing::TempDir& dir,
                    const std::vector<const char*>& arguments) {
  const pid_t child = testing::ForkChild();
  if (child == 0) {
    const int nothing = open("/dev/null", O_RDWR);
    dup2(nothing, STDIN_FILENO);
    if (screen_fd >= 0) {
      dup2(screen_fd, STDOUT_FILENO);
    } else {
      close(STDOUT_FILENO);
    }
    dup2(nothing, STDERR_FILENO);
    if (chdir(dir.path().c_str()) != 0) {
      _exit(122);
    }
    std::vector<char*> argv{const_cast<char*>(ZEMBRAX_BINARY)};
    for (const char* argument : arguments) {
      argv.push_back(const_cast<char*>(argument));
    }
    argv.push_back(nullptr);
    execv(ZEMBRAX_BINARY, argv.data());
    _exit(127);
  }
  return testing::WaitForChild(child);
}

TEST(UnseenScreen, AConversionWhoseReportCouldNotBeWrittenExitsWithOne) {
  struct Row {
    const char* what;
    const char* device;  // standard output; closed when there is none
    int exit_code;
  };
  const Row rows[] = {
      {"a full device", "/dev/full", 1},
      // Closed (>&-): what the run writes to it is seen by nobody.
      {"standard output closed", nullptr, 1},
      // The same run with its screen taken succeeds.
      {"a device that takes everything", "/dev/null", 0},
  };
  const std::string program = RandomBytes(3000, 21);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    testing::TempDir dir;
    dir.Write("PROG.COM", program);
    dir.Write("OUT.BAS", "10 REM OLD\r\n");
    const int screen = row.device == nullptr ? -1 : open(row.device, O_WRONLY | O_CLOEXEC);
    ASSERT_TRUE(row.device == nullptr || screen >= 0) << row.device;
    EXPECT_EQ(row.exit_code, RunWithScreenOn(screen, dir, {"prog", "out.bas"}));
    if (screen >= 0) {
      close(screen);
    }
    // The conversion itself is complete and kept.
    EXPECT_TRUE(dir.Read("OUT.BAS") == "10 REM OLD\r\n" + DataLinesOf(program));
  }
}

// The plain texts, too, are not seen with standard output closed.
TEST(UnseenScreen, HelpAndVersionWithStandardOutputClosedExitWithOne) {
  for (const char* asked : {"--help", "--version"}) {
    SCOPED_TRACE(asked);
    testing::TempDir dir;
    EXPECT_EQ(1, RunWithScreenOn(-1, dir, {asked}));
    EXPECT_EQ(dir.Listing(), "");
  }
}

}  // namespace
}  // namespace zembrax::faults
