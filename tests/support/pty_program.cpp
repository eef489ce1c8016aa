/*
 * Runs a program on the slave side of a pseudo-terminal while the test works the master side. The
 * constructor opens the pair and StartOnTerminal forks the child and sets it up. Type then writes
 * to the master, ReadSome gathers what comes back, and Wait collects the child, which the
 * destructor does not do.
 */
#include "support/pty_program.h"

#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/child.h"

namespace zembrax::testing {

pid_t StartOnTerminal(const TerminalStart& start, int master, int slave, int output) {
  // The pointers lead into start's strings, which execv leaves unchanged; the null ends the list.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(start.program.c_str()));
  for (const auto& argument : start.arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  const pid_t child = ForkChild();
  if (child == 0) {
    // A new session has no controlling terminal yet, which TIOCSCTTY requires, so this comes
    // first.
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    dup2(slave, STDIN_FILENO);
    dup2(output, STDOUT_FILENO);
    dup2(output, STDERR_FILENO);
    close(master);
    close(slave);
    if (output != slave) {
      close(output);
    }
    // 126 tells a folder that could not be entered from 127, a program that could not be run.
    // _exit keeps the child from running the test's exit handlers.
    if (chdir(start.working_directory.c_str()) != 0) {
      _exit(126);
    }
    setenv("TERM", start.term.c_str(), 1);
    setenv("LANG", "C.UTF-8", 1);
    // LC_ALL would override LANG.
    unsetenv("LC_ALL");
    execv(start.program.c_str(), argv.data());
    _exit(127);
  }
  return child;
}

PtyProgram::PtyProgram(const std::string& program, const std::string& working_directory,
                       const std::string& term) {
  struct winsize size {};
  size.ws_row = 25;
  size.ws_col = 80;
  int slave = -1;
  if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0) {
    ADD_FAILURE() << "no pseudo-terminal";
    return;
  }
  child_ =
      StartOnTerminal({.program = program, .working_directory = working_directory, .term = term},
                      master_, slave, slave);
  // With this copy open, the master would not report the end once the child's side is closed.
  close(slave);
}

PtyProgram::~PtyProgram() {
  if (master_ >= 0) {
    close(master_);
  }
}

void PtyProgram::Type(const std::string& bytes) const {
  EXPECT_EQ(static_cast<ssize_t>(bytes.size()), write(master_, bytes.data(), bytes.size()));
}

bool PtyProgram::ReadSome() {
  struct pollfd ready {
    master_, POLLIN, 0
  };
  const int polled = poll(&ready, 1, 100);
  // Silence for 100 ms is not the end, so the caller may ask again.
  if (polled == 0) {
    return true;
  }
  if (polled < 0) {
    return false;
  }
  char bytes[4096];
  const ssize_t count = read(master_, bytes, sizeof bytes);
  // Linux reports a closed slave side as a read error rather than as 0 bytes; both end the
  // reading.
  if (count <= 0) {
    return false;
  }
  output_.append(bytes, static_cast<std::size_t>(count));
  return true;
}

int PtyProgram::Wait() { return WaitForChild(child_); }

}  // namespace zembrax::testing
