// A run stopped and continued by an interactive shell with job control: the
// stop hands the terminal back as the run found it, the continue takes it
// again, and the run goes on as if nothing happened.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/child.h"
#include "support/example_program.h"
#include "support/run_screens.h"
#include "support/temp_dir.h"
#include "support/test_name.h"
#include "support/tmux.h"
#include "support/traced_window.h"

namespace zembrax::testing {
namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(20);
// Large enough that the conversion is still going when the stop comes.
constexpr std::size_t kLargeInputSize = std::size_t{10} * 1024 * 1024;
const std::vector<std::string> kEachReadHeld = {"-f", "-e", "trace=pread64", "-e",
                                                "inject=pread64:delay_enter=100000:when=1+"};

bool HoldsLine(const ScreenLines& lines, const std::string& text) {
  for (const auto& line : lines) {
    if (line.find(text) != std::string::npos) {
      return true;
    }
  }
  return false;
}

// An interactive shell with job control in an 80x25 tmux pane.
class ShellPane {
 public:
  explicit ShellPane(const TempDir& dir, int rows = 25)
      : dir_(dir), tmux_(80, rows, dir.path(), "env PS1='$ ' sh -i") {
    EXPECT_TRUE(tmux_.WaitFor([](const ScreenLines& lines) {
      return !lines.empty() && !lines[0].empty();
    })) << "no shell prompt";
  }

  void Type(const std::string& line) const {
    tmux_.SendText(line);
    tmux_.SendKeys({"Enter"});
  }

  // Starts the converter as a job of the shell with the arguments; its pid.
  // It is started by a short name: the shell's command line stays on one
  // row however long the path to the clone is.
  int StartJob(const std::string& arguments) const {
    const std::string program = dir_ / "zembrax";
    EXPECT_TRUE(access(program.c_str(), X_OK) == 0 ||
                symlink(ZEMBRAX_BINARY, program.c_str()) == 0);
    Type("sh -c " + ShellQuoted("echo $$ > pid; exec ./zembrax " + arguments));
    return WaitForPidFile(dir_, "pid");
  }

  // The pane terminal's modes as `stty -g` gives them.
  std::string Modes() const {
    const std::string tty = tmux_.Tmux({"display-message", "-p", "-t", "0", "#{pane_tty}"});
    return RunProgram("/bin/sh", {"-c", "stty -g < " + tty}, dir_.path()).output;
  }

  ScreenLines WaitForLine(const std::string& text) const {
    EXPECT_TRUE(tmux_.WaitFor([&](const ScreenLines& lines) { return HoldsLine(lines, text); }))
        << "never showed \"" << text << "\":\n"
        << Show(tmux_.last_screen());
    return tmux_.last_screen();
  }

  // True once the shell's job list says the job stopped to use the terminal.
  bool StoppedForTheTerminal() const {
    for (int attempt = 0; attempt < 10; ++attempt) {
      Type("jobs");
      if (tmux_.WaitFor([](const ScreenLines& lines) { return HoldsLine(lines, "tty output"); },
                        std::chrono::seconds(1))) {
        return true;
      }
    }
    return false;
  }

  const TmuxSession& tmux() const { return tmux_; }

