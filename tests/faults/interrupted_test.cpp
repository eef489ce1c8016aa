// A run ended by a signal in the middle of its conversion: the output file
// is put back byte for byte as it was when the conversion began, and the
// process dies of that signal.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstring>

#include <string>

#include "faults/fault_run.h"
#include "support/temp_dir.h"

namespace zembrax::faults {
namespace {

TEST(Interrupted, ConversionLeavesTheOutputAsItWas) {
  const std::string input = RandomBytes(1 << 20, 12);
  const std::string data = DataLinesOf(input);
  struct Existing {
    const char* what;
    std::string bytes;
  };
  const Existing existing_files[] = {
      {"a program without an end mark", "10 PRINT \"HI\"\r\n20 END\r\n"},
      // The new lines start at the Ctrl-Z and overwrite it and what follows.
      {"a program with a Ctrl-Z and bytes after it",
       "10 END\r\n\x1A"
       "after the mark"},
      {"an empty file", ""},
  };
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    for (const auto& existing : existing_files) {
      SCOPED_TRACE(std::string(strsignal(signal_number)) + ", " + existing.what);
      testing::TempDir dir;
      dir.Write("BIG.COM", input);
      dir.Write("OUT.BAS", existing.bytes);

      ZembraxInBackground run({"big", "out.bas"}, dir.path());
      // Stopped once new lines are in the file, so the signal surely comes mid-conversion.
      const auto stopped_at = StopOnceGrown(run, dir / "OUT.BAS", existing.bytes.size());
      ASSERT_TRUE(stopped_at.has_value());
      ASSERT_LT(*stopped_at, data.size()) << "the run ended before it was stopped";
      kill(run.pid(), signal_number);
      kill(run.pid(), SIGCONT);
      const auto result = run.Finish();

      EXPECT_EQ(result.exit_code, 128 + signal_number);
      EXPECT_EQ(result.output, Converting("OUT.BAS"));
      const std::string left = dir.Read("OUT.BAS");
      EXPECT_TRUE(left == existing.bytes) << left.size() << " bytes left";
      EXPECT_TRUE(dir.Read("BIG.COM") == input);
      EXPECT_EQ(dir.Listing(), "BIG.COM OUT.BAS");
    }
  }
}

// A run started with SIGINT ignored (as a shell starts a background job)
// must go on through it, its lines whole.
TEST(Interrupted, IgnoredSignalLeavesTheConversionGoingOn) {
  const std::string input = RandomBytes(1 << 20, 16);
  const std::string data = DataLinesOf(input);
  testing::TempDir dir;
  dir.Write("BIG.COM", input);

  const auto previous = signal(SIGINT, SIG_IGN);  // inherited across exec
  ZembraxInBackground run({"big", "out.bas"}, dir.path());
  signal(SIGINT, previous);
  const auto stopped_at = StopOnceGrown(run, dir / "OUT.BAS", 0);
  ASSERT_TRUE(stopped_at.has_value());
  ASSERT_LT(*stopped_at, data.size()) << "the run ended before it was stopped";
  kill(run.pid(), SIGINT);
  kill(run.pid(), SIGCONT);
  const auto result = run.Finish();

  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.output, Converting("OUT.BAS") + testing::ReportLine(input.size()));
  EXPECT_TRUE(dir.Read("OUT.BAS") == data);
}

}  // namespace
}  // namespace zembrax::faults
