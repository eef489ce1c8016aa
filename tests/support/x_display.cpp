/*
 * Starts child programs with a controlled environment and runs a private Xvfb server with them.
 * The server is told to report its display number on standard output, which is a pipe here; the
 * constructor reads that line and makes the display name from it. The name stays empty on failure,
 * and callers use that as the sign that there is no display.
 */
#include "support/x_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <sstream>

#include "support/child.h"

namespace zembrax::testing {
namespace {

constexpr auto kStartTimeout = std::chrono::seconds(30);

// Reads what fd gives until a line end or the deadline.
std::string ReadLine(int fd, std::chrono::steady_clock::time_point deadline) {
  std::string line;
  while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    struct pollfd ready {
      fd, POLLIN, 0
    };
    // Waiting in slices of 100 ms lets the loop check the deadline again while nothing arrives.
    if (poll(&ready, 1, 100) <= 0) {
      continue;
    }
    char bytes[64];
    const ssize_t count = read(fd, bytes, sizeof bytes);
    // A count of 0 is the end of the pipe: the writer has gone and no line end will follow.
    if (count <= 0) {
      break;
    }
    line.append(bytes, static_cast<std::size_t>(count));
  }
  // "99\n" gives "99". Without a line end find returns npos and everything read so far is
  // returned.
  return line.substr(0, line.find('\n'));
}

}  // namespace

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path == nullptr ? "" : path);
  for (std::string folder; std::getline(folders, folder, ':');) {
    folder += '/';
    folder += program;
    // An empty PATH entry leaves just "/" and the program name, exactly one character longer than
    // the name, and is skipped rather than looked up in the root directory.
    if (folder.size() > program.size() + 1 && access(folder.c_str(), X_OK) == 0) {
      return true;
    }
  }
  return false;
}

pid_t StartProgram(const std::vector<std::string>& arguments, int output,
                   const std::string& display) {
  const pid_t child = ForkChild();
  if (child == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(output >= 0 ? output : null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    if (!display.empty()) {
      // This runs in the child after the fork, so the test's own environment is unchanged.
      setenv("DISPLAY", display.c_str(), 1);
    }
    // No graphics card under Xvfb: drawn with Mesa's software renderer.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("LANG", "C.UTF-8", 1);
    unsetenv("LC_ALL");
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const auto& argument : arguments) {
      argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  return child;
}

void EndProgram(pid_t& pid) {
  // The check matters beyond skipping work: kill with -1 would signal every process the user may
  // signal. Setting pid to -1 afterwards makes a second call do nothing.
  if (pid > 0) {
    kill(pid, SIGTERM);
    WaitForChild(pid);
    pid = -1;
  }
}

XDisplay::XDisplay() {
  // The server picks a free display and writes its number on the pipe.
  int from_server[2];
  if (pipe(from_server) != 0) {
    ADD_FAILURE() << "no pipe";
    return;
  }
  server_ =
      StartProgram({"Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1600x1200x24"},
                   from_server[1]);
  // With the parent's write end closed, a server that dies early ends the pipe and ReadLine
  // returns at once instead of waiting out the 30 seconds.
  close(from_server[1]);
  const std::string number =
      ReadLine(from_server[0], std::chrono::steady_clock::now() + kStartTimeout);
  close(from_server[0]);
  if (number.empty()) {
    ADD_FAILURE() << "Xvfb did not start";
    return;
  }
  name_ = ":" + number;
}

}  // namespace zembrax::testing
