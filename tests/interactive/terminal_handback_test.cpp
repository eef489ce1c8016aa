// The terminal as the user left it: the cursor's shape after the run, the
// terminal's own answers kept out of the shell, and a resized window drawn
// again.
#include <gtest/gtest.h>

#include <signal.h>
#include <algorithm>
#include <chrono>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "support/example_program.h"
#include "support/pty_program.h"
#include "support/run_screens.h"
#include "support/temp_dir.h"
#include "support/test_name.h"
#include "support/tmux.h"

namespace zembrax::testing {
namespace {

const std::string kBinary = ZEMBRAX_BINARY;
const std::string kCursorStyleQuery = "\x1bP$q q\x1b\\";
// xterm's primary device attributes: a VT420.
const std::string kXtermAttributes = "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c";

// The styles of every cursor style sequence (CSI Ps SP q) in the bytes, in order.
std::vector<int> CursorStyles(const std::string& bytes) {
  static const std::regex sequence("\x1b\\[([0-9]*) q");
  std::vector<int> styles;
  for (auto match = std::sregex_iterator(bytes.begin(), bytes.end(), sequence);
       match != std::sregex_iterator(); ++match) {
    styles.push_back((*match)[1].length() == 0 ? 0 : std::stoi((*match)[1]));
  }
  return styles;
}

bool WaitForFile(const TempDir& dir, const std::string& name) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!dir.Exists(name)) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// Waits until the terminal's row (from 1) reads text.
bool WaitForRow(const TmuxSession& tmux, int row, const std::string& text) {
  return tmux.WaitFor([&](const ScreenLines& lines) { return RowReads(lines, row, text); });
}

// PROG at the first prompt of a fresh 80x25 terminal, the default at the second.
void NameTheProgramAtThePrompts(const TmuxSession& tmux) {
  EXPECT_TRUE(WaitForRow(tmux, 4, ".COM file:"));
  tmux.SendText("prog");
  tmux.SendKeys({"Enter"});
  EXPECT_TRUE(WaitForRow(tmux, 5, ".BAS file[PROG.BAS]:"));
  tmux.SendKeys({"Enter"});
}

struct ShapeCase {
  const char* situation;
  std::string command;  // after the steady block is set; "prog" names PROG.COM
  bool at_prompt;
  bool modes_asked;
};

void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.situation; }

class CursorShape : public ::testing::TestWithParam<ShapeCase> {};

