// The terminal handed back right after the window changed: a burst of
// resizes, then at once SIGINT, SIGTERM or SIGTSTP, at a prompt and during a
// conversion, in bash with job control. Whatever the run had drawn or
// corrected by then, the shell's next line comes right below the run's last
// row: none of the run's rows is written over, no blank row comes between
// (bash ends the row itself after an interrupt and a stop), and the shell's
// lines before the run are kept.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>
#include <algorithm>
#include <optional>
#include <string>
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

// Large enough that the conversion is still going when the signal comes.
constexpr std::size_t kLargeInputSize = std::size_t{10} * 1024 * 1024;
// Every wait for a signal or key held at its end a while, where strace can
// do it: the burst is over and the ending signal comes before the run can
// draw or ask the terminal anew after it. Traced, every system call is
// slow, so a conversion crawls (all threads traced: strace lets a partly
// traced process stop and go on badly).
const std::vector<std::string> kWaitsHeld = {"-f", "-e", "trace=/^p?poll$", "-e",
                                             "inject=/^p?poll$:delay_exit=300000"};

// Ends the run, if it is still there, before strace lets it go: a failed
// check leaves no stopped process behind.
class KilledAtScopeEnd {
 public:
  explicit KilledAtScopeEnd(pid_t pid) : pid_(pid) {}
  ~KilledAtScopeEnd() {
    if (ProcessState(pid_) != ' ') {
      kill(pid_, SIGKILL);
      WaitForProcessState(pid_, ' ');
    }
  }
  KilledAtScopeEnd(const KilledAtScopeEnd&) = delete;
  KilledAtScopeEnd& operator=(const KilledAtScopeEnd&) = delete;

 private:
  pid_t pid_;
};

struct Size {
  int columns, rows;
};
// Shorter and taller, wider, never narrower than the screen (no row wraps
// anew), a new size every few milliseconds, faster than the run can ask the
// terminal where its cursor now is; at the end taller than at the start, so
// the terminal brings rows back from its scrollback and the run's rows move
// down.
const std::vector<Size> kBurst = {{80, 12}, {80, 30}, {80, 8},   {100, 25}, {80, 10},
                                  {90, 20}, {80, 15}, {120, 30}, {80, 20},  {80, 40}};

enum class Moment { kPrompt, kConversion };

struct HandBackCase {
  const char* name;
  Moment moment;
  int signal_number;
  std::string shell_line;  // what the shell's next row starts with
};

void PrintTo(const HandBackCase& c, std::ostream* os) { *os << c.name; }

class SignalAfterResizes : public ::testing::TestWithParam<HandBackCase> {};

