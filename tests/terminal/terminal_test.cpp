#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <iterator>
#include <string>
#include <vector>

#include "probe_dump.h"
#include "support/temp_dir.h"
#include "support/tmux.h"

namespace zembrax::testing {
namespace {

// A shell command that prints lines s1..sN before the probe starts.
std::string AfterShellLines(int count, const std::string& command) {
  return count == 0 ? command
                    : "i=1; while [ $i -le " + std::to_string(count) +
                          " ]; do echo s$i; i=$((i+1)); done; " + command;
}

std::vector<std::string> NumberedLines(int count) {
  std::vector<std::string> steps;
  for (int i = 1; i <= count; ++i) {
    steps.push_back("line=L" + std::to_string(100 + i).substr(1));
  }
  return steps;
}

struct ScreenCase {
  const char* name;
  int columns, rows;
  int shell_lines;  // printed before the probe starts
  int block_top;    // terminal row (1-based) of screen row 1
  int first_owned;  // first screen row whose cells the probe made
  std::vector<std::string> steps;
  std::vector<std::pair<int, std::string>> above;  // terminal rows outside the compared part
};

// Failure messages name the case by its words, not by its bytes.
void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class TerminalScreen : public ::testing::TestWithParam<ScreenCase> {};

// The terminal shows exactly what the model holds, the cursor stands where the
// model says, and after the run the terminal's own state is back.
TEST_P(TerminalScreen, ShowsTheModelAndIsGivenBack) {
  const ScreenCase& c = GetParam();
  TempDir dir;
  const std::string command =
      ProbeCommand(dir / "dump", Join(Join({"start"}, c.steps), {"dump", "wait"}));
  TmuxSession tmux(c.columns, c.rows, dir.path(), AfterShellLines(c.shell_lines, command));
  const ProbeDump dump = ReadProbeDump(dir, "dump");
  ASSERT_EQ(25U, dump.rows.size());
  ASSERT_EQ("", dump.failures);

  ScreenLines screen;
  const bool matches = tmux.WaitFor([&](const ScreenLines& lines) {
    screen = lines;
    // Rows above the terminal's first row are out of view.
    for (int row = std::max(c.first_owned, 2 - c.block_top); row <= 25; ++row) {
      const auto line = static_cast<std::size_t>(c.block_top + row - 2);
      if (line >= lines.size() || lines[line] != dump.rows[row - 1]) {
        return false;
      }
    }
    return true;
  });
  EXPECT_TRUE(matches) << "terminal:\n" << Show(screen) << "model:\n" << Show(dump.rows);
  for (const auto& [row, text] : c.above) {
    EXPECT_EQ(text, screen.at(row - 1)) << "terminal row " << row;
  }
  for (int line = c.block_top + 24; line < std::ssize(screen); ++line) {
    EXPECT_EQ("", screen[static_cast<std::size_t>(line)])
        << "below the block, terminal row " << line + 1;
  }
  const PaneState running = tmux.State();
  EXPECT_EQ(dump.cursor_column - 1, running.cursor_x);
  EXPECT_EQ(c.block_top + dump.cursor_row - 2, running.cursor_y);
  EXPECT_EQ(dump.cursor_visible, running.cursor_visible);
  EXPECT_FALSE(running.autowrap);

  tmux.SendText("q");
  EXPECT_EQ(0, tmux.WaitForExit());
  const PaneState after = tmux.State();
  EXPECT_TRUE(after.autowrap);
  EXPECT_TRUE(after.cursor_visible);
  EXPECT_EQ(0, after.scroll_upper);
  EXPECT_EQ(c.rows - 1, after.scroll_lower);
  EXPECT_EQ(0, after.cursor_x);
}

const std::vector<std::string> kDrawing = {
    "line=ZEMBRAX probe",
    "text=glyphs \\xb0\\xb1\\xb2\\xdb \\x01\\x02 \\x82\\xe1 end",
    "line=",
    "line=" + std::string(80, 'w') + std::string(20, 'W'),
    "text=" + std::string(74, '.'),
    "text=0123456789",
    "place=3,70",
    "text=edge",
    "place=4,75",
    "text=abcdef",
    "number=-53",
};

INSTANTIATE_TEST_SUITE_P(
    Sizes, TerminalScreen,
    ::testing::Values(ScreenCase{"fresh_80x25",
                                 80,
                                 25,
                                 0,
                                 1,
                                 1,
                                 Join(Join(kDrawing, NumberedLines(20)),
                                      {"place=12,75,1,11,12", "text=\\xdb", "place=12,78"}),
                                 {}},
                      ScreenCase{"fresh_120x40",
                                 120,
                                 40,
                                 0,
                                 1,
                                 1,
                                 Join(Join(kDrawing, NumberedLines(20)), {"place=20,3,1,0,7"}),
                                 {}},
                      // The block starts below five shell lines; three scrolls move them up.
                      ScreenCase{"below_shell_lines_120x40",
                                 120,
                                 40,
                                 5,
                                 6,
                                 1,
                                 Join(NumberedLines(27),
                                      {"text=wrap pending at the end " + std::string(53, '>')}),
                                 {{1, "s4"}, {2, "s5"}, {3, "L01"}, {4, "L02"}, {5, "L03"}}},
                      // A window of one row: its line end blanks the row, nothing else moves.
                      ScreenCase{"one_row_window_80x25",
                                 80,
                                 25,
                                 0,
                                 1,
                                 1,
                                 {"line=above", "window=5,5", "text=stale", "line=", "text=B",
                                  "window=1,1", "text=top row", "line=", "text=T"},
                                 {}},
                      // The cursor on the last row: row 24, after one scroll of everything.
                      ScreenCase{"from_the_last_row_80x25",
                                 80,
                                 25,
                                 30,
                                 1,
                                 22,
                                 {"line=A", "line=B", "line=C"},
                                 {{20, "s29"}, {21, "s30"}}},
                      ScreenCase{"from_the_last_row_120x40",
                                 120,
                                 40,
                                 45,
                                 16,
                                 22,
                                 {"line=A", "line=B", "line=C"},
                                 {{36, "s45"}, {1, "s10"}}},
                      // Shorter than the screen: its top rows lie above the
                      // terminal, and what is drawn there stays out of view.
                      ScreenCase{"short_80x24",
                                 80,
                                 24,
                                 0,
                                 0,
                                 1,
                                 Join(Join({"place=1,1", "text=out of view"}, kDrawing),
                                      NumberedLines(20)),
                                 {}},
                      ScreenCase{"short_80x10",
                                 80,
                                 10,
                                 0,
                                 -14,
                                 1,
                                 Join(kDrawing, {"place=14,1", "text=out of view", "place=20,3"}),
                                 {}},
                      ScreenCase{"short_80x10_below_shell_lines",
                                 80,
                                 10,
                                 3,
                                 -14,
                                 19,
                                 NumberedLines(3),
                                 {{1, "s1"}, {3, "s3"}}},
                      ScreenCase{"short_80x10_from_the_last_row",
                                 80,
                                 10,
                                 15,
                                 -14,
                                 22,
                                 {"line=A", "line=B", "line=C"},
                                 {{1, "s10"}, {6, "s15"}}}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(NarrowTerminal, SettingTheWindowFailsWith5) {
  TempDir dir;
  TmuxSession tmux(79, 25, dir.path(),
                   ProbeCommand(dir / "dump",
                                {"window=1,25", "window=1,24", "line=still here", "dump", "wait"}));
  const ProbeDump dump = ReadProbeDump(dir, "dump");
  EXPECT_EQ(" 5", dump.failures);
  EXPECT_TRUE(tmux.WaitFor(
      [](const ScreenLines& lines) { return !lines.empty() && lines[0] == "still here"; }));
  tmux.SendText("q");
  EXPECT_EQ(0, tmux.WaitForExit());
  EXPECT_TRUE(tmux.State().autowrap);
}

// Narrow and short: the 24-row window ends at the terminal's last row but
// one, so what is printed there scrolls into view and the shell goes on below it.
TEST(NarrowTerminal, OutputOnAShortOneStaysInView) {
  TempDir dir;
  TmuxSession tmux(60, 20, dir.path(),
                   AfterShellLines(30, ProbeCommand(dir / "dump", {"window=1,25", "line=refused",
                                                                   "line=still here", "dump"}) +
                                           "; echo END"));
  const ProbeDump dump = ReadProbeDump(dir, "dump");
  EXPECT_EQ(" 5", dump.failures);
  EXPECT_EQ(0, tmux.WaitForExit());
  EXPECT_TRUE(tmux.WaitFor([&](const ScreenLines& lines) {
    return lines.size() == 20 && lines[15] == "s30" && lines[16] == "refused" &&
           lines[17] == "still here" && lines[18] == "END";
  })) << Show(tmux.last_screen());
}

struct EndCase {
  const char* name;
  std::vector<std::string> last_steps;
  int signal;   // sent by kill(); 0 when the program ends by itself
  bool ctrl_c;  // sent as a key instead
  int status;
};

// Where the cursor is left: column 1 of the row below the last output, or
// after Ctrl+C, for the line end the shell then writes, right after it.
constexpr std::pair<int, int> kBelowTheOutput{0, 2};
constexpr std::pair<int, int> kAfterTheOutput{3, 1};

// Failure messages name the case by its words, not by its bytes.
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class TerminalEnd : public ::testing::TestWithParam<EndCase> {};

// Every way out gives the terminal back, with the cursor at column 1 of the
// row below the last output (the window put the cursor on row 3, column 1),
// or after Ctrl+C at the end of the last output ("two").
TEST_P(TerminalEnd, RestoresTheTerminal) {
  const EndCase& c = GetParam();
  TempDir dir;
  // The shell outlives Ctrl+C and prints no word about the signal, so the
  // terminal shows what the probe left.
  const std::string command =
      "trap : INT; stty -g > before; { " +
      ProbeCommand(dir / "dump", Join({"start", "line=one", "text=two", "place=5,10,1,0,7",
                                       "window=3,20", "dump"},
                                      c.last_steps)) +
      "; } 2>/dev/null; s=$?; stty -g > after; (exit $s)";
  TmuxSession tmux(80, 25, dir.path(), command);
  const ProbeDump dump = ReadProbeDump(dir, "dump");
  ASSERT_TRUE(tmux.WaitFor([](const ScreenLines& lines) {
    return lines.size() > 1 && lines[0] == "one" && lines[1] == "two";
  }));
  if (c.signal != 0) {
    ASSERT_NE(0, dump.pid);
    kill(dump.pid, c.signal);
  }
  if (c.ctrl_c) {
    tmux.SendKeys({"C-c"});
  }
  EXPECT_EQ(c.status, tmux.WaitForExit());
  const PaneState after = tmux.State();
  EXPECT_TRUE(after.autowrap);
  EXPECT_TRUE(after.cursor_visible);
  EXPECT_EQ(0, after.scroll_upper);
  EXPECT_EQ(24, after.scroll_lower);
  const auto [column, row] = c.ctrl_c ? kAfterTheOutput : kBelowTheOutput;
  EXPECT_EQ(column, after.cursor_x);
  EXPECT_EQ(row, after.cursor_y);
  EXPECT_EQ(dir.Read("before"), dir.Read("after")) << "terminal modes";
}

INSTANTIATE_TEST_SUITE_P(
    WaysOut, TerminalEnd,
    ::testing::Values(EndCase{"normal_end", {}, 0, false, 0},
                      EndCase{"sigterm", {"wait"}, SIGTERM, false, 128 + SIGTERM},
                      EndCase{"sighup", {"wait"}, SIGHUP, false, 128 + SIGHUP},
                      EndCase{"sigquit", {"wait"}, SIGQUIT, false, 128 + SIGQUIT},
                      EndCase{"ctrl_c", {"wait"}, 0, true, 128 + SIGINT},
                      EndCase{"escaping_exception", {"throw"}, 0, false, 128 + SIGABRT}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(TerminalKeys, KeysArriveAsPcCodes) {
  TempDir dir;
  TmuxSession tmux(80, 25, dir.path(), ProbeCommand(dir / "dump", {"start", "dump", "keys"}));
  ReadProbeDump(dir, "dump");
  struct Case {
    std::vector<std::string> keys;  // tmux key names
    std::vector<std::string> codes;
  };
  const std::vector<Case> cases = {
      {{"Home", "Up", "PPage", "Left", "Right", "End", "Down", "NPage", "IC", "DC"},
       {"0,71", "0,72", "0,73", "0,75", "0,77", "0,79", "0,80", "0,81", "0,82", "0,83"}},
      {{"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10"},
       {"0,59", "0,60", "0,61", "0,62", "0,63", "0,64", "0,65", "0,66", "0,67", "0,68"}},
      {{"BSpace", "Enter", "Tab", "C-a", "C-z", "a", "Z"}, {"8", "13", "9", "1", "26", "97", "90"}},
      {{"Escape"}, {"27"}},
      {{"\xc3\xa9", "\xe2\x96\x91", "\xe2\x82\xac", "x"}, {"130", "176", "120"}},
  };
  for (const auto& c : cases) {
    tmux.SendKeys(c.keys);
    // The newest lines are the codes of this case (older ones may have scrolled off).
    EXPECT_TRUE(tmux.WaitFor([&](const ScreenLines& lines) {
      std::vector<std::string> printed;
      std::copy_if(lines.begin(), lines.end(), std::back_inserter(printed),
                   [](const std::string& line) { return !line.empty(); });
      return printed.size() >= c.codes.size() &&
             std::equal(c.codes.rbegin(), c.codes.rend(), printed.rbegin());
    })) << Show(tmux.last_screen());
  }
  tmux.SendText("q");
  EXPECT_EQ(0, tmux.WaitForExit());
}

}  // namespace
}  // namespace zembrax::testing
