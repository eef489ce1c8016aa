// The run inside GNU screen, inside tmux: tmux's pane shows what screen
// sends to its own terminal, so a question screen passed on as text would be
// seen there.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/example_program.h"
#include "support/run_screens.h"
#include "support/temp_dir.h"
#include "support/tmux.h"

namespace zembrax::testing {
namespace {

bool ScreenInstalled() { return system("command -v screen > /dev/null 2>&1") == 0; }

TEST(GnuScreen, ShowsNoQueryOnTheShellsPartialLine) {
  if (!ScreenInstalled()) {
    GTEST_SKIP() << "GNU screen is not installed";
  }
  TempDir dir;
  dir.Write("PROG.COM", ExampleProgram());
  dir.Write("screenrc", "");
  // screen keeps its sockets in a folder only its user may enter.
  ASSERT_EQ(0, mkdir((dir / "sockets").c_str(), 0700));
  // screen outlives the tmux server: it ends when the folder goes.
  dir.Write("keep", "");
  const std::string inside = "printf abc; " + ShellQuoted(ZEMBRAX_BINARY) +
                             " prog; echo \"status $?\"; while [ -e keep ]; do sleep 0.1; done";
  const TmuxSession tmux(80, 25, dir.path(),
                         "SCREENDIR=" + ShellQuoted(dir / "sockets") + " screen -q -c " +
                             ShellQuoted(dir / "screenrc") + " sh -c " + ShellQuoted(inside));
  std::vector<std::string> expected = {"abc",
                                       BannerRows()[0],
                                       BannerRows()[1],
                                       "",
                                       "translating in file PROG.BAS...",
                                       "",
                                       "data transfer correct terminated (32).",
                                       "status 0"};
  expected.resize(25);
  EXPECT_TRUE(tmux.WaitFor([&](const ScreenLines& lines) { return lines == expected; }))
      << Show(tmux.last_screen());
  EXPECT_EQ(ExampleDataLines(), dir.Read("PROG.BAS"));
}

}  // namespace
}  // namespace zembrax::testing
