// Whole runs on a real terminal (tmux): the run's lines stand on the rows
// the screen model puts them, below what the shell showed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_screens.h"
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
  return "seq 1 " + std::to_string(shell_lines) + "; " + testing::ShellQuoted(ZEMBRAX_BINARY) +
         " " + arguments;
}

// The run's lines after the banner.
const char* const kRunLines[] = {
    "",
    "translating in file PROG.BAS...",
    "",
    "data transfer correct terminated (25).",
};

// The shell's numbered lines first_kept..last, then the run's lines, on rows rows.
ScreenLines ShellThenRun(int first_kept, int last, int rows) {
  ScreenLines expected;
  for (int n = first_kept; n <= last; ++n) {
    expected.push_back(std::to_string(n));
  }
  const std::vector<std::string> banner = testing::BannerRows();
  expected.insert(expected.end(), banner.begin(), banner.end());
  expected.insert(expected.end(), std::begin(kRunLines), std::end(kRunLines));
  expected.resize(static_cast<std::size_t>(rows));
  return expected;
}

TEST(RunOnTerminal, TheRunsLinesStandWhereTheModelPutsThem) {
  struct Case {
    int rows;
    int shell_lines;
    int first_kept;  // the shell lines above scroll away
  } cases[] = {
      {25, 3, 1},
      // The cursor starts on row 25: one scroll at start-up, then one for
      // each line end on the bottom row.
      {25, 24, 7},
      // Shorter terminals show the screen's last rows; its first ones are
      // out of view above, so the run looks as it does on 25 rows.
      {24, 3, 1},
      {24, 23, 7},
      {10, 3, 1},
      {10, 9, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("80x" + std::to_string(c.rows) + " after " + std::to_string(c.shell_lines) +
                 " shell lines");
    TempDir dir;
    dir.Write("PROG.COM", kProg);
    TmuxSession tmux(80, c.rows, dir.path(), Command(c.shell_lines, "prog"));
    ASSERT_EQ(0, tmux.WaitForExit());
    const ScreenLines screen = tmux.Screen();
    ScreenLines shown = screen;
    shown.resize(static_cast<std::size_t>(c.rows));
    EXPECT_EQ(ShellThenRun(c.first_kept, c.shell_lines, c.rows), shown) << Show(screen);
    EXPECT_EQ(kProg, dir.Read("PROG.COM"));
    EXPECT_TRUE(dir.Exists("PROG.BAS"));
  }
}

// Text the shell left on the cursor's row (a partial line) stays whole: the
// run starts on the next row, scrolling when that was the last. A scroll
// region the caller set does not take that line end: it scrolls nothing away.
TEST(RunOnTerminal, ThePartialLineTheShellLeftStaysWhole) {
  struct Case {
    const char* shell_command;
    int numbered_rows;  // seq's lines, before the rows below
    ScreenLines shell_rows;
  } cases[] = {
      {"printf %s abc", 0, {"abc"}},
      {"printf %s 0123456789012345678901234", 0, {"0123456789012345678901234"}},
      {"seq 1 24; printf %s abc", 24, {"abc"}},
      {"seq 1 19; printf '\\033[5;20r\\033[20;1Habc'", 19, {"abc"}},
      {"seq 1 19; printf '\\033[5;20r\\033[20;1H'", 19, {}},
  };
  for (auto& c : cases) {
    for (int n = c.numbered_rows; n >= 1; --n) {
      c.shell_rows.insert(c.shell_rows.begin(), std::to_string(n));
    }
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shell_command);
    TempDir dir;
    dir.Write("PROG.COM", kProg);
    TmuxSession tmux(
        80, 25, dir.path(),
        std::string(c.shell_command) + "; " + testing::ShellQuoted(ZEMBRAX_BINARY) + " prog");
    ASSERT_EQ(0, tmux.WaitForExit());
    ScreenLines expected = c.shell_rows;
    const std::vector<std::string> banner = testing::BannerRows();
    expected.insert(expected.end(), banner.begin(), banner.end());
    expected.insert(expected.end(), std::begin(kRunLines), std::end(kRunLines));
    EXPECT_EQ(expected, tmux.WholePane()) << Show(tmux.Screen());
    EXPECT_TRUE(dir.Exists("PROG.BAS"));
  }
}

// Also on a terminal of one or two rows, where the message's line end comes
// with only its row in view: it reaches the scrollback.
TEST(RunOnTerminal, TooFewColumnsAsksForTheScreenAndCreatesNothing) {
  struct Case {
    int columns, rows;
  };
  for (const auto& c : {Case{79, 25}, Case{60, 2}, Case{60, 1}}) {
    SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
    TempDir dir;
    dir.Write("PROG.COM", kProg);
    TmuxSession tmux(c.columns, c.rows, dir.path(), Command(2, "prog"));
    ASSERT_EQ(1, tmux.WaitForExit());
    EXPECT_EQ((ScreenLines{"1", "2", "vga card required !"}), tmux.WholePane())
        << Show(tmux.WholePane());
    EXPECT_EQ("PROG.COM", dir.Listing());
  }
}

// --help is plain text, not a screen: it needs no 80 columns and leaves the
// terminal's modes alone.
TEST(RunOnTerminal, HelpIsPlainLinesOnANarrowTerminal) {
  TempDir dir;
  TmuxSession tmux(79, 25, dir.path(), Command(3, "--help"));
  ASSERT_EQ(0, tmux.WaitForExit());
  const ScreenLines screen = tmux.Screen();
  ScreenLines shown = screen;
  shown.resize(10);
  EXPECT_EQ(
      (ScreenLines{"1", "2", "3", "syntax: ZEMBRAX [.COM file] [.BAS file]",
                   "info:   This converter translates .COM files into basic formated data lines.",
                   "        You can append this lines on exsiting Quick Basic files or put it in",
                   "        a new file.",
                   "        For more help look command CALL ABSOLUTE in the QBasic Help.",
                   "zembrax --version prints the version; man zembrax shows the manual.", ""}),
      shown)
      << Show(screen);
  const testing::PaneState state = tmux.State();
  EXPECT_EQ(0, state.cursor_x);
  EXPECT_EQ(9, state.cursor_y) << "the cursor is on the row below the text";
  EXPECT_TRUE(state.cursor_visible);
  EXPECT_TRUE(state.autowrap);
  EXPECT_EQ(0, state.scroll_upper);
  EXPECT_EQ(24, state.scroll_lower);
  EXPECT_EQ("", dir.Listing());
}

}  // namespace
}  // namespace zembrax
