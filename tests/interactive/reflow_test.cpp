// Terminals that reflow their rows on a resize: the run's rows, and the
// shell's above them, survive every size the window takes.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/child.h"
#include "support/kitty_window.h"
#include "support/run_screens.h"
#include "support/temp_dir.h"
#include "support/tmux.h"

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

  ScreenLines expected = {"shell1", "shell2"};
  for (const auto& row : BannerRows()) {
    expected.push_back(row);
  }
  for (const char* row :
       {"", ".COM file:big", ".BAS file[BIG.BAS]:", "translating in file BIG.BAS...", "",
        "data transfer correct terminated (8000000)."}) {
    expected.emplace_back(row);
  }
  ScreenLines shown;
  EXPECT_TRUE(kitty.WaitFor([&](const ScreenLines& lines) {
    shown = lines;
    return lines == expected;
  })) << "kitty shows:\n"
      << Show(shown) << "expected:\n"
      << Show(expected);
}

}  // namespace
}  // namespace zembrax::testing