TEST_P(SignalAfterResizes, TheShellsNextLineComesRightBelowTheRunsLastRow) {
  const HandBackCase& c = GetParam();
  TempDir dir;
  dir.Write("PROG.COM", ExampleProgram());
  if (c.moment == Moment::kConversion) {
    dir.Write("BIG.COM", RandomBytes(kLargeInputSize, 31));
  }
  ASSERT_EQ(0, symlink(ZEMBRAX_BINARY, (dir / "zembrax").c_str()));
  // The tmux server, started here, passes its environment on to the run.
  const TracedRunOptions traced;
  const TmuxSession tmux(80, 25, dir.path(), "env PS1='$ ' bash --norc --noprofile -i");
  const auto type = [&](const std::string& line) {
    tmux.SendText(line);
    tmux.SendKeys({"Enter"});
  };
  ASSERT_TRUE(tmux.WaitFor([](const ScreenLines& lines) { return LastLine(lines) == "$"; }))
      << Show(tmux.last_screen());
  // More lines than the window holds: the run starts on its last row.
  type("seq 1 40");
  ASSERT_TRUE(tmux.WaitFor([](const ScreenLines& lines) { return ShowsRow(lines, "40"); }));
  // Started by a short name: the shell's lines hold the command, and a long
  // path to the clone would wrap them.
  const std::string command = std::string("sh -c 'echo $$ > pid; exec ./zembrax") +
                              (c.moment == Moment::kConversion ? " big out.bas" : "") + "'";
  type(command);
  const pid_t pid = WaitForPidFile(dir, "pid");
  ASSERT_NE(0, pid);

  ScreenLines run_rows = {BannerRows()[0], BannerRows()[1], ""};
  run_rows.emplace_back(c.moment == Moment::kConversion ? "translating in file OUT.BAS..."
                                                        : ".COM file:pr");
  if (c.moment == Moment::kPrompt) {
    ASSERT_TRUE(tmux.WaitFor([](const ScreenLines& lines) {
      return ShowsRow(lines, ".COM file:");
    })) << Show(tmux.last_screen());
    tmux.SendText("pr");
  }
  ASSERT_TRUE(tmux.WaitFor([&](const ScreenLines& lines) {
    return ShowsRow(lines, run_rows.back());
  })) << Show(tmux.last_screen());
  ScreenLines expected = {"$ seq 1 40"};
  for (int line = 1; line <= 40; ++line) {
    expected.push_back(std::to_string(line));
  }
  expected.push_back("$ " + command);
  expected.insert(expected.end(), run_rows.begin(), run_rows.end());
  ASSERT_TRUE(tmux.WaitFor([&](const ScreenLines&) { return tmux.WholePane() == expected; }))
      << Show(tmux.WholePane());
  std::optional<StraceAttached> held;
  if (WhyNoStrace().empty()) {
    held.emplace(pid, kWaitsHeld);
  }
  const KilledAtScopeEnd killed(pid);

  for (const Size& size : kBurst) {
    tmux.Tmux({"resize-window", "-t", "0", "-x", std::to_string(size.columns), "-y",
               std::to_string(size.rows)});
  }
  kill(pid, c.signal_number);
  const bool stop = c.signal_number == SIGTSTP;

  // Traced, a stopped run shows as stopped for its tracer, as one held in a call does.
  EXPECT_TRUE(stop ? WaitForProcessState(pid, held ? 't' : 'T') : WaitForProcessState(pid, ' '));
  // During a conversion the run's rows end in the blank line after the
  // progress line.
  if (c.moment == Moment::kConversion) {
    expected.emplace_back("");
  }
  ScreenLines whole;
  EXPECT_TRUE(tmux.WaitFor([&](const ScreenLines& lines) {
    whole = tmux.WholePane();
    return LastLine(lines) == "$" && whole.size() > expected.size();
  })) << Show(tmux.WholePane());
  ASSERT_GT(whole.size(), expected.size()) << Show(whole);
  EXPECT_EQ(expected, ScreenLines(whole.begin(), whole.begin() + std::ssize(expected)))
      << "the shell's lines and the run's rows\n"
      << Show(whole);
  EXPECT_TRUE(whole[expected.size()].starts_with(c.shell_line))
      << "the shell's next line right below the run's last row\n"
      << Show(whole);
  EXPECT_EQ(1, std::count(whole.begin(), whole.end(), run_rows.back())) << Show(whole);
}

INSTANTIATE_TEST_SUITE_P(
    HandBack, SignalAfterResizes,
    ::testing::Values(
        HandBackCase{"SIGINT at a prompt", Moment::kPrompt, SIGINT, "$"},
        HandBackCase{"SIGTERM at a prompt", Moment::kPrompt, SIGTERM, "Terminated"},
        HandBackCase{"SIGTSTP at a prompt", Moment::kPrompt, SIGTSTP, "[1]+"},
        HandBackCase{"SIGINT during a conversion", Moment::kConversion, SIGINT, "$"},
        HandBackCase{"SIGTERM during a conversion", Moment::kConversion, SIGTERM, "Terminated"},
        HandBackCase{"SIGTSTP during a conversion", Moment::kConversion, SIGTSTP, "[1]+"}),
    [](const auto& case_info) { return TestName(case_info.param.name); });

}  // namespace
}  // namespace zembrax::testing
