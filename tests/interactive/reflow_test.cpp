// Terminals that reflow their rows on a resize: the run's rows, and the
// shell's above them, survive every size the window takes.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/child.h"
#include "support/example_program.h"
#include "support/kitty_window.h"
#include "support/pty_program.h"
#include "support/run_screens.h"
#include "support/temp_dir.h"
#include "support/tmux.h"
#include "support/vte_window.h"

namespace zembrax::testing {
namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(20);
// Long enough to convert that the run is still at it when stopped.
constexpr std::size_t kInputSize = 8'000'000;

bool HasSize(const TempDir& dir, const std::string& name) {
  struct stat status {};
  return stat((dir / name).c_str(), &status) == 0 && status.st_size > 0;
}

bool PollFor(const std::function<bool()>& ready) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!ready()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      return false;
    }
    std::this_thread::sleep_for(kPollInterval);
  }
  return true;
}

// The shell's two lines, then the run's rows after a conversion of name
// (typed as typed) of length bytes.
ScreenLines ShellAndRun(const std::string& typed, const std::string& name, std::size_t length) {
  ScreenLines expected = {"shell1", "shell2"};
  for (const auto& row : BannerRows()) {
    expected.push_back(row);
  }
  for (const std::string& row :
       {std::string(), ".COM file:" + typed,
        ".BAS file[" + name + "]:", "translating in file " + name + "...", std::string(),
        "data transfer correct terminated (" + std::to_string(length) + ")."}) {
    expected.push_back(row);
  }
  return expected;
}

// kitty drops the empty rows between the last row with text and the cursor
// when it reflows, so its cursor stands higher after a resize than the run
// left it. The run is stopped during a conversion, with its cursor hidden
// two rows below "translating ...", the window is resized in width and in
// height meanwhile, and the run continued: it draws again where the terminal
// has its rows, and no row is lost, neither the shell's nor the run's.
TEST(Reflow, KittyKeepsEveryRowThroughResizesDuringAConversion) {
  if (const std::string missing = KittyWindow::Missing(); !missing.empty()) {
    GTEST_SKIP() << missing;
  }
  TempDir dir;
  dir.Write("BIG.COM", RandomBytes(kInputSize, 32));
  const KittyWindow kitty(80, 25, dir.path(),
                          "echo shell1; echo shell2; sh -c 'echo $$ > pid; exec " +
                              ShellQuoted(ZEMBRAX_BINARY) +
                              "'; echo $? > status; exec sleep 100000");
  ASSERT_TRUE(kitty.started());
  ASSERT_TRUE(
      kitty.WaitFor([](const ScreenLines& lines) { return ShowsRow(lines, ".COM file:"); }));
  kitty.SendText("big\r");
  ASSERT_TRUE(kitty.WaitFor(
      [](const ScreenLines& lines) { return ShowsRow(lines, ".BAS file[BIG.BAS]:"); }));
  kitty.SendText("\r");
  const pid_t pid = WaitForPidFile(dir, "pid");
  ASSERT_NE(0, pid);
  ASSERT_TRUE(PollFor([&] { return HasSize(dir, "BIG.BAS"); })) << "the conversion never began";
  kill(pid, SIGSTOP);
  ASSERT_TRUE(WaitForProcessState(pid, 'T'));
  ASSERT_FALSE(dir.Exists("status")) << "the conversion ended before it could be stopped";

  for (const auto& [columns, rows] :
       std::vector<std::pair<int, int>>{{100, 25}, {80, 25}, {70, 25}, {80, 4}, {80, 25}}) {
    EXPECT_TRUE(kitty.Resize(columns, rows)) << columns << "x" << rows;
  }
  kill(pid, SIGCONT);
  ASSERT_TRUE(PollFor([&] { return dir.Exists("status"); })) << "the run did not end";
  EXPECT_EQ("0\n", dir.Read("status"));
  const ScreenLines expected = ShellAndRun("big", "BIG.BAS", kInputSize);
  ScreenLines shown;
  EXPECT_TRUE(kitty.WaitFor([&](const ScreenLines& lines) {
    shown = lines;
    return lines == expected;
  })) << "kitty shows:\n"
      << Show(shown) << "expected:\n"
      << Show(expected);
}

