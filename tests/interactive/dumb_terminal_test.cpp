// A terminal that cannot place its cursor (TERM=dumb: an editor's shell
// buffer, a compilation window), on a pseudo-terminal: plain text, each
// prompt shown before its answer is read, the answer once.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <chrono>
#include <string>

#include "support/child.h"
#include "support/example_program.h"
#include "support/run_screens.h"
#include "support/temp_dir.h"

namespace zembrax::testing {
namespace {

// The program with TERM=dumb on a pseudo-terminal of 80x25 as its standard
// input and output; what it writes is read as it comes.
class DumbTerminal {
 public:
  explicit DumbTerminal(const TempDir& dir) {
    struct winsize size {};
    size.ws_row = 25;
    size.ws_col = 80;
    EXPECT_EQ(0, openpty(&master_, &slave_, nullptr, nullptr, &size));
    child_ = ForkChild();
    if (child_ == 0) {
      setsid();
      ioctl(slave_, TIOCSCTTY, 0);
      for (int fd = 0; fd <= 2; ++fd) {
        dup2(slave_, fd);
      }
      close(master_);
      close(slave_);
      if (chdir(dir.path().c_str()) != 0) {
        _exit(126);
      }
      setenv("TERM", "dumb", 1);
      setenv("LANG", "C.UTF-8", 1);
      unsetenv("LC_ALL");
      execl(ZEMBRAX_BINARY, ZEMBRAX_BINARY, static_cast<char*>(nullptr));
      _exit(127);
    }
    close(slave_);
  }
  ~DumbTerminal() { close(master_); }
  DumbTerminal(const DumbTerminal&) = delete;
  DumbTerminal& operator=(const DumbTerminal&) = delete;

  // Reads until the output ends with text; false when it did not within
  // the time or the program ended first.
  bool ReadUntilItEndsWith(const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!output_.ends_with(text)) {
      if (std::chrono::steady_clock::now() > deadline || !ReadSome()) {
        return false;
      }
    }
    return true;
  }
  // Reads until the program has ended; its exit status.
  int ReadToTheEnd() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline && ReadSome()) {
    }
    return WaitForChild(child_);
  }
  void Type(const std::string& keys) const {
    EXPECT_EQ(static_cast<ssize_t>(keys.size()), write(master_, keys.data(), keys.size()));
  }
  const std::string& output() const { return output_; }

 private:
  // False once the program has closed the terminal.
  bool ReadSome() {
    struct pollfd ready {
      master_, POLLIN, 0
    };
    if (poll(&ready, 1, 100) == 0) {
      return true;
    }
    char bytes[4096];
    const ssize_t count = read(master_, bytes, sizeof bytes);
    if (count <= 0) {
      return false;
    }
    output_.append(bytes, static_cast<std::size_t>(count));
    return true;
  }

  int master_ = -1;
  int slave_ = -1;
  pid_t child_ = -1;
  std::string output_;
};

// The terminal's output processing ends each line with CR LF.
std::string AsTerminalShowsIt(const std::string& lines) {
  std::string shown;
  for (const char c : lines) {
    shown += c == '\n' ? std::string("\r\n") : std::string(1, c);
  }
  return shown;
}

TEST(DumbTerminal, PlainTextWithEachPromptBeforeItsAnswer) {
  TempDir dir;
  dir.Write("PROG.COM", ExampleProgram());
  DumbTerminal terminal(dir);
  const std::string banner = AsTerminalShowsIt(BannerLines());
  ASSERT_TRUE(terminal.ReadUntilItEndsWith(banner + ".COM file:")) << terminal.output();
  // Edited on its line as on any terminal: the field shows what Enter took.
  terminal.Type("prxx");
  terminal.Type("\x7f\x7f");
  terminal.Type("og\r");
  ASSERT_TRUE(terminal.ReadUntilItEndsWith(".BAS file[PROG.BAS]:")) << terminal.output();
  terminal.Type("\r");
  EXPECT_EQ(0, terminal.ReadToTheEnd());
  EXPECT_EQ(banner + AsTerminalShowsIt(".COM file:prog\n.BAS file[PROG.BAS]:\n" +
                                       ProgressLines("PROG.BAS") + ReportLine(32)),
            terminal.output());
  EXPECT_EQ(std::string::npos, terminal.output().find('\x1b')) << "an escape sequence";
  EXPECT_EQ(ExampleDataLines(), dir.Read("PROG.BAS"));
}

}  // namespace
}  // namespace zembrax::testing