// tmux keeps the cursor style but does not tell it, so the run must leave
// it alone; the bytes that reached the pane show what was sent. Its device
// attributes (a VT100's) claim the mode requests only, so it is asked no
// device control string; TERM naming the Linux console is asked neither.
TEST_P(CursorShape, IsTheSteadyBlockAfterTheRun) {
  const ShapeCase& c = GetParam();
  TempDir dir;
  dir.Write("PROG.COM", ExampleProgram());
  TmuxSession tmux(80, 25, dir.path(),
                   "until [ -e go ]; do sleep 0.02; done; printf '\\033[2 q'; " + c.command);
  tmux.Tmux({"pipe-pane", "-O", "-t", "0", "cat > " + ShellQuoted(dir / "bytes")});
  dir.Write("go", "");
  if (c.at_prompt) {
    NameTheProgramAtThePrompts(tmux);
  }
  EXPECT_EQ(0, tmux.WaitForExit());
  EXPECT_EQ(ExampleDataLines(), dir.Read("PROG.BAS"));
  std::string bytes;
  // The pipe's reader may still be writing the last bytes.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while ((bytes = dir.Read("bytes")).find("\x1b[?7h") == std::string::npos &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(std::vector<int>{2}, CursorStyles(bytes)) << "only the shell's own style, once";
  EXPECT_EQ(std::string::npos, bytes.find("\x1bP")) << "a device control string";
  EXPECT_EQ(c.modes_asked, bytes.find("\x1b[?7$p") != std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, CursorShape,
    ::testing::Values(ShapeCase{"at the prompt", ShellQuoted(kBinary), true, true},
                      ShapeCase{"from the command line", ShellQuoted(kBinary) + " prog", false,
                                true},
                      ShapeCase{"on the Linux console, never asked",
                                "TERM=linux " + ShellQuoted(kBinary) + " prog", false, false}),
    [](const auto& case_info) { return TestName(case_info.param.situation); });

// A terminal on a pseudo-terminal that answers the device attributes and
// the cursor style request as xterm does, with a steady block, and when it
// tells_modes the requests for
// the scroll region (rows 3 to 20), autowrap (off) and the cursor (hidden)
// too; keys are typed when the prompts show. When stopped_at_prompt, the
// run is sent SIGTSTP at the first prompt (the kernel drops the stop: no
// shell would continue it) and autowrap and the cursor count as turned on
// meanwhile; the name is typed once the terminal was asked again.
class AnsweringTerminal {
 public:
  explicit AnsweringTerminal(const TempDir& dir, bool tells_modes = false,
                             const std::string& position = "\x1b[1;1R",
                             const std::string& attributes = kXtermAttributes,
                             bool stopped_at_prompt = false)
      : tells_modes_(tells_modes),
        stopped_at_prompt_(stopped_at_prompt),
        position_(position),
        attributes_(attributes),
        program_(kBinary, dir.path(), "xterm") {}

  // Answers and types until the program ends; all it wrote.
  std::string Run() {
    std::size_t answered_attributes = 0;
    std::size_t answered_style = 0;
    std::size_t answered_position = 0;
    std::size_t answered_region = 0;
    std::size_t answered_autowrap = 0;
    std::size_t answered_cursor = 0;
    bool typed_name = false;
    bool typed_default = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline && program_.ReadSome()) {
      const std::string& output = program_.output();
      // Answers in the order asked, each query once.
      if (const std::size_t at = output.find("\x1b[c", answered_attributes);
          at != std::string::npos) {
        Send(attributes_);
        answered_attributes = at + 1;
      }
      if (const std::size_t at = output.find(kCursorStyleQuery, answered_style);
          at != std::string::npos) {
        Send("\x1bP1$r2 q\x1b\\");
        answered_style = at + 1;
      }
      if (const std::size_t at = output.find("\x1bP$qr\x1b\\", answered_region);
          tells_modes_ && at != std::string::npos) {
        Send("\x1bP1$r3;20r\x1b\\");
        answered_region = at + 1;
      }
      if (const std::size_t at = output.find("\x1b[?7$p", answered_autowrap);
          tells_modes_ && at != std::string::npos) {
        Send(stopped_ ? "\x1b[?7;1$y" : "\x1b[?7;2$y");
        answered_autowrap = at + 1;
      }
      if (const std::size_t at = output.find("\x1b[?25$p", answered_cursor);
          tells_modes_ && at != std::string::npos) {
        Send(stopped_ ? "\x1b[?25;1$y" : "\x1b[?25;2$y");
        answered_cursor = at + 1;
      }
      if (const std::size_t at = output.find("\x1b[6n", answered_position);
          at != std::string::npos) {
        // The cursor moved down as far as it goes first stands on the last
        // row: this terminal keeps no region of its own.
        const bool moved_down = at >= 6 && output.compare(at - 6, 6, "\x1b[999B") == 0;
        Send(moved_down ? "\x1b[25;1R" : position_);
        answered_position = at + 1;
        // The position is asked last: whatever is asked with it came first.
        asked_after_stop_ = stopped_;
      }
      if (stopped_at_prompt_ && !stopped_ && output.find(".COM file:") != std::string::npos) {
        kill(program_.pid(), SIGTSTP);
        stopped_ = true;
      }
      if (!typed_name && output.find(".COM file:") != std::string::npos &&
          (!stopped_at_prompt_ || asked_after_stop_)) {
        Send("prog\r");
        typed_name = true;
      }
      if (!typed_default && output.find(".BAS file[") != std::string::npos) {
        Send("\r");
        typed_default = true;
      }
    }
    exit_status_ = program_.Wait();
    return program_.output();
  }
  int exit_status() const { return exit_status_; }

 private:
  void Send(const std::string& bytes) const { program_.Type(bytes); }

  bool tells_modes_;
  bool stopped_at_prompt_;
  bool stopped_ = false;           // the stop was sent
  bool asked_after_stop_ = false;  // the terminal was asked again after it
  std::string position_;           // the cursor position report it sends
  std::string attributes_;         // the device attributes it sends
  PtyProgram program_;
  int exit_status_ = -1;
};

