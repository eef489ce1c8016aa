#include "support/cpu_time.h"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "support/child.h"

namespace zembrax::testing {
namespace {

// How often a waiting child's CPU time is looked at.
constexpr int kLookEveryMilliseconds = 50;

// A descriptor that polls readable once process pid has ended; through
// syscall() because the C library declares pidfd_open without C linkage.
int EndOf(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }

int KillAndFail(pid_t child, const std::string& why) {
  ADD_FAILURE() << why;
  kill(child, SIGKILL);
  WaitForChild(child);
  return -1;
}

}  // namespace

std::optional<std::chrono::milliseconds> CpuTimeOf(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  const std::string text{std::istreambuf_iterator<char>(stat), std::istreambuf_iterator<char>()};
  // The command name in parentheses may hold blanks; the state follows it,
  // and the user and system times are the 12th and 13th fields from it on.
  const std::size_t end = text.rfind(") ");
  if (end == std::string::npos) {
    return std::nullopt;
  }
  std::istringstream fields(text.substr(end + 2));
  std::string skipped;
  for (int field = 0; field < 11; ++field) {
    fields >> skipped;
  }
  long long user = 0;
  long long system = 0;
  if (!(fields >> user >> system)) {
    return std::nullopt;
  }
  const long long ticks_per_second = sysconf(_SC_CLK_TCK);
  return std::chrono::milliseconds((user + system) * 1000 / ticks_per_second);
}

std::optional<std::chrono::milliseconds> CpuTimeWhileWatched(pid_t pid,
                                                             std::chrono::milliseconds watched) {
  const int ended = EndOf(pid);
  if (ended < 0) {
    return std::nullopt;
  }
  const auto before = CpuTimeOf(pid);
  struct pollfd ready {
    ended, POLLIN, 0
  };
  // Readable means it ended; an error (no signal handler interrupts the
  // test) means it cannot be watched.
  const int answer = poll(&ready, 1, static_cast<int>(watched.count()));
  close(ended);
  const auto after = CpuTimeOf(pid);
  if (answer != 0 || !before || !after) {
    return std::nullopt;
  }
  return *after - *before;
}

int WaitForChildWithin(pid_t child, std::chrono::milliseconds cpu_limit,
                       std::chrono::seconds watchdog) {
  const int ended = EndOf(child);
  if (ended < 0) {
    return KillAndFail(child, std::string("pidfd_open failed: ") + std::strerror(errno));
  }
  const auto deadline = std::chrono::steady_clock::now() + watchdog;
  for (;;) {
    struct pollfd ready {
      ended, POLLIN, 0
    };
    const int answer = poll(&ready, 1, kLookEveryMilliseconds);
    if (answer > 0) {
      close(ended);
      return WaitForChild(child);
    }
    if (answer < 0 && errno != EINTR) {
      close(ended);
      return KillAndFail(child, std::string("poll failed: ") + std::strerror(errno));
    }
    const auto used = CpuTimeOf(child);
    if (used && *used > cpu_limit) {
      close(ended);
      return KillAndFail(child, "the child spins: it used " + std::to_string(used->count()) +
                                    " ms of CPU time without ending");
    }
    if (std::chrono::steady_clock::now() > deadline) {
      close(ended);
      return KillAndFail(child, "the child hangs: it did not end within " +
                                    std::to_string(watchdog.count()) + " s");
    }
  }
}

}  // namespace zembrax::testing
