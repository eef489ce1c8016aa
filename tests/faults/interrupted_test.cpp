// A run ended by a signal in the middle of its conversion: the output file
// is put back byte for byte as it was when the conversion began, or, where
// another program wrote to it meanwhile, holds just that program's bytes;
// and the process dies of that signal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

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
  // Every signal that ends a process by default, core-dumping ones (SIGQUIT,
  // SIGXCPU, SIGSYS) and real-time ones among them.
  const std::vector<int> signals = {SIGINT,  SIGTERM, SIGHUP,   SIGQUIT,      SIGALRM,
                                    SIGUSR1, SIGUSR2, SIGPROF,  SIGVTALRM,    SIGXCPU,
                                    SIGPWR,  SIGSYS,  SIGRTMIN, SIGRTMIN + 5, SIGRTMAX};
  for (const int signal_number : signals) {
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

// A run started with SIGINT ignored (as a shell starts a background job),
// or any other ending signal ignored, must go on through it, its lines whole.
TEST(Interrupted, IgnoredSignalLeavesTheConversionGoingOn) {
  const std::string input = RandomBytes(1 << 20, 16);
  const std::string data = DataLinesOf(input);
  for (const int signal_number : {SIGINT, SIGUSR1, SIGRTMIN + 1}) {
    SCOPED_TRACE(strsignal(signal_number));
    testing::TempDir dir;
    dir.Write("BIG.COM", input);

    const auto previous = signal(signal_number, SIG_IGN);  // inherited across exec
    ZembraxInBackground run({"big", "out.bas"}, dir.path());
    signal(signal_number, previous);
    const auto stopped_at = StopOnceGrown(run, dir / "OUT.BAS", 0);
    ASSERT_TRUE(stopped_at.has_value());
    ASSERT_LT(*stopped_at, data.size()) << "the run ended before it was stopped";
    kill(run.pid(), signal_number);
    kill(run.pid(), SIGCONT);
    const auto result = run.Finish();

    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.output, Converting("OUT.BAS") + testing::ReportLine(input.size()));
    EXPECT_TRUE(dir.Read("OUT.BAS") == data);
  }
}

// What another program does to the output while the run is stopped, besides
// appending.
void Replace(const std::string& path, const std::string& bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  close(fd);
}

// Another program writes to the output during the conversion, without the
// lock, in a window made by stopping the run; the signal comes after that,
// or after the run wrote more. The undo takes only the run's bytes back.
TEST(Interrupted, WhatAnotherProgramWroteMeanwhileStays) {
  const std::string input = RandomBytes(1 << 20, 17);
  const std::string data = DataLinesOf(input);
  const std::string old = "10 REM OLD\r\n";
  const std::string marked =
      "10 END\r\n\x1A"
      "after the mark";
  const std::string other = "99 REM OTHER\r\n";
  const std::string rewritten = "5 REM NEW\r\n";
  struct Row {
    const char* what;
    std::string existing;
    std::function<void(const std::string&)> act;
    bool run_goes_on;  // the run writes more before the signal
    std::string expected;
  };
  const Row rows[] = {
      {"another program appends", old, [&](const std::string& p) { AppendUnlocked(p, other); },
       false, old + other},
      {"another program appends between the run's pieces", old,
       [&](const std::string& p) { AppendUnlocked(p, other); }, true, old + other},
      // The undo must not grow the emptied file back with zeros.
      {"another program empties the file", old, [&](const std::string& p) { Replace(p, ""); },
       false, ""},
      {"another program empties the file, the run goes on into it", old,
       [&](const std::string& p) { Replace(p, ""); }, true, ""},
      // No torn piece of the run's lines is left behind the new line.
      {"another program rewrites the file", old,
       [&](const std::string& p) { Replace(p, rewritten); }, false, rewritten},
      {"another program rewrites the file, the run goes on into it", old,
       [&](const std::string& p) { Replace(p, rewritten); }, true, rewritten},
      {"another program rewrites the file longer than the run's lines", old,
       [&](const std::string& p) { Replace(p, std::string(data.size() + 100, 'N')); }, false,
       std::string(data.size() + 100, 'N')},
      {"after a Ctrl-Z, another program appends", marked,
       [&](const std::string& p) { AppendUnlocked(p, other); }, false, marked + other},
      // Where the old tail went back, the other program's line stands.
      {"after a Ctrl-Z, another program rewrites the file", marked,
       [&](const std::string& p) { Replace(p, rewritten); }, false, rewritten},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    testing::TempDir dir;
    dir.Write("BIG.COM", input);
    dir.Write("OUT.BAS", row.existing);
    const std::string path = dir / "OUT.BAS";

    ZembraxInBackground run({"big", "out.bas"}, dir.path());
    const auto stopped_at = StopOnceGrown(run, path, row.existing.size());
    ASSERT_TRUE(stopped_at.has_value());
    ASSERT_LT(*stopped_at, row.existing.size() + data.size()) << "the run ended first";
    row.act(path);
    if (row.run_goes_on) {
      const std::size_t size = dir.Read("OUT.BAS").size();
      kill(run.pid(), SIGCONT);
      ASSERT_TRUE(StopOnceGrown(run, path, size).has_value()) << "the run ended first";
    }
    kill(run.pid(), SIGTERM);
    kill(run.pid(), SIGCONT);
    const auto result = run.Finish();

    EXPECT_EQ(result.exit_code, 128 + SIGTERM);
    const std::string left = dir.Read("OUT.BAS");
    EXPECT_TRUE(left == row.expected)
        << left.size() << " bytes left, " << row.expected.size()
        << " expected: " << ::testing::PrintToString(left.substr(0, 100));
  }
}

// The read calls the process made so far, from /proc; -1 once it is gone.
long ReadCalls(pid_t pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string field;
  long count = -1;
  while (io >> field >> count) {
    if (field == "syscr:") {
      return count;
    }
  }
  return -1;
}

// A device keeps what it was given, and the signal ends the run at once:
// the undo never waits on a file it cannot cut.
TEST(Interrupted, ConversionIntoADeviceEndsAtOnce) {
  const std::string input = RandomBytes(4 << 20, 18);
  testing::TempDir dir;
  dir.Write("BIG.COM", input);
  ASSERT_EQ(symlink("/dev/null", (dir / "N.BAS").c_str()), 0);
  ZembraxInBackground run({"big", "n.bas"}, dir.path());
  // Far more reads than the start takes: the conversion is under way.
  constexpr long kConverting = 10000;
  long reads = 0;
  while ((reads = ReadCalls(run.pid())) >= 0 && reads < kConverting) {
    poll(nullptr, 0, 1);
  }
  ASSERT_GE(reads, kConverting) << "the run ended before it was converting";
  kill(run.pid(), SIGTERM);
  const auto result = run.Finish();

  EXPECT_EQ(result.exit_code, 128 + SIGTERM);
  EXPECT_EQ(result.output, Converting("N.BAS"));
}

}  // namespace
}  // namespace zembrax::faults