TEST(CursorShape, ATerminalThatTellsItsStyleGetsItBack) {
  TempDir dir;
  dir.Write("PROG.COM", ExampleProgram());
  AnsweringTerminal terminal(dir);
  const std::string bytes = terminal.Run();
  EXPECT_EQ(0, terminal.exit_status());
  EXPECT_EQ(ExampleDataLines(), dir.Read("PROG.BAS"));
  const std::vector<int> styles = CursorStyles(bytes);
  ASSERT_GE(styles.size(), 2U) << "the prompt shows a cursor of its own, then the old one is back";
  EXPECT_NE(2, styles.front());
  EXPECT_EQ(2, styles.back());
}

// The last of the sequences in the bytes that match the pattern; "" if none.
std::string LastMatch(const std::string& bytes, const std::string& pattern) {
  const std::regex sequence(pattern);
  std::string last;
  for (auto match = std::sregex_iterator(bytes.begin(), bytes.end(), sequence);
       match != std::sregex_iterator(); ++match) {
    last = match->str();
  }
  return last;
}

// Scroll region, autowrap and cursor visibility as the terminal told them
// are what the run leaves in force; with no answers, autowrap (which the run
// turns off) and the cursor (which it hides) as a terminal starts, and the
// scroll region as a terminal starts only when the run had to scroll.
TEST(Modes, PutBackAsTheTerminalReportedThem) {
  struct Case {
    const char* situation;
    bool tells_modes;
    std::string position;  // the cursor's at the start
    std::string attributes;
    std::string region, autowrap, cursor;
    bool stopped_at_prompt = false;
  };
  const Case cases[] = {
      // The user turned them on while the run was stopped: asked again after.
      {"told, changed while stopped", true, "\x1b[1;1R", kXtermAttributes, "\x1b[3;20r", "\x1b[?7h",
       "\x1b[?25h", true},
      {"told as xterm tells them", true, "\x1b[1;1R", kXtermAttributes, "\x1b[3;20r", "\x1b[?7l",
       "\x1b[?25l"},
      {"not told, the screen's top rows used", false, "\x1b[1;1R", kXtermAttributes, "", "\x1b[?7h",
       "\x1b[?25h"},
      {"not told, scrolled from the last row", false, "\x1b[25;1R", kXtermAttributes, "\x1b[r",
       "\x1b[?7h", "\x1b[?25h"},
      // A VT100 by its attributes is asked the modes, not the settings.
      {"modes told as rxvt-unicode tells them", true, "\x1b[1;1R", "\x1b[?1;2c", "", "\x1b[?7l",
       "\x1b[?25l"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.situation);
    TempDir dir;
    dir.Write("PROG.COM", ExampleProgram());
    AnsweringTerminal terminal(dir, c.tells_modes, c.position, c.attributes, c.stopped_at_prompt);
    const std::string bytes = terminal.Run();
    EXPECT_EQ(0, terminal.exit_status());
    EXPECT_EQ(ExampleDataLines(), dir.Read("PROG.BAS"));
    EXPECT_EQ(c.region, LastMatch(bytes, "\x1b\\[[0-9;]*r"));
    EXPECT_EQ(c.autowrap, LastMatch(bytes, "\x1b\\[\\?7[hl]"));
    EXPECT_EQ(c.cursor, LastMatch(bytes, "\x1b\\[\\?25[hl]"));
    // Setting a region moves the cursor to the first row: the restore
    // sequence puts the cursor's place back after it (DECRC), or places it.
    if (!c.region.empty()) {
      const std::size_t region = bytes.rfind(c.region);
      EXPECT_TRUE(bytes.find("\x1b"
                             "8",
                             region) != std::string::npos ||
                  bytes.find('H', region) != std::string::npos)
          << "the cursor placed after the region";
    }
  }
}

