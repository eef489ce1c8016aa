// Whole runs on a real terminal (tmux): the run's lines stand on the rows
// the screen model puts them, below what the shell showed.
#include <gtest/gtest.h>

#include <string>

#include "support/temp_dir.h"
#include "support/tmux.h"

namespace zembrax {
namespace {

using testing::ScreenLines;
using testing::Show;
using testing::TempDir;
using testing::TmuxSession;

const std::string kProg("\xB4\x09\xBA\x0C\x01\xCD\x21\xB8\x00\x4C\xCD\x21Hi there!!\r\n$", 25);

// Shell lines 1..count, then the program converting PROG.COM.
std::string Command(int shell_lines, const std::string& arguments) {
  return "seq 1 " + std::to_string(shell_lines) + "; " ZEMBRAX_BINARY " " + arguments;
}

const char* const kRunLines[] = {
    "ZEMBRAX Converter, Version 2.1",
    "Free software by the ZEMBRAX developers, for keeping BASIC programs alive.",
    "",
    "translating in file PROG.BAS...",
    "",
    "data transfer correct terminated (25).",
};

// The shell's numbered lines first_kept..last, then the run's lines, on 25 rows.
ScreenLines ShellThenRun(int first_kept, int last) {
  ScreenLines expected;
  for (int n = first_kept; n <= last; ++n) {
    expected.push_back(std::to_string(n));
  }
  expected.insert(expected.end(), std::begin(kRunLines), std::end(kRunLines));
  expected.resize(25);
  return expected;
}

TEST(RunOnTerminal, TheRunsLinesStandWhereTheModelPutsThem) {
  struct Case {
    int shell_lines;
    int first_kept;  // the shell lines above scroll away
  } cases[] = {
      {3, 1},
      // The cursor starts on row 25: one scroll at start-up, then one for
      // each line end on the bottom row.
      {24, 7},
  };
  for (const auto& c : cases) {
    TempDir dir;
    dir.Write("PROG.COM", kProg);
    TmuxSession tmux(80, 25, dir.path(), Command(c.shell_lines, "prog"));
    ASSERT_EQ(0, tmux.WaitForExit());
    const ScreenLines screen = tmux.Screen();
    ScreenLines shown = screen;
    shown.resize(25);
    EXPECT_EQ(ShellThenRun(c.first_kept, c.shell_lines), shown) << Show(screen);
    EXPECT_EQ(kProg, dir.Read("PROG.COM"));
    EXPECT_TRUE(dir.Exists("PROG.BAS"));
  }
}

TEST(RunOnTerminal, TooFewRowsAsksForTheScreenAndCreatesNothing) {
  TempDir dir;
  dir.Write("PROG.COM", kProg);
  TmuxSession tmux(80, 24, dir.path(), Command(2, "prog"));
  ASSERT_EQ(1, tmux.WaitForExit());
  ScreenLines shown = tmux.Screen();
  shown.resize(3);
  EXPECT_EQ((ScreenLines{"1", "2", "vga card required !"}), shown) << Show(tmux.Screen());
  EXPECT_EQ("PROG.COM", dir.Listing());
}

}  // namespace
}  // namespace zembrax
