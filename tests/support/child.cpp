#include "support/child.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ios>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

#include "support/coverage_reports.h"
#include "support/temp_dir.h"

namespace zembrax::testing {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

// The tests start the program with the signal dispositions a terminal's
// shell gives it, whoever started the tests: a suite run as a background job
// of a shell without job control (`ctest &` in a script) has SIGINT and
// SIGQUIT ignored, and would pass that on to every program it starts, so
// that the tests of those signals tested nothing. Set before any test runs;
// a test that wants a signal ignored sets that itself.
const bool kDispositionsTested = [] {
  sigset_t blocked;
  sigemptyset(&blocked);
  for (const int signal_number : {SIGINT, SIGQUIT, SIGHUP, SIGTERM}) {
    signal(signal_number, SIG_DFL);
    sigaddset(&blocked, signal_number);
  }
  return sigprocmask(SIG_UNBLOCK, &blocked, nullptr) == 0;
}();

// Runs in the child only; failing to apply a limit must not let the test
// run without it.
void ApplyLimits(const ChildLimits& limits) {
  if (limits.address_space_limit) {
    const rlimit cap{*limits.address_space_limit, *limits.address_space_limit};
    if (setrlimit(RLIMIT_AS, &cap) != 0) {
      _exit(123);
    }
  }
  if (limits.file_size_limit) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit cap{*limits.file_size_limit, *limits.file_size_limit};
    if (setrlimit(RLIMIT_FSIZE, &cap) != 0) {
      _exit(120);
    }
  }
  if (limits.umask) {
    umask(*limits.umask);
  }
  if (limits.drop_root && geteuid() == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) {
      _exit(121);
    }
  }
}

// The program as the child will start it. A child without root rights
// cannot reach a root user's build folder (under /root, mode 700), so it
// gets a copy in a folder it can reach.
std::string ReachableProgram(const std::string& program, const ChildLimits& limits,
                             std::optional<TempDir>& folder) {
  if (!limits.drop_root || geteuid() != 0) {
    return program;
  }
  folder.emplace();
  std::string copy = *folder / fs::path(program).filename().string();
  fs::copy_file(program, copy);
  fs::permissions(copy, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
  return copy;
}

}  // namespace

pid_t ForkChild() {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) {
    ADD_FAILURE() << "fork failed: " << std::strerror(errno);
  }
  return child;
}

int WaitForChild(pid_t child) {
  if (child < 0) {
    return -1;
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) {
      ADD_FAILURE() << "waitpid failed: " << std::strerror(errno);
      return -1;
    }
  }
  if (WIFEXITED(status)) {
    return WEXITSTATUS(status);
  }
  if (WIFSIGNALED(status)) {
    return 128 + WTERMSIG(status);
  }
  return -1;
}

std::string ReadToEnd(int fd) {
  std::string bytes;
  char buffer[4096];
  ssize_t count = 0;
  while ((count = read(fd, buffer, sizeof buffer)) > 0) {
    bytes.append(buffer, static_cast<std::size_t>(count));
  }
  return bytes;
}

bool Ended(pid_t child) {
  siginfo_t ended{};
  return waitid(P_PID, static_cast<id_t>(child), &ended, WEXITED | WNOHANG | WNOWAIT) != 0 ||
         ended.si_pid != 0;
}

char ProcessState(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  try {
    text.assign(std::istreambuf_iterator<char>(stat), std::istreambuf_iterator<char>());
  } catch (const std::ios_base::failure&) {
    return ' ';  // the process ended while its state was read
  }
  // The command name in parentheses may hold blanks; the letter follows it.
  const std::size_t end = text.rfind(") ");
  return end == std::string::npos || end + 2 >= text.size() ? ' ' : text[end + 2];
}

bool WaitForProcessState(pid_t pid, char state, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (ProcessState(pid) != state) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

pid_t WaitForPidFile(const TempDir& directory, const std::string& name,
                     std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // The shell makes the file before it writes the number into it.
  while (!directory.Exists(name) || directory.Read(name).empty()) {
    if (std::chrono::steady_clock::now() > deadline) {
      return 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return std::stoi(directory.Read(name));
}

int RunInChild(const std::function<int()>& work, const ChildLimits& limits) {
  const pid_t child = ForkChild();
  if (child == 0) {
    ApplyLimits(limits);
    _exit(work());
  }
  return WaitForChild(child);
}

BackgroundProgram::BackgroundProgram(const std::string& program,
                                     const std::vector<std::string>& arguments,
                                     const std::string& working_directory, const std::string& input,
                                     const ChildLimits& limits) {
  const std::string started = ReachableProgram(program, limits, program_folder_);
  int to_child[2];
  int from_child[2];
  if (pipe(to_child) != 0 || pipe(from_child) != 0) {
    ADD_FAILURE() << "pipe failed: " << std::strerror(errno);
    return;
  }
  pid_ = ForkChild();
  if (pid_ < 0) {
    for (const int fd : {to_child[0], to_child[1], from_child[0], from_child[1]}) {
      close(fd);
    }
    return;
  }
  if (pid_ == 0) {
    dup2(to_child[0], STDIN_FILENO);
    dup2(from_child[1], STDOUT_FILENO);
    dup2(from_child[1], STDERR_FILENO);
    close(to_child[0]);
    close(to_child[1]);
    close(from_child[0]);
    close(from_child[1]);
    if (chdir(working_directory.c_str()) != 0) {
      _exit(122);
    }
    ApplyLimits(limits);
    // A program a test ends by a signal leaves no core file in its folder.
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(started.c_str()));
    for (const auto& argument : arguments) {
      argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    // The program must cope with the file-size limit itself: it gets the
    // signal's default action, as from a shell, not the test's ignoring.
    signal(SIGXFSZ, SIG_DFL);
    execv(started.c_str(), argv.data());
    _exit(127);
  }
  close(to_child[0]);
  close(from_child[1]);
  output_fd_ = from_child[0];
  // Input is small in tests; a full pipe would only block if the program
  // stopped reading, which then shows as a hung test rather than a wrong one.
  signal(SIGPIPE, SIG_IGN);
  std::size_t written = 0;
  while (written < input.size()) {
    const ssize_t n = write(to_child[1], input.data() + written, input.size() - written);
    if (n <= 0) {
      break;
    }
    written += static_cast<std::size_t>(n);
  }
  close(to_child[1]);
}

BackgroundProgram::~BackgroundProgram() {
  // Left running when a check failed early, perhaps stopped by the test:
  // waiting for it could then last until the suite's time limit.
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
  }
  Finish();
}

ProgramResult BackgroundProgram::Finish() {
  ProgramResult result;
  if (pid_ <= 0) {
    return result;
  }
  const std::string output = ReadToEnd(output_fd_);
  close(output_fd_);
  result.output = WithoutCoverageReports(output);
  result.exit_code = WaitForChild(pid_);
  pid_ = -1;
  return result;
}

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& working_directory, const std::string& input,
                         const ChildLimits& limits) {
  return BackgroundProgram(program, arguments, working_directory, input, limits).Finish();
}

}  // namespace zembrax::testing
