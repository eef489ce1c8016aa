#include "support/pty_program.h"

#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/child.h"

namespace zembrax::testing {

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
  child_ = ForkChild();
  if (child_ == 0) {
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    for (int fd = 0; fd <= 2; ++fd) {
      dup2(slave, fd);
    }
    close(master_);
    close(slave);
    if (chdir(working_directory.c_str()) != 0) {
      _exit(126);
    }
    setenv("TERM", term.c_str(), 1);
    setenv("LANG", "C.UTF-8", 1);
    unsetenv("LC_ALL");
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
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
  if (polled == 0) {
    return true;
  }
  if (polled < 0) {
    return false;
  }
  char bytes[4096];
  const ssize_t count = read(master_, bytes, sizeof bytes);
  if (count <= 0) {
    return false;
  }
  output_.append(bytes, static_cast<std::size_t>(count));
  return true;
}

int PtyProgram::Wait() { return WaitForChild(child_); }

}  // namespace zembrax::testing
