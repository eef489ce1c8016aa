// Runs test code or a program in a child process under the limits a test
// needs: without root rights (CI runs as root, which ignores file
// permissions), or with a cap on the size of files it writes.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zembrax::testing {

struct ChildLimits {
  // Give up root rights (become nobody) before the work starts. A program
  // run so is started from a copy that nobody can reach.
  bool drop_root = false;
  // RLIMIT_FSIZE in bytes. Test code in RunInChild has SIGXFSZ ignored so
  // writes fail with EFBIG; a program started by RunProgram has it at its default.
  std::optional<rlim_t> file_size_limit;
};

// fork() after flushing the output streams; a failure is recorded in the
// test, and -1 returned.
pid_t ForkChild();

// Waits for a child: its exit code, 128 + the signal that killed it, or -1
// when it cannot be waited for (recorded in the test; also for a pid of -1).
int WaitForChild(pid_t child);

// Runs work in a forked child; its return value becomes the exit code.
// Returns that code, or 128 + the signal number when the child was killed.
int RunInChild(const std::function<int()>& work, const ChildLimits& limits = {});

struct ProgramResult {
  int exit_code = -1;
  std::string output;  // standard output and standard error, interleaved as written
};

// Runs a program with arguments in a working directory, feeding it input on
// standard input (then end of input), with output captured through a pipe.
ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& working_directory, const std::string& input = "",
                         const ChildLimits& limits = {});

}  // namespace zembrax::testing