// tmux reports none of the modes: what the caller set stays where the run
// need not change it, and what it must change comes back as a terminal
// starts (as the README says).
TEST(Modes, NotReportedAreChangedOnlyAsTheDrawingNeeds) {
  struct Case {
    const char* situation;
    std::string caller;              // after the modes are set: where the cursor goes
    int region_upper, region_lower;  // from 0, after the run
  };
  const Case cases[] = {
      {"the run fits below the cursor: the region stays", "", 4, 19},
      {"the run scrolls from the last row: the whole screen", "\\033[25;1H", 0, 24},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.situation);
    TempDir dir;
    dir.Write("PROG.COM", ExampleProgram());
    TmuxSession tmux(80, 25, dir.path(),
                     "printf '\\033[?7l\\033[?25l\\033[5;20r" + c.caller + "'; " +
                         ShellQuoted(kBinary) + " prog");
    ASSERT_EQ(0, tmux.WaitForExit());
    EXPECT_EQ(ExampleDataLines(), dir.Read("PROG.BAS"));
    const PaneState state = tmux.State();
    EXPECT_EQ(c.region_upper, state.scroll_upper);
    EXPECT_EQ(c.region_lower, state.scroll_lower);
    EXPECT_TRUE(state.autowrap) << "turned off for the run, not reported: on";
    EXPECT_TRUE(state.cursor_visible) << "hidden for the run, not reported: shown";
  }
}

// A region the caller set, which tmux does not report: the run asks where
// a line end at the cursor scrolls, and keeps the region only when the
// shell's next lines start on its rows; else the whole screen scrolls them.
// Either way each of them takes a row of its own.
TEST(Modes, TheShellsLinesAfterTheRunScrollInTheCallersRegionOrTheWholeScreen) {
  struct Case {
    const char* situation;
    int rows;
    std::string caller;              // the region and the cursor
    int region_upper, region_lower;  // from 0, after the run
  };
  const Case cases[] = {
      {"a status line below the region, the run scrolls", 26,
       "\\033[25;1HSTATUS\\033[1;24r\\033[24;1H", 0, 25},
      {"the run passes the region's bottom without scrolling", 25, "\\033[5;20r\\033[18;1H", 0, 24},
      {"the run ends inside the region", 25, "\\033[5;20r\\033[6;1H", 4, 19},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.situation);
    TempDir dir;
    dir.Write("PROG.COM", ExampleProgram());
    TmuxSession tmux(80, c.rows, dir.path(),
                     "printf '" + c.caller + "'; " + ShellQuoted(kBinary) +
                         " prog; for i in 1 2 3 4 5 6 7 8 9; do echo shell$i; done");
    ASSERT_EQ(0, tmux.WaitForExit());
    EXPECT_EQ(ExampleDataLines(), dir.Read("PROG.BAS"));
    const PaneState state = tmux.State();
    EXPECT_EQ(c.region_upper, state.scroll_upper);
    EXPECT_EQ(c.region_lower, state.scroll_lower);
    const ScreenLines pane = tmux.WholePane();
    const auto report =
        std::find(pane.begin(), pane.end(), "data transfer correct terminated (32).");
    ASSERT_NE(pane.end(), report) << Show(pane);
    const ScreenLines after(report + 1, pane.end());
    const ScreenLines shell = {"shell1", "shell2", "shell3", "shell4", "shell5",
                               "shell6", "shell7", "shell8", "shell9"};
    EXPECT_EQ(shell, ScreenLines(std::find(after.begin(), after.end(), "shell1"), after.end()))
        << Show(pane);
  }
}

// `zembrax p < /dev/null > $(tty)`: the cursor report is read from the
// terminal itself, so the screen starts on the real cursor row and nothing
// of the answer waits in the terminal's input for the shell.
TEST(CursorReport, ReadFromTheTerminalWhenInputIsRedirected) {
  TempDir dir;
  dir.Write("P.COM", ExampleProgram());
  TmuxSession tmux(80, 25, dir.path(),
                   "echo s1; echo s2; t=$(tty); " + ShellQuoted(kBinary) +
                       " p < /dev/null > $t; stty -icanon min 0 time 0; cat -v > left");
  EXPECT_EQ(0, tmux.WaitForExit());
  ASSERT_TRUE(WaitForFile(dir, "left"));
  EXPECT_EQ("", dir.Read("left")) << "left in the terminal's input";
  EXPECT_TRUE(tmux.WaitFor([&](const ScreenLines& lines) {
    return lines.size() > 3 && lines[0] == "s1" && lines[1] == "s2" && lines[2] == BannerRows()[0];
  })) << Show(tmux.last_screen());
  EXPECT_EQ(ExampleDataLines(), dir.Read("P.BAS"));
}

