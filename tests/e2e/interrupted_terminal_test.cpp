// A conversion on a real terminal (tmux) interrupted by a signal: the output
// file is put back as it was, the terminal is given back as it was found,
// and the run dies of the signal.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <string>

#include "support/child.h"
#include "support/run_screens.h"
#include "support/temp_dir.h"
#include "support/tmux.h"

namespace zembrax {
namespace {

using testing::ShellQuoted;
using testing::Show;
using testing::TempDir;
using testing::TmuxSession;

std::size_t SizeOf(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 ? static_cast<std::size_t>(status.st_size) : 0;
}

TEST(InterruptedOnTerminal, OutputAndTerminalAreAsBefore) {
  // Large enough that the conversion is still under way when the signal comes.
  const std::string input = testing::RandomBytes(std::size_t{5} << 20, 15);
  const std::string existing =
      "10 END\r\n\x1A"
      "after the mark";
  // Beside the usual two, one that dumps core and one of the real-time signals.
  for (const int signal_number : {SIGINT, SIGTERM, SIGUSR1, SIGXCPU, SIGRTMIN + 2}) {
    SCOPED_TRACE(strsignal(signal_number));
    TempDir dir;
    dir.Write("BIG.COM", input);
    dir.Write("OUT.BAS", existing);
    // The inner shell leaves its number and becomes the program.
    TmuxSession tmux(80, 25, dir.path(),
                     "sh -c " + ShellQuoted("echo $$ > PID.TXT; exec " +
                                            ShellQuoted(ZEMBRAX_BINARY) + " big out.bas"));
    const pid_t pid = testing::WaitForPidFile(dir, "PID.TXT");
    ASSERT_NE(0, pid) << "the run left no pid\n" << Show(tmux.Screen());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (SizeOf(dir / "OUT.BAS") <= existing.size()) {
      ASSERT_FALSE(tmux.WaitForExit(std::chrono::milliseconds(0)).has_value())
          << "the run ended before its output grew\n"
          << Show(tmux.Screen());
      ASSERT_TRUE(std::chrono::steady_clock::now() < deadline) << "the output did not grow\n"
                                                               << Show(tmux.Screen());
      poll(nullptr, 0, 1);
    }
    ASSERT_EQ(kill(pid, signal_number), 0);

    ASSERT_EQ(tmux.WaitForExit(), 128 + signal_number);
    const std::string left = dir.Read("OUT.BAS");
    EXPECT_TRUE(left == existing) << left.size() << " bytes left";
    const testing::PaneState state = tmux.State();
    EXPECT_TRUE(state.autowrap);
    EXPECT_TRUE(state.cursor_visible);
    EXPECT_EQ(state.scroll_upper, 0);
    EXPECT_EQ(state.scroll_lower, 24);
    const testing::ScreenLines screen = tmux.Screen();
    ASSERT_GE(screen.size(), 4U) << Show(screen);
    EXPECT_EQ(screen[3], "translating in file OUT.BAS...") << Show(screen);
  }
}

}  // namespace
}  // namespace zembrax
