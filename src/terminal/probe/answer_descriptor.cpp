#include "terminal/probe/answer_descriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace zembrax {
namespace {

bool IsControllingTerminal(int fd) { return isatty(fd) == 1 && tcgetsid(fd) == getsid(0); }

// A descriptor opened through /dev/tty shows that name's device number, not
// the terminal's: the controlling terminal is known by its session instead.
bool SameTerminal(int a, int b) {
  struct stat first {};
  struct stat second {};
  if (isatty(a) != 1 || isatty(b) != 1 || fstat(a, &first) != 0 || fstat(b, &second) != 0) {
    return false;
  }
  return first.st_rdev == second.st_rdev || (IsControllingTerminal(a) && IsControllingTerminal(b));
}

}  // namespace

AnswerDescriptor::AnswerDescriptor(int input_fd, int output_fd) {
  if (SameTerminal(input_fd, output_fd)) {
    fd_ = input_fd;
    return;
  }
  if (!IsControllingTerminal(output_fd)) {
    return;
  }
  fd_ = open("/dev/tty", O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  opened_ = fd_ >= 0;
}

AnswerDescriptor::~AnswerDescriptor() {
  if (opened_) {
    close(fd_);
  }
}

}  // namespace zembrax