// VTE reflows a row longer than the window into two when it narrows: a
// key's echo written for the rows as they were, and read by the terminal
// only after it narrowed (80x24 to 70x25), must still land on the field's
// row, and the rows drawn again once it is 80 wide again keep the shell's.
TEST(Reflow, VteKeepsEveryRowWhenAKeysEchoMeetsAResize) {
  if (const std::string missing = VteWindow::Missing(); !missing.empty()) {
    GTEST_SKIP() << missing;
  }
  TempDir dir;
  dir.Write("HELLO.COM", ExampleProgram());
  const VteWindow vte(80, 24,
                      "cd " + ShellQuoted(dir.path()) + "; echo shell1; echo shell2; " +
                          ShellQuoted(ZEMBRAX_BINARY) + "; echo $? > status; exec sleep 100000");
  ASSERT_TRUE(vte.started());
  ASSERT_TRUE(vte.WaitFor([](const ScreenLines& lines) { return ShowsRow(lines, ".COM file:"); }));
  vte.SendTextAndResize("h", 70, 25);
  vte.Resize(80, 25);
  ASSERT_TRUE(vte.WaitFor([](const ScreenLines& lines) { return ShowsRow(lines, ".COM file:h"); }));
  vte.SendTextAndResize("e", 70, 25);
  vte.Resize(80, 24);
  vte.SendText("llo\\r");
  ASSERT_TRUE(vte.WaitFor(
      [](const ScreenLines& lines) { return ShowsRow(lines, ".BAS file[HELLO.BAS]:"); }));
  vte.SendText("\\r");
  ASSERT_TRUE(PollFor([&] { return dir.Exists("status"); })) << "the run did not end";
  EXPECT_EQ("0\n", dir.Read("status"));
  const ScreenLines expected = ShellAndRun("hello", "HELLO.BAS", 32);
  ScreenLines shown;
  EXPECT_TRUE(vte.WaitFor([&](const ScreenLines& lines) {
    shown = lines;
    return lines == expected;
  })) << "VTE shows:\n"
      << Show(shown) << "expected:\n"
      << Show(expected);
}

// A terminal too busy to answer in time after a resize (as a loaded VTE
// was seen to be) has not moved the rows: the run draws them again where
// they were, not as if the cursor stood on the terminal's last row.
TEST(Reflow, AResizeTheTerminalDoesNotAnswerInTimeKeepsTheRowsInPlace) {
  TempDir dir;
  dir.Write("HELLO.COM", ExampleProgram());
  struct winsize size {};
  size.ws_row = 25;
  size.ws_col = 80;
  int master = -1;
  int slave = -1;
  ASSERT_EQ(0, openpty(&master, &slave, nullptr, nullptr, &size));
  const pid_t child =
      StartOnTerminal({.program = ZEMBRAX_BINARY, .working_directory = dir.path(), .term = "xterm"},
                      master, slave, slave);
  close(slave);
  ASSERT_GT(child, 0);
  std::string output;
  std::size_t answered = 0;
  // Reads what comes; answers the start's questions as a VT100 whose cursor
  // is at the top and whose last row is as far down as the cursor goes.
  const auto read_until = [&](const std::function<bool()>& done, bool answer) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      struct pollfd ready {
        master, POLLIN, 0
      };
      if (poll(&ready, 1, 20) > 0) {
        char bytes[4096];
        const ssize_t count = read(master, bytes, sizeof bytes);
        if (count <= 0) {
          return;
        }
        output.append(bytes, static_cast<std::size_t>(count));
      }
      for (std::size_t at = output.find("\x1b[6n", answered); answer && at != std::string::npos;
           at = output.find("\x1b[6n", answered)) {
        const bool moved_down = at >= 6 && output.compare(at - 6, 6, "\x1b[999B") == 0;
        const std::string reply = moved_down ? "\x1b[25;1R" : "\x1b[?1;2c\x1b[1;1R";
        EXPECT_EQ(static_cast<ssize_t>(reply.size()), write(master, reply.data(), reply.size()));
        answered = at + 4;
      }
    }
  };
  read_until([&] { return output.find(".COM file:") != std::string::npos; }, true);
  ASSERT_NE(std::string::npos, output.find("\x1b[4;1H.COM file:")) << "the prompt on row 4";
  const std::size_t before_resize = output.size();
  size.ws_col = 100;
  ASSERT_EQ(0, ioctl(master, TIOCSWINSZ, &size));
  // The question after the resize goes unanswered; the run draws again
  // once its wait is over.
  read_until([&] { return output.find(".COM file:", before_resize) != std::string::npos; }, false);
  const std::string redraw = output.substr(before_resize);
  EXPECT_NE(std::string::npos, redraw.find("\x1b[6n")) << "asked where the cursor is";
  EXPECT_NE(std::string::npos, redraw.find("\x1b[4;1H.COM file:"))
      << "the prompt drawn again on its row: " << redraw;
  kill(child, SIGTERM);
  WaitForChild(child);
  close(master);
}

}  // namespace
}  // namespace zembrax::testing
