#include "faults/fault_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace zembrax::faults {

testing::ProgramResult RunZembrax(const std::vector<std::string>& arguments, const std::string& dir,
                                  const testing::ChildLimits& limits) {
  return testing::RunProgram(ZEMBRAX_BINARY, arguments, dir, "", limits);
}

ZembraxInBackground::ZembraxInBackground(const std::vector<std::string>& arguments,
                                         const std::string& dir)
    : BackgroundProgram(ZEMBRAX_BINARY, arguments, dir) {}

std::optional<std::size_t> StopOnceGrown(const testing::BackgroundProgram& program,
                                         const std::string& path, std::size_t size) {
  struct stat status {};
  for (;;) {
    // A missing file counts as not grown; with size 0, an empty one does too.
    if (stat(path.c_str(), &status) == 0 && static_cast<std::size_t>(status.st_size) > size) {
      break;
    }
    siginfo_t ended{};
    // With WNOHANG, success alone may mean nothing ended, so si_pid decides; WNOWAIT keeps the
    // exit status collectable.
    if (waitid(P_PID, static_cast<id_t>(program.pid()), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        ended.si_pid != 0) {
      return std::nullopt;
    }
    poll(nullptr, 0, 1);
  }
  kill(program.pid(), SIGSTOP);
  // An end that came first is left for Finish to collect.
  siginfo_t changed{};
  if (waitid(P_PID, static_cast<id_t>(program.pid()), &changed, WSTOPPED | WEXITED | WNOWAIT) !=
          0 ||
      changed.si_code != CLD_STOPPED) {
    return std::nullopt;
  }
  int stopped = 0;
  // Takes the stop report that WNOWAIT left pending, so no later wait meets it.
  waitpid(program.pid(), &stopped, WUNTRACED);
  // The file may have grown between the poll and the stop, so the earlier size is stale.
  if (stat(path.c_str(), &status) != 0) {
    return std::nullopt;
  }
  return static_cast<std::size_t>(status.st_size);
}

testing::ProgramResult FinishWithin(testing::BackgroundProgram& program) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  siginfo_t ended{};
  while (waitid(P_PID, static_cast<id_t>(program.pid()), &ended, WEXITED | WNOHANG | WNOWAIT) ==
             0 &&
         ended.si_pid == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "the run did not end within a minute";
      // A tracer's program goes first, so that it cannot go on untraced.
      std::ifstream children("/proc/" + std::to_string(program.pid()) + "/task/" +
                             std::to_string(program.pid()) + "/children");
      for (pid_t child = 0; children >> child;) {
        kill(child, SIGKILL);
      }
      kill(program.pid(), SIGKILL);
      break;
    }
    poll(nullptr, 0, 10);
  }
  return program.Finish();
}

bool WaitWhileRunning(const testing::BackgroundProgram& program,
                      const std::function<bool()>& done) {
  while (!done()) {
    siginfo_t ended{};
    if (waitid(P_PID, static_cast<id_t>(program.pid()), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        ended.si_pid != 0) {
      return false;
    }
    poll(nullptr, 0, 1);
  }
  return true;
}

bool HasOpen(pid_t pid, const std::string& path, bool appending) {
  namespace fs = std::filesystem;
  const std::string proc = "/proc/" + std::to_string(pid);
  std::error_code error;
  for (fs::directory_iterator it(proc + "/fd", error), end; it != end; it.increment(error)) {
    if (fs::read_symlink(it->path(), error) != path) {
      continue;
    }
    if (!appending) {
      return true;
    }
    std::ifstream info(proc + "/fdinfo/" + it->path().filename().string());
    for (std::string line; std::getline(info, line);) {
      if (line.rfind("flags:", 0) == 0 && (std::stoul(line.substr(6), nullptr, 8) & O_APPEND)) {
        return true;
      }
    }
  }
  return false;
}

std::optional<std::string> StraceThatTraces() {
  const auto found = testing::RunProgram(
      "/bin/sh", {"-c", "command -v strace && strace -o /dev/null true 2>&1"}, "/");
  if (found.exit_code != 0) {
    return std::nullopt;
  }
  return found.output.substr(0, found.output.find('\n'));
}

std::string LeakCheckOffUnderTrace() {
  const char* options = std::getenv("ASAN_OPTIONS");
  return "ASAN_OPTIONS=" + std::string(options == nullptr ? "" : std::string(options) + ":") +
         "detect_leaks=0";
}

void AppendUnlocked(const std::string& path, const std::string& bytes) {
  // Without O_CREAT, a missing file fails the test instead of being made.
  const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  close(fd);
}

std::string Converting(const std::string& output_name) {
  return testing::BannerLines() + testing::ProgressLines(output_name);
}

}  // namespace zembrax::faults
