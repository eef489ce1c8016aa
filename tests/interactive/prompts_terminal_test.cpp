#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/child.h"
#include "support/cpu_time.h"
#include "support/example_program.h"
#include "support/run_screens.h"
#include "support/temp_dir.h"
#include "support/tmux.h"

namespace zembrax::testing {
namespace {

// The banner takes rows 1 to 3 of a fresh terminal; the prompts follow.
constexpr int kFirstPromptRow = 4;
constexpr int kSecondPromptRow = 5;

// The converter started without a command line on an 80-column terminal in dir.
class Prompts {
 public:
  // shell_lines lines are printed before the converter starts.
  explicit Prompts(const TempDir& dir, int shell_lines = 0, int rows = 25)
      : tmux_(80, rows, dir.path(),
              "i=0; while [ $i -lt " + std::to_string(shell_lines) +
                  " ]; do i=$((i+1)); echo shell$i; done; " + ShellQuoted(ZEMBRAX_BINARY)) {}

  // Waits until the screen row (1-based) reads text; fails the test if it never does.
  void ExpectRow(int row, const std::string& text) const {
    const bool shown =
        tmux_.WaitFor([&](const ScreenLines& lines) { return RowReads(lines, row, text); });
    EXPECT_TRUE(shown) << "row " << row << " never read \"" << text << "\":\n"
                       << Show(tmux_.last_screen());
  }

  // Waits until the whole screen reads lines (as many as the terminal has rows).
  void ExpectScreen(const ScreenLines& expected) const {
    ScreenLines shown;
    const bool equal = tmux_.WaitFor([&](const ScreenLines& lines) {
      shown = lines;
      shown.resize(expected.size());
      return shown == expected;
    });
    EXPECT_TRUE(equal) << "terminal:\n" << Show(shown) << "expected:\n" << Show(expected);
  }

  // The screen once a row holding text has appeared, or as it stood when none did.
  ScreenLines ScreenWith(const std::string& text) const {
    const bool shown =
        tmux_.WaitFor([&](const ScreenLines& lines) { return ShowsRow(lines, text); });
    EXPECT_TRUE(shown) << "no row read \"" << text << "\":\n" << Show(tmux_.last_screen());
    return tmux_.last_screen();
  }

  // Waits until the visible cursor stands at x, y (0-based, as tmux counts).
  void ExpectCursor(int x, int y) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    PaneState state = tmux_.State();
    while (!(state.cursor_x == x && state.cursor_y == y && state.cursor_visible) &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      state = tmux_.State();
    }
    EXPECT_EQ(x, state.cursor_x);
    EXPECT_EQ(y, state.cursor_y);
    EXPECT_TRUE(state.cursor_visible);
  }

  void Keys(const std::vector<std::string>& keys) const { tmux_.SendKeys(keys); }
  void Text(const std::string& text) const { tmux_.SendText(text); }
  std::optional<int> Exit() const { return tmux_.WaitForExit(); }