 private:
  const TempDir& dir_;
  TmuxSession tmux_;
};

// The terminal's state as the shell has it; what a stop must give back.
struct HandedBack {
  std::string modes;
  bool autowrap;
  bool cursor_visible;
  int scroll_upper, scroll_lower;
};

HandedBack StateOf(const ShellPane& pane) {
  const PaneState state = pane.tmux().State();
  return {pane.Modes(), state.autowrap, state.cursor_visible, state.scroll_upper,
          state.scroll_lower};
}

void ExpectHandedBack(const HandedBack& before, const ShellPane& pane) {
  const HandedBack now = StateOf(pane);
  EXPECT_EQ(before.modes, now.modes) << "stty -g";
  EXPECT_EQ(before.autowrap, now.autowrap);
  EXPECT_EQ(before.cursor_visible, now.cursor_visible);
  EXPECT_EQ(before.scroll_upper, now.scroll_upper);
  EXPECT_EQ(before.scroll_lower, now.scroll_lower);
}

// Drawn anew after `fg`: the rows from the last banner on are exactly these
// (blank rows after them aside), and right above it stands what the shell
// wrote meanwhile, with no blank row between.
bool DrawnRightBelowTheShell(const ScreenLines& screen, const std::vector<std::string>& rows) {
  const auto banner = std::find(screen.rbegin(), screen.rend(), BannerRows()[0]);
  if (banner == screen.rend() || std::next(banner) == screen.rend() || std::next(banner)->empty()) {
    return false;
  }
  std::vector<std::string> shown(banner.base() - 1, screen.end());
  while (!shown.empty() && shown.back().empty()) {
    shown.pop_back();
  }
  return shown == rows;
}

struct StopCase {
  const char* situation;
  bool background_first;  // `bg` before `fg`: the run must wait, the terminal untouched
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.situation; }

class StopAtThePrompt : public ::testing::TestWithParam<StopCase> {};

TEST_P(StopAtThePrompt, GivesTheTerminalBackAndThePromptWorksAfterFg) {
  TempDir dir;
  dir.Write("PROG.COM", ExampleProgram());
  const ShellPane pane(dir);
  const HandedBack before = StateOf(pane);
  const int pid = pane.StartJob("");
  ASSERT_NE(0, pid);
  pane.WaitForLine(".COM file:");
  pane.tmux().SendText("pr");
  pane.WaitForLine(".COM file:pr");

  kill(pid, SIGTSTP);
  pane.WaitForLine("Stopped");
  EXPECT_TRUE(WaitForProcessState(pid, 'T'));
  ExpectHandedBack(before, pane);

  if (GetParam().background_first) {
    pane.Type("bg");
    // Continued in the background, it stops again before it touches the terminal.
    EXPECT_TRUE(pane.StoppedForTheTerminal());
    ExpectHandedBack(before, pane);
  }
  pane.Type("fg");
  EXPECT_TRUE(pane.tmux().WaitFor([&](const ScreenLines& lines) {
    return DrawnRightBelowTheShell(lines, {BannerRows()[0], BannerRows()[1], "", ".COM file:pr"});
  })) << "not drawn anew:\n"
      << Show(pane.tmux().last_screen());
  const PaneState running = pane.tmux().State();
  EXPECT_FALSE(running.autowrap);
  EXPECT_EQ(12, running.cursor_x);

  pane.tmux().SendText("og");
  pane.tmux().SendKeys({"Enter"});
  pane.WaitForLine(".BAS file[PROG.BAS]:");
  pane.tmux().SendKeys({"Enter"});
  pane.WaitForLine("data transfer correct terminated (32).");
  EXPECT_TRUE(WaitForProcessState(pid, ' '));
  EXPECT_EQ(ExampleDataLines(), dir.Read("PROG.BAS"));
  ExpectHandedBack(before, pane);
}

INSTANTIATE_TEST_SUITE_P(JobControl, StopAtThePrompt,
                         ::testing::Values(StopCase{"stop then fg", false},
                                           StopCase{"stop then bg then fg", true}),
                         [](const auto& case_info) { return TestName(case_info.param.situation); });

// SIGSTOP, which the run cannot see, leaves the terminal as the run had it;
// the user puts it right, the shell writes, and after `fg` the block is
// drawn anew below what the shell wrote.
TEST(StopTheRunCannotSee, DrawsTheBlockAnewBelowWhatTheShellWrote) {
  TempDir dir;
  dir.Write("PROG.COM", ExampleProgram());
  const ShellPane pane(dir);
  const int pid = pane.StartJob("");
  ASSERT_NE(0, pid);
  pane.WaitForLine(".COM file:");
  pane.tmux().SendText("pr");
  pane.WaitForLine(".COM file:pr");

  kill(pid, SIGSTOP);
  ASSERT_TRUE(WaitForProcessState(pid, 'T'));
  pane.WaitForLine("Stopped");
  // The terminal is still raw: Ctrl+J ends the line.
  pane.tmux().SendText("stty sane");
  pane.tmux().SendKeys({"C-j"});
  // Keys typed before the modes are sane are not echoed: the next line only
  // once the shell prompts again after stty.
  pane.WaitForLine("$ $");
  pane.Type("echo meanwhile");
  pane.WaitForLine("meanwhile");
  pane.Type("fg");
  EXPECT_TRUE(pane.tmux().WaitFor([&](const ScreenLines& lines) {
    return DrawnRightBelowTheShell(lines, {BannerRows()[0], BannerRows()[1], "", ".COM file:pr"});
  })) << "not drawn anew:\n"
      << Show(pane.tmux().last_screen());

  pane.tmux().SendText("og");
  pane.tmux().SendKeys({"Enter"});
  pane.WaitForLine(".BAS file[PROG.BAS]:");
  pane.tmux().SendKeys({"Enter"});
  pane.WaitForLine("data transfer correct terminated (32).");
  EXPECT_TRUE(WaitForProcessState(pid, ' '));
  EXPECT_EQ(ExampleDataLines(), dir.Read("PROG.BAS"));
}

struct ConversionStopCase {
  const char* situation;
  int rows;               // of the terminal; on 40 the block ends above its last row
  bool background_first;  // `bg` before `fg`: the run must wait, the terminal untouched
};

void PrintTo(const ConversionStopCase& c, std::ostream* os) { *os << c.situation; }

class StopDuringTheConversion : public ::testing::TestWithParam<ConversionStopCase> {};

// After `fg` the block is drawn anew below the shell's lines at once, while
// the conversion goes on (held in a read where strace can do it), and the
// report comes once, in it.
TEST_P(StopDuringTheConversion, GivesTheTerminalBackAndTheConversionEndsWholeAfterFg) {
  TempDir dir;
  const std::string input = RandomBytes(kLargeInputSize, 9);
  const std::string data = DataLinesOf(input);
  dir.Write("BIG.COM", input);
  // The tmux server, started here, passes its environment on to the run.
  const TracedRunOptions traced;
  const ShellPane pane(dir, GetParam().rows);
  const HandedBack before = StateOf(pane);
  const int pid = pane.StartJob("big out.bas");
  ASSERT_NE(0, pid);
  pane.WaitForLine("translating in file OUT.BAS...");
  EXPECT_FALSE(pane.tmux().State().cursor_visible);
  // Each read held back a while: the conversion crawls until detached (all
  // threads traced: strace lets a partly traced process stop and go on badly).
  std::optional<StraceAttached> held;
  if (WhyNoStrace().empty()) {
    held.emplace(pid, kEachReadHeld);
  }

  kill(pid, SIGTSTP);
  pane.WaitForLine("Stopped");
  // A stopped process that is traced shows as stopped for its tracer.
  ASSERT_TRUE(WaitForProcessState(pid, held ? 't' : 'T'));
  ASSERT_LT(dir.Read("OUT.BAS").size(), data.size())
      << "the conversion had ended before the stop: the input is too small for this machine";
  ExpectHandedBack(before, pane);

  if (GetParam().background_first) {
    pane.Type("bg");
    // Continued in the background, the thread that draws during the
    // conversion stops it again before it touches the terminal.
    EXPECT_TRUE(pane.StoppedForTheTerminal());
    ExpectHandedBack(before, pane);
  }
  pane.Type("fg");
  const std::vector<std::string> working = {BannerRows()[0], BannerRows()[1], "",
                                            "translating in file OUT.BAS..."};
  EXPECT_TRUE(pane.tmux().WaitFor([&](const ScreenLines& lines) {
    return DrawnRightBelowTheShell(lines, working);
  })) << Show(pane.tmux().last_screen());
  EXPECT_LT(dir.Read("OUT.BAS").size(), data.size()) << "drawn only once the conversion ended";
  if (held) {
    held->Detach();
  }
  std::string report = ReportLine(kLargeInputSize);
  report.erase(report.find('\n'));  // the line as a screen row
  std::vector<std::string> finished = working;
  finished.insert(finished.end(), {"", report, "$"});
  EXPECT_TRUE(pane.tmux().WaitFor(
      [&](const ScreenLines& lines) { return DrawnRightBelowTheShell(lines, finished); },
      std::chrono::seconds(60)))
      << Show(pane.tmux().last_screen());
  const ScreenLines whole = pane.tmux().WholePane();
  EXPECT_EQ(1, std::count(whole.begin(), whole.end(), report)) << Show(whole);
  EXPECT_TRUE(WaitForProcessState(pid, ' '));
  EXPECT_TRUE(dir.Read("OUT.BAS") == data) << "the DATA lines differ";
  ExpectHandedBack(before, pane);
}

INSTANTIATE_TEST_SUITE_P(JobControl, StopDuringTheConversion,
                         ::testing::Values(ConversionStopCase{"block on the last row", 25, false},
                                           ConversionStopCase{"block higher up", 40, false},
                                           ConversionStopCase{"bg then fg", 25, true}),
                         [](const auto& case_info) { return TestName(case_info.param.situation); });

struct InterruptCase {
  const char* moment;
  std::string arguments;
  std::string typed;              // before Ctrl+C
  std::vector<std::string> rows;  // of the run after the banner's two, as they stand then
};

void PrintTo(const InterruptCase& c, std::ostream* os) { *os << c.moment; }

class CtrlC : public ::testing::TestWithParam<InterruptCase> {};

// The shell ends the row itself after a job that Ctrl+C ended: its prompt
// comes right below the run's last row, with no blank row between.
TEST_P(CtrlC, TheShellsPromptComesRightBelowTheRunsLastRow) {
  const InterruptCase& c = GetParam();
  TempDir dir;
  dir.Write("BIG.COM", RandomBytes(kLargeInputSize, 4));
  const ShellPane pane(dir);
  const int pid = pane.StartJob(c.arguments);
  ASSERT_NE(0, pid);
  ScreenLines expected = {BannerRows()[0], BannerRows()[1]};
  expected.insert(expected.end(), c.rows.begin(), c.rows.end());
  if (!c.typed.empty()) {
    // Typed once the program has the terminal, its prompt drawn: before
    // that the terminal would echo the keys itself, above the banner.
    const std::string prompt = LastLine(expected);
    pane.WaitForLine(prompt.substr(0, prompt.size() - c.typed.size()));
    pane.tmux().SendText(c.typed);
  }
  pane.WaitForLine(LastLine(expected));
  pane.tmux().SendKeys({"C-c"});
  expected.emplace_back("$");
  // Below the shell's command line, and nothing after.
  EXPECT_TRUE(pane.tmux().WaitFor([&](const ScreenLines& lines) {
    return ScreenLines(lines.begin() + 1,
                       lines.begin() + 1 + std::min(lines.size() - 1, expected.size())) ==
               expected &&
           LastLine(lines) == "$";
  })) << Show(pane.tmux().last_screen());
}

INSTANTIATE_TEST_SUITE_P(
    AtEachMoment, CtrlC,
    ::testing::Values(
        InterruptCase{"first prompt", "", "pr", {"", ".COM file:pr"}},
        InterruptCase{"first prompt, nothing typed", "", "", {"", ".COM file:"}},
        InterruptCase{"conversion", "big out.bas", "", {"", "translating in file OUT.BAS...", ""}}),
    [](const auto& case_info) { return TestName(case_info.param.moment); });

// kill -CONT on a run that was never stopped: the run asks where the
// cursor is and, finding it where it left it, draws nothing.
TEST(StrayContinue, LeavesTheScreenAsItWas) {
  TempDir dir;
  dir.Write("PROG.COM", ExampleProgram());
  TmuxSession tmux(80, 25, dir.path(),
                   "printf 'l1\\nl2\\nl3\\n'; echo $$ > pid; exec " + ShellQuoted(ZEMBRAX_BINARY));
  const int pid = WaitForPidFile(dir, "pid");
  ASSERT_NE(0, pid);
  EXPECT_TRUE(tmux.WaitFor([](const ScreenLines& lines) { return ShowsRow(lines, ".COM file:"); }));
  tmux.SendText("pr");
  EXPECT_TRUE(
      tmux.WaitFor([](const ScreenLines& lines) { return ShowsRow(lines, ".COM file:pr"); }));
  tmux.Tmux({"pipe-pane", "-O", "-t", "0", "cat > " + ShellQuoted(dir / "bytes")});
  const ScreenLines before = tmux.WholePane();
  const PaneState state_before = tmux.State();

  kill(pid, SIGCONT);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while ((!dir.Exists("bytes") || dir.Read("bytes").empty()) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(kPollInterval);
  }
  tmux.SendText("o");
  EXPECT_TRUE(
      tmux.WaitFor([](const ScreenLines& lines) { return ShowsRow(lines, ".COM file:pro"); }));
  const std::string bytes = dir.Read("bytes");
  // The question, then only the typed key's own drawing: after the
  // question the cursor is placed once more, then left where the key moved it.
  EXPECT_EQ("\x1b[6n\x1b[7;13Ho", bytes);

  ScreenLines expected = before;
  *std::find(expected.begin(), expected.end(), ".COM file:pr") = ".COM file:pro";
  EXPECT_EQ(expected, tmux.WholePane());
  const PaneState state = tmux.State();
  EXPECT_EQ(state_before.cursor_x + 1, state.cursor_x);
  EXPECT_EQ(state_before.cursor_y, state.cursor_y);
  tmux.SendKeys({"Escape"});
}

// A job started in the background with its names given and its screen
// redirected needs nothing of the terminal: it converts at once instead of
// being stopped for changing the terminal's modes, and leaves them alone.
TEST(BackgroundJob, WithTheScreenRedirectedConvertsWithoutStopping) {
  TempDir dir;
  dir.Write("PROG.COM", ExampleProgram());
  const std::string program = dir / "zembrax";
  ASSERT_EQ(0, symlink(ZEMBRAX_BINARY, program.c_str()));
  const ShellPane pane(dir);
  const std::string modes = pane.Modes();

  pane.Type("./zembrax prog out.bas > log & wait $!; echo ended with $?");

  // The command line shows "$?", never its value: this is the job's status.
  pane.WaitForLine("ended with 0");
  EXPECT_EQ(ExampleDataLines(), dir.Read("OUT.BAS"));
  EXPECT_EQ(
      BannerRows()[0] + "\n" + BannerRows()[1] + "\n\n" + ProgressLines("OUT.BAS") + ReportLine(32),
      dir.Read("log"));
  EXPECT_EQ(modes, pane.Modes()) << "the terminal's modes were changed";
}

// After a continue the run's modes are set again; a terminal that refuses
// them (every ioctl fails, made so by strace) is not asked again and again:
// the run goes on and converts.
TEST(StrayContinue, ModesRefusedAfterItAreNotRetried) {
  if (const std::string why = WhyNoStrace(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  TempDir dir;
  dir.Write("PROG.COM", ExampleProgram());
  // The tmux server, started here, passes its environment on to the run.
  const TracedRunOptions traced;
  TmuxSession tmux(80, 25, dir.path(),
                   "sh -c " + ShellQuoted("echo $$ > pid; exec " + ShellQuoted(ZEMBRAX_BINARY)));
  const int pid = WaitForPidFile(dir, "pid");
  ASSERT_NE(0, pid);
  EXPECT_TRUE(tmux.WaitFor([](const ScreenLines& lines) { return ShowsRow(lines, ".COM file:"); }));
  const StraceAttached refused(pid, {"-f", "-e", "trace=ioctl", "-e", "inject=ioctl:error=EIO"});
  ASSERT_TRUE(refused.attached());

  kill(pid, SIGCONT);
  tmux.SendText("prog");
  EXPECT_TRUE(
      tmux.WaitFor([](const ScreenLines& lines) { return ShowsRow(lines, ".COM file:prog"); }));
  tmux.SendKeys({"Enter"});
  EXPECT_TRUE(tmux.WaitFor(
      [](const ScreenLines& lines) { return ShowsRow(lines, ".BAS file[PROG.BAS]:"); }));
  tmux.SendKeys({"Enter"});
  EXPECT_EQ(0, tmux.WaitForExit(std::chrono::seconds(20)));
  EXPECT_EQ(ExampleDataLines(), dir.Read("PROG.BAS"));
}

}  // namespace
}  // namespace zembrax::testing
