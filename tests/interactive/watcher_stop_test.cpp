// The end of the signal watcher's thread when the system refuses to join it
// (as seen under emulation): the run still ends as it would, with its
// report and exit status 0, never aborting.
#include <gtest/gtest.h>

#include <string>

#include "support/example_program.h"
#include "support/run_screens.h"
#include "support/temp_dir.h"
#include "support/tmux.h"

namespace zembrax::testing {
namespace {

TEST(WatcherStop, AJoinThatFailsStillEndsTheRunWithItsReport) {
  TempDir dir;
  dir.Write("HELLO.COM", ExampleProgram());
  // On a terminal, so the watcher's thread runs; a sanitizer build is told
  // that the preloaded library before its runtime is meant.
  const TmuxSession tmux(
      80, 25, dir.path(),
      "env LD_PRELOAD=" + ShellQuoted(ZEMBRAX_FAILING_JOIN) +
          " ZEMBRAX_JOIN_MARK=joined ASAN_OPTIONS=verify_asan_link_order=0:${ASAN_OPTIONS:-} " +
          ShellQuoted(ZEMBRAX_BINARY) + " hello");
  EXPECT_EQ(0, tmux.WaitForExit());
  EXPECT_TRUE(dir.Exists("joined")) << "the join was never refused";
  std::string report = ReportLine(ExampleProgram().size());
  report.erase(report.find_first_of("\r\n"));
  EXPECT_TRUE(ShowsRow(tmux.Screen(), report)) << Show(tmux.Screen());
  EXPECT_EQ(ExampleDataLines(), dir.Read("HELLO.BAS"));
}

}  // namespace
}  // namespace zembrax::testing