 private:
  TmuxSession tmux_;
};

bool Holds(const ScreenLines& lines, const std::string& start) {
  for (const auto& line : lines) {
    if (line.rfind(start, 0) == 0) {
      return true;
    }
  }
  return false;
}

TEST(TerminalPrompts, EditingKeysAtBothPromptsThenTheDefaultName) {
  TempDir dir;
  dir.Write("PROG.COM", ExampleProgram());
  const Prompts run(dir);
  run.ExpectRow(kFirstPromptRow, ".COM file:");
  run.ExpectCursor(10, kFirstPromptRow - 1);

  run.Text("junk");
  run.ExpectRow(kFirstPromptRow, ".COM file:junk");
  // Escape goes alone: a key right behind it would read as Alt with that key.
  run.Keys({"Escape"});
  run.ExpectRow(kFirstPromptRow, ".COM file:");
  run.ExpectCursor(10, kFirstPromptRow - 1);

  run.Text("pog");
  run.Keys({"Left", "Left"});
  run.Text("r");
  run.ExpectRow(kFirstPromptRow, ".COM file:prog");
  run.ExpectCursor(12, kFirstPromptRow - 1);

  run.Keys({"Home"});
  run.Text("x");
  run.ExpectRow(kFirstPromptRow, ".COM file:xprog");
  run.Keys({"Home", "DC"});
  run.ExpectRow(kFirstPromptRow, ".COM file:prog");
  run.ExpectCursor(10, kFirstPromptRow - 1);

  run.Keys({"End"});
  run.Text("zz");
  run.ExpectRow(kFirstPromptRow, ".COM file:progzz");
  run.Keys({"BSpace", "BSpace"});
  run.ExpectRow(kFirstPromptRow, ".COM file:prog");
  run.ExpectCursor(14, kFirstPromptRow - 1);
  // Ignored keys: had Tab gone into the name, the search would find nothing.
  run.Keys({"Tab", "Up", "Enter"});

  run.ExpectRow(kSecondPromptRow, ".BAS file[PROG.BAS]:");
  run.ExpectCursor(20, kSecondPromptRow - 1);
  // Moving the cursor alone types nothing, so the default is taken.
  run.Keys({"Right", "Right"});
  run.ExpectCursor(22, kSecondPromptRow - 1);
  run.Keys({"Left"});
  run.ExpectCursor(21, kSecondPromptRow - 1);
  run.Keys({"Enter"});

  const ScreenLines screen = run.ScreenWith("data transfer correct terminated (32).");
  EXPECT_TRUE(Holds(screen, "translating in file PROG.BAS...")) << Show(screen);
  EXPECT_EQ(0, run.Exit());
  EXPECT_EQ(ExampleDataLines(), dir.Read("PROG.BAS"));
}

TEST(TerminalPrompts, AnswerAtTheSecondPromptIsUsedAsTyped) {
  TempDir dir;
  dir.Write("PROG.COM", ExampleProgram());
  dir.Write("Out.Bas", "10 REM\r\n");
  const Prompts run(dir);
  run.ExpectRow(kFirstPromptRow, ".COM file:");
  run.Text("prog");
  run.Keys({"Enter"});
  run.ExpectRow(kSecondPromptRow, ".BAS file[PROG.BAS]:");
  run.Text("out.bas");
  run.Keys({"Enter"});

  const ScreenLines screen = run.ScreenWith("data transfer correct terminated (32).");
  EXPECT_TRUE(Holds(screen, "translating in file out.bas...")) << Show(screen);
  EXPECT_EQ(0, run.Exit());
  EXPECT_EQ("Out.Bas PROG.COM", dir.Listing()) << "the existing file is found whatever its case";
  EXPECT_EQ("10 REM\r\n" + ExampleDataLines(), dir.Read("Out.Bas"));
}

TEST(TerminalPrompts, CtrlJIsEnterAtBothPrompts) {
  TempDir dir;
  dir.Write("PROG.COM", ExampleProgram());
  const Prompts run(dir);
  run.ExpectRow(kFirstPromptRow, ".COM file:");
  run.Text("prog");
  run.Keys({"C-j"});
  run.ExpectRow(kSecondPromptRow, ".BAS file[PROG.BAS]:");
  run.Keys({"C-j"});  // an empty answer: the default

  run.ScreenWith("data transfer correct terminated (32).");
  EXPECT_EQ(0, run.Exit());
  EXPECT_EQ(ExampleDataLines(), dir.Read("PROG.BAS"));
}

TEST(TerminalPrompts, FirstAnswerThatFindsNoProgramEndsTheRun) {
  struct Case {
    const char* answer;
    const char* message;
  };
  for (const auto& c : std::vector<Case>{{"", "no .COM file !"},
                                         {"   ", "no .COM file !"},
                                         {"nothing", ".COM File not found !"},
                                         {"*", ".COM File not found !"}}) {
    SCOPED_TRACE(std::string("answer \"") + c.answer + "\"");
    TempDir dir;
    dir.Write("PROG.COM", ExampleProgram());
    dir.Write("OTHER.COM", "x");
    const Prompts run(dir);
    run.ExpectRow(kFirstPromptRow, ".COM file:");
    run.Text(c.answer);
    run.Keys({"Enter"});
    const ScreenLines screen = run.ScreenWith(c.message);
    EXPECT_EQ(1, run.Exit());
    EXPECT_FALSE(Holds(screen, ".BAS file[")) << Show(screen);
    EXPECT_EQ("OTHER.COM PROG.COM", dir.Listing());
  }
}

TEST(TerminalPrompts, EmptyBaseNameLeavesTheDefaultBare) {
  TempDir dir;
  dir.Write("SUBDIR/PROG.COM", ExampleProgram());
  const Prompts run(dir);
  run.ExpectRow(kFirstPromptRow, ".COM file:");
  // Eleven bytes without a dot: the base name stays empty.
  run.Text("subdir\\prog");
  run.Keys({"Enter"});
  run.ExpectRow(kSecondPromptRow, ".BAS file[.BAS]:");
  run.ExpectCursor(16, kSecondPromptRow - 1);
  run.Text("out");
  run.Keys({"Enter"});

  run.ScreenWith("data transfer correct terminated (32).");
  EXPECT_EQ(0, run.Exit());
  EXPECT_EQ(ExampleDataLines(), dir.Read("OUT"));
}

TEST(TerminalPrompts, PromptOnTheLastRowMovesUpOneRow) {
  TempDir dir;
  // After 30 lines the shell leaves the cursor on row 25, and the banner
  // leaves the prompt there too.
  const Prompts run(dir, 30);
  run.ExpectRow(24, ".COM file:");
  run.ExpectRow(21, BannerRows()[0]);
  run.ExpectRow(20, "shell30");
  run.ExpectCursor(10, 23);
  run.Text("ab");
  run.ExpectRow(24, ".COM file:ab");
  run.ExpectCursor(12, 23);
  run.Keys({"Enter"});
  run.ExpectRow(24, ".COM File not found !");
  EXPECT_EQ(1, run.Exit());
}

// A terminal of `rows` rows after the finished lines and the cursor's line
// below them, the oldest scrolled away; a prompt that lands on the last row
// has moved up one and left that row free.
struct ShortScreen {
  ScreenLines lines;
  int cursor_y = 0;
};

ShortScreen ScreenAfter(ScreenLines lines, const std::string& current, bool at_prompt, int rows) {
  lines.push_back(current);
  const int cursor_y = static_cast<int>(lines.size()) - 1;
  if (at_prompt && static_cast<int>(lines.size()) >= rows) {
    lines.emplace_back();
  }
  const int scrolled = std::max(0, static_cast<int>(lines.size()) - rows);
  lines.erase(lines.begin(), lines.begin() + scrolled);
  lines.resize(static_cast<std::size_t>(rows));
  return {lines, cursor_y - scrolled};
}

// On a terminal shorter than 25 rows the screen's top rows lie above it, out
// of view: the run looks as on 25 rows, with the oldest lines scrolled away.
TEST(TerminalPrompts, ShortTerminalsShowEveryLineWhereTheModelPutsIt) {
  struct Case {
    int rows;
    int shell_lines;  // printed before the run
  };
  for (const auto& c : std::vector<Case>{{24, 0}, {24, 20}, {10, 0}, {10, 6}}) {
    SCOPED_TRACE("80x" + std::to_string(c.rows) + " after " + std::to_string(c.shell_lines) +
                 " shell lines");
    TempDir dir;
    dir.Write("PROG.COM", ExampleProgram());
    const Prompts run(dir, c.shell_lines, c.rows);
    ScreenLines lines;
    for (int i = 1; i <= c.shell_lines; ++i) {
      lines.push_back("shell" + std::to_string(i));
    }
    const std::vector<std::string> banner = BannerRows();
    lines.insert(lines.end(), banner.begin(), banner.end());
    lines.emplace_back();
    const auto expect = [&](const std::string& current, bool at_prompt) {
      const ShortScreen screen = ScreenAfter(lines, current, at_prompt, c.rows);
      run.ExpectScreen(screen.lines);
      if (at_prompt) {
        run.ExpectCursor(static_cast<int>(current.size()), screen.cursor_y);
      }
    };

    expect(".COM file:", true);
    run.Text("progx");
    run.Keys({"BSpace"});
    expect(".COM file:prog", true);
    run.Keys({"Enter"});
    lines.emplace_back(".COM file:prog");
    expect(".BAS file[PROG.BAS]:", true);
    run.Keys({"Enter"});
    lines.insert(lines.end(), {".BAS file[PROG.BAS]:", "translating in file PROG.BAS...", "",
                               "data transfer correct terminated (32)."});
    EXPECT_EQ(0, run.Exit());
    expect("", false);
    EXPECT_EQ(ExampleDataLines(), dir.Read("PROG.BAS"));
  }
}

// A prompt waits for a key without using the CPU: watched for a second,
// the run uses a small part of it (a prompt that asked again and again for
// a key would use all of it).
TEST(TerminalPrompts, AnIdlePromptUsesNoCpuTime) {
  TempDir dir;
  const TmuxSession tmux(80, 25, dir.path(), "echo $$ > pid; exec " + ShellQuoted(ZEMBRAX_BINARY));
  const pid_t pid = WaitForPidFile(dir, "pid");
  ASSERT_NE(0, pid) << "the shell wrote no pid";
  ASSERT_TRUE(tmux.WaitFor([](const ScreenLines& lines) {
    return RowReads(lines, kFirstPromptRow, ".COM file:");
  })) << Show(tmux.last_screen());

  constexpr std::chrono::milliseconds kWatched(1000);
  const auto used = CpuTimeWhileWatched(pid, kWatched);
  ASSERT_TRUE(used) << "the run ended at its prompt";
  EXPECT_LT(*used * 10, kWatched) << "the prompt used " << used->count() << " ms of CPU time";
}

}  // namespace
}  // namespace zembrax::testing
