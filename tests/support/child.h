// Runs test code or a program in a child process under the limits a test
// needs: without root rights (CI runs as root, which ignores file
// permissions), with a cap on the size of files it writes, or with a mask
// for the modes of files it creates.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace zembrax::testing {

struct ChildLimits {
  // Give up root rights (become nobody) before the work starts. A program
  // run so is started from a copy that nobody can reach.
  bool drop_root = false;
  // RLIMIT_FSIZE in bytes. Test code in RunInChild has SIGXFSZ ignored so
  // writes fail with EFBIG; a program started by RunProgram has it at its default.
  std::optional<rlim_t> file_size_limit{};
  // RLIMIT_AS in bytes: allocations past it fail.
  std::optional<rlim_t> address_space_limit{};
  // The mask for the modes of the files it creates.
  std::optional<mode_t> umask{};
};

// fork() after flushing the output streams; a failure is recorded in the
// test, and -1 returned.
pid_t ForkChild();

// Waits for a child: its exit code, 128 + the signal that killed it, or -1
// when it cannot be waited for (recorded in the test; also for a pid of -1).
int WaitForChild(pid_t child);

// Reads fd until its end, or until a read fails; the bytes read.
std::string ReadToEnd(int fd);

// Whether the child has ended, leaving it to be waited for. One that cannot
// be waited for (none of ours, or waited for already) counts as ended too:
// nothing a test waits on will come from it.
bool Ended(pid_t child);

// The state letter of a process from /proc ('R' running, 'S' asleep in a
// call, 'T' stopped, 'Z' ended but not waited for), or ' ' once it is gone.
char ProcessState(pid_t pid);
// Polls ProcessState until it is state; false when it was not within timeout.
bool WaitForProcessState(pid_t pid, char state,
                         std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Waits for a file in directory that a program wrote its pid into (as
// `echo $$ > name` does) and returns that pid; 0 when the file still holds
// nothing after timeout.
pid_t WaitForPidFile(const TempDir& directory, const std::string& name,
                     std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Runs work in a forked child; its return value becomes the exit code.
// Returns that code, or 128 + the signal number when the child was killed.
int RunInChild(const std::function<int()>& work, const ChildLimits& limits = {});

struct ProgramResult {
  int exit_code = -1;
  // Standard output and standard error, interleaved as written; the lines a
  // coverage build adds at exit about its own files are left out.
  std::string output;
};

// A program running in the background while the test acts on it: started
// with arguments in a working directory, fed input on standard input (then
// end of input), with output captured through a pipe. The output a test
// leaves unread meanwhile must fit in the pipe.
class BackgroundProgram {
 public:
  BackgroundProgram(const std::string& program, const std::vector<std::string>& arguments,
                    const std::string& working_directory, const std::string& input = "",
                    const ChildLimits& limits = {});
  // Kills the program and waits for it if Finish was not called.
  ~BackgroundProgram();
  BackgroundProgram(const BackgroundProgram&) = delete;
  BackgroundProgram& operator=(const BackgroundProgram&) = delete;

  pid_t pid() const { return pid_; }
  // Reads the output to its end and waits for the program; once.
  ProgramResult Finish();

 private:
  std::optional<TempDir> program_folder_;  // the copy a program without root rights starts from
  pid_t pid_ = -1;
  int output_fd_ = -1;
};

// Runs a program as BackgroundProgram does and waits for it.
ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& working_directory, const std::string& input = "",
                         const ChildLimits& limits = {});

}  // namespace zembrax::testing
