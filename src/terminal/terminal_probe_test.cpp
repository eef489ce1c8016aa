/*
 * Checks how the probe questions a terminal and which descriptor is chosen for its answers. The
 * probe tests need no terminal: ProbeWithAnswer puts the answer into one pipe beforehand, collects
 * the query from another and hands both back for comparison. The TerminalAnswers tests need real
 * terminals, since the choice depends on which terminal a descriptor belongs to, so they open
 * pseudo-terminals. The last one runs in a forked child, because it changes its session and
 * controlling terminal.
 */
#include "terminal/terminal_probe.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <optional>
#include <string>
#include <vector>

namespace zembrax {
namespace {

// A "terminal" made of two pipes: the answer is in the input beforehand.
TerminalFacts ProbeWithAnswer(const std::string& answer, bool ask_cursor_style,
                              std::string& query) {
  int input[2];
  int output[2];
  EXPECT_EQ(0, pipe(input));
  EXPECT_EQ(0, pipe(output));
  // input[1] stays open until the probe is done, so after the last byte the probe meets a silent
  // input, not end of file.
  EXPECT_EQ(static_cast<ssize_t>(answer.size()), write(input[1], answer.data(), answer.size()));
  TerminalFacts facts = ProbeTerminal(input[0], output[1], ask_cursor_style);
  // With the last write end closed, the read below gets end of file when nothing was asked,
  // instead of blocking. The longest query expected here is 8 + 4 = 12 bytes.
  close(output[1]);
  char bytes[64];
  const ssize_t count = read(output[0], bytes, sizeof bytes);
  query.assign(bytes, count > 0 ? static_cast<std::size_t>(count) : 0);
  for (const int fd : {input[0], input[1], output[0]}) {
    close(fd);
  }
  return facts;
}

TEST(ProbeTerminal, ReadsTheAnswersAndKeepsKeysTypedAhead) {
  struct Case {
    const char* name;
    bool ask_cursor_style;
    std::string answer;
    std::string query;
    std::optional<int> cursor_style;
    std::string typed_ahead;
  };
  const std::string style_query = "\x1bP$q q\x1b\\";
  const std::vector<Case> cases = {
      {"position only", false, "ab\x1b[7;3R", "\x1b[6n", std::nullopt, "ab"},
      {"style first, keys around", true, "a\x1bP1$r2 q\x1b\\b\x1b[7;3Rc", style_query + "\x1b[6n",
       2, "abc"},
      {"style refused", true, "\x1bP0$r\x1b\\\x1b[7;3R", style_query + "\x1b[6n", std::nullopt, ""},
      {"style never answered", true, "\x1b[7;3R", style_query + "\x1b[6n", std::nullopt, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string query;
    const TerminalFacts facts = ProbeWithAnswer(c.answer, c.ask_cursor_style, query);
    EXPECT_EQ(c.query, query);
    EXPECT_EQ(7, facts.cursor_row);
    EXPECT_EQ(3, facts.cursor_column);
    EXPECT_EQ(c.cursor_style, facts.cursor_style);
    EXPECT_EQ(c.typed_ahead, facts.typed_ahead);
  }
}

TEST(ProbeTerminal, NoAnswerMeansColumn1OfTheLastRow) {
  std::string query;
  const TerminalFacts facts = ProbeWithAnswer("x", true, query);
  EXPECT_EQ(facts.rows, facts.cursor_row);
  EXPECT_EQ(1, facts.cursor_column);
  EXPECT_EQ(std::nullopt, facts.cursor_style);
  EXPECT_EQ("x", facts.typed_ahead);
}

// An answer nobody reads would reach the shell after the run.
TEST(ProbeTerminal, AsksNothingWithoutADescriptorForTheAnswers) {
  int output[2];
  // The write end is still open at the read, so an empty pipe gives -1 at once only because it is
  // non-blocking.
  ASSERT_EQ(0, pipe2(output, O_NONBLOCK));
  const TerminalFacts facts = ProbeTerminal(-1, output[1], true);
  char byte = 0;
  EXPECT_EQ(-1, read(output[0], &byte, 1)) << "something was asked";
  EXPECT_EQ(facts.rows, facts.cursor_row);
  close(output[0]);
  close(output[1]);
}

struct Pty {
  Pty() { EXPECT_EQ(0, openpty(&master, &slave, nullptr, nullptr, nullptr)); }
  ~Pty() {
    close(master);
    close(slave);
  }
  int master = -1;
  int slave = -1;
};

TEST(TerminalAnswers, StandardInputWhenItIsTheOutputsTerminal) {
  Pty pty;
  // A second descriptor for the same terminal has another number, so the test can tell which of
  // the two was chosen. O_NOCTTY keeps the open from making it the test's controlling terminal.
  const int again = open(ttyname(pty.slave), O_RDWR | O_NOCTTY);
  ASSERT_LE(0, again);
  const TerminalAnswers answers(again, pty.slave);
  EXPECT_EQ(again, answers.fd());
  close(again);
}

TEST(TerminalAnswers, NoneFromAnotherTerminalOrAStream) {
  Pty output;
  Pty other;
  int stream[2];
  ASSERT_EQ(0, pipe(stream));
  EXPECT_EQ(-1, TerminalAnswers(other.slave, output.slave).fd());
  // Not the controlling terminal either, so /dev/tty is not it.
  EXPECT_EQ(-1, TerminalAnswers(stream[0], output.slave).fd());
  close(stream[0]);
  close(stream[1]);
}

// The case of `zembrax < /dev/null > $(tty)`: the answers come on the
// controlling terminal.
TEST(TerminalAnswers, TheControllingTerminalWhenInputIsRedirected) {
  Pty pty;
  const pid_t child = fork();
  if (child == 0) {
    alarm(10);  // a read from the wrong terminal would wait for ever
    const int null = open("/dev/null", O_RDONLY);
    // A forked child leads no process group, so setsid() can start a session; TIOCSCTTY needs such
    // a session leader without a controlling terminal.
    if (setsid() < 0 || ioctl(pty.slave, TIOCSCTTY, 0) != 0 || null < 0) {
      _exit(2);
    }
    const TerminalAnswers answers(null, pty.slave);
    if (answers.fd() < 0 || answers.fd() == null) {
      _exit(3);
    }
    // Bytes written to the master arrive as the slave's input; in line mode a read gets them only
    // once the newline has come.
    if (write(pty.master, "z\n", 2) != 2) {
      _exit(4);
    }
    char byte = 0;
    const int flags = fcntl(answers.fd(), F_GETFL);
    fcntl(answers.fd(), F_SETFL, flags & ~O_NONBLOCK);
    _exit(read(answers.fd(), &byte, 1) == 1 && byte == 'z' ? 0 : 5);
  }
  int status = 0;
  // A child ended by its alarm did not exit, so WIFEXITED fails; otherwise the exit code tells the
  // step that failed.
  ASSERT_EQ(child, waitpid(child, &status, 0));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(0, WEXITSTATUS(status));
}

}  // namespace
}  // namespace zembrax
