// A terminal that cannot place its cursor (TERM=dumb: an editor's shell
// buffer, a compilation window), on a pseudo-terminal: plain text, each
// prompt shown before its answer is read, the answer once.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "support/example_program.h"
#include "support/pty_program.h"
#include "support/run_screens.h"
#include "support/temp_dir.h"

namespace zembrax::testing {
namespace {

// The program with TERM=dumb on a pseudo-terminal of 80x25 as its standard
// input and output; what it writes is read as it comes.
class DumbTerminal {
 public:
  explicit DumbTerminal(const TempDir& dir) : program_(ZEMBRAX_BINARY, dir.path(), "dumb") {}

  // Reads until the output ends with text; false when it did not within
  // the time or the program ended first.
  bool ReadUntilItEndsWith(const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!program_.output().ends_with(text)) {
      if (std::chrono::steady_clock::now() > deadline || !program_.ReadSome()) {
        return false;
      }
    }
    return true;
  }
  // Reads until the program has ended; its exit status.
  int ReadToTheEnd() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline && program_.ReadSome()) {
    }
    return program_.Wait();
  }
  void Type(const std::string& keys) const { program_.Type(keys); }
  const std::string& output() const { return program_.output(); }

 private:
  PtyProgram program_;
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
