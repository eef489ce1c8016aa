/*
 * Checks which descriptor is chosen for the terminal's answers, with pseudo-terminals as the
 * terminals. The test of the controlling terminal forks, since it must change session, and its
 * child tells by exit status which step failed.
 */
#include "terminal/probe/answer_descriptor.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zembrax {
namespace {

struct Pty {
  Pty() { EXPECT_EQ(0, openpty(&master, &slave, nullptr, nullptr, nullptr)); }
  ~Pty() {
    close(master);
    close(slave);
  }
  int master = -1;
  int slave = -1;
};

TEST(AnswerDescriptor, StandardInputWhenItIsTheOutputsTerminal) {
  Pty pty;
  // A second open gives the same device another number, so the result shows whether input or
  // output was chosen.
  const int again = open(ttyname(pty.slave), O_RDWR | O_NOCTTY);
  ASSERT_LE(0, again);
  const AnswerDescriptor answers(again, pty.slave);
  EXPECT_EQ(again, answers.fd());
  close(again);
}

TEST(AnswerDescriptor, NoneFromAnotherTerminalOrAStream) {
  Pty output;
  Pty other;
  int stream[2];
  ASSERT_EQ(0, pipe(stream));
  EXPECT_EQ(-1, AnswerDescriptor(other.slave, output.slave).fd());
  // Not the controlling terminal either, so /dev/tty is not it.
  EXPECT_EQ(-1, AnswerDescriptor(stream[0], output.slave).fd());
  close(stream[0]);
  close(stream[1]);
}

// The case of `zembrax < /dev/null > $(tty)`: the answers come on the
// controlling terminal.
TEST(AnswerDescriptor, TheControllingTerminalWhenInputIsRedirected) {
  Pty pty;
  const pid_t child = fork();
  if (child == 0) {
    alarm(10);  // a read from the wrong terminal would wait for ever
    const int null = open("/dev/null", O_RDONLY);
    // A new session has no controlling terminal, so the pty can become it and /dev/tty then means
    // the pty.
    if (setsid() < 0 || ioctl(pty.slave, TIOCSCTTY, 0) != 0 || null < 0) {
      _exit(2);
    }
    const AnswerDescriptor answers(null, pty.slave);
    if (answers.fd() < 0 || answers.fd() == null) {
      _exit(3);
    }
    // The newline is needed: a terminal in its default line mode hands over nothing before the
    // line is complete.
    if (write(pty.master, "z\n", 2) != 2) {
      _exit(4);
    }
    char byte = 0;
    const int flags = fcntl(answers.fd(), F_GETFL);
    // The /dev/tty descriptor was opened non-blocking; with the flag cleared, read waits for the
    // byte.
    fcntl(answers.fd(), F_SETFL, flags & ~O_NONBLOCK);
    _exit(read(answers.fd(), &byte, 1) == 1 && byte == 'z' ? 0 : 5);
  }
  int status = 0;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(0, WEXITSTATUS(status));
}

}  // namespace
}  // namespace zembrax