// 80x25 -> 60x25 -> 80x25 at the first prompt, a long name typed while
// narrow: once wide again the screen is the model's, and the run converts.
TEST(Resize, NarrowedAndWidenedAtThePromptTheScreenIsDrawnAgain) {
  TempDir dir;
  dir.Write("PROG.COM", ExampleProgram());
  TmuxSession tmux(80, 25, dir.path(), ShellQuoted(kBinary));
  EXPECT_TRUE(WaitForRow(tmux, 4, ".COM file:"));
  tmux.Tmux({"resize-window", "-t", "0", "-x", "60", "-y", "25"});
  const std::string name(55, 'x');
  tmux.SendText(name);
  // Narrow, the field shows up to the right edge and nothing past it.
  EXPECT_TRUE(tmux.WaitFor([&](const ScreenLines& lines) {
    for (const auto& line : lines) {
      if (line.rfind(".COM file:", 0) == 0) {
        return line == ".COM file:" + name.substr(0, 50);
      }
    }
    return false;
  })) << Show(tmux.last_screen());
  tmux.Tmux({"resize-window", "-t", "0", "-x", "80", "-y", "25"});
  std::vector<std::string> model = {BannerRows()[0], BannerRows()[1], "", ".COM file:" + name};
  model.resize(25);
  EXPECT_TRUE(tmux.WaitFor([&](const ScreenLines& lines) { return lines == model; }))
      << Show(tmux.last_screen());
  const PaneState state = tmux.State();
  EXPECT_EQ(65, state.cursor_x);
  EXPECT_EQ(3, state.cursor_y);

  tmux.SendKeys({"Escape"});
  NameTheProgramAtThePrompts(tmux);
  EXPECT_EQ(0, tmux.WaitForExit());
  EXPECT_EQ(ExampleDataLines(), dir.Read("PROG.BAS"));
}

// The shell's lines above the banner are the terminal's, not the model's: a
// resize draws the program's rows again and leaves those as they were.
TEST(Resize, TheShellsLinesAboveTheScreenStay) {
  struct Case {
    const char* situation;
    int rows;
    std::string shell_command;  // run before the program
  };
  const Case cases[] = {
      {"two lines above, 25 rows", 25, "echo first; echo second"},
      {"a full screen of lines, 24 rows", 24, "seq 100 140"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.situation);
    TempDir dir;
    dir.Write("PROG.COM", ExampleProgram());
    TmuxSession tmux(80, c.rows, dir.path(), c.shell_command + "; " + ShellQuoted(kBinary));
    ScreenLines before;
    EXPECT_TRUE(tmux.WaitFor([&](const ScreenLines& lines) {
      before = lines;
      return LastLine(lines) == ".COM file:";
    })) << Show(before);
    const std::string rows = std::to_string(c.rows);
    tmux.Tmux({"resize-window", "-t", "0", "-x", "60", "-y", rows});
    // Narrow, the field is drawn up to the right edge; its whole width shows
    // again only once the program has drawn after the widening.
    const std::string name(55, 'x');
    tmux.SendText(name);
    EXPECT_TRUE(tmux.WaitFor([&](const ScreenLines& lines) {
      return LastLine(lines) == ".COM file:" + name.substr(0, 50);
    }));
    tmux.Tmux({"resize-window", "-t", "0", "-x", "80", "-y", rows});
    ScreenLines expected = before;
    *std::find(expected.rbegin(), expected.rend(), ".COM file:") = ".COM file:" + name;
    ScreenLines after;
    EXPECT_TRUE(tmux.WaitFor([&](const ScreenLines& lines) {
      after = lines;
      return LastLine(lines) == ".COM file:" + name;
    }));
    EXPECT_EQ(expected, after) << "before:\n" << Show(before) << "\nafter:\n" << Show(after);

    tmux.SendKeys({"Escape"});
    EXPECT_TRUE(
        tmux.WaitFor([](const ScreenLines& lines) { return LastLine(lines) == ".COM file:"; }));
    tmux.SendText("prog");
    tmux.SendKeys({"Enter"});
    EXPECT_TRUE(tmux.WaitFor(
        [](const ScreenLines& lines) { return LastLine(lines) == ".BAS file[PROG.BAS]:"; }));
    tmux.SendKeys({"Enter"});
    EXPECT_EQ(0, tmux.WaitForExit());
    EXPECT_EQ(ExampleDataLines(), dir.Read("PROG.BAS"));
  }
}

}  // namespace
}  // namespace zembrax::testing
