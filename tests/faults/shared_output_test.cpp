// Other programs at the output meanwhile: runs started together into one
// file follow one another, a lock held too long fails the run, a lock the
// caller took for the run is the run's own, runs into a device share it,
// and what another writer appends or cuts during a conversion is respected.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "faults/fault_run.h"
#include "support/cpu_time.h"
#include "support/temp_dir.h"

namespace zembrax::faults {
namespace {

using testing::ReportLine;

void Stop(const testing::BackgroundProgram& program) {
  kill(program.pid(), SIGSTOP);
  int status = 0;
  waitpid(program.pid(), &status, WUNTRACED);
}

bool HaveFlockCommand() {
  return testing::RunProgram("/bin/sh", {"-c", "command -v flock"}, "/").exit_code == 0;
}

TEST(SharedOutput, RunsStartedTogetherEachLeaveTheirLinesWhole) {
  constexpr int kRuns = 8;
  constexpr std::size_t kLength = 61440;
  testing::TempDir dir;
  std::vector<std::string> blocks;
  blocks.reserve(kRuns);
  for (int i = 0; i < kRuns; ++i) {
    const std::string input = RandomBytes(kLength, 100 + static_cast<unsigned>(i));
    dir.Write(std::string(1, static_cast<char>('A' + i)) + ".COM", input);
    blocks.push_back(DataLinesOf(input));
  }

  std::vector<std::unique_ptr<ZembraxInBackground>> runs;
  runs.reserve(kRuns);
  for (int i = 0; i < kRuns; ++i) {
    runs.push_back(std::make_unique<ZembraxInBackground>(
        std::vector<std::string>{std::string(1, static_cast<char>('a' + i)), "out.bas"},
        dir.path()));
  }
  for (auto& run : runs) {
    const auto result = run->Finish();
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.output, Converting("OUT.BAS") + ReportLine(kLength));
  }

  // Every block once, each in one piece, in whatever order the runs took.
  const std::string lines = dir.Read("OUT.BAS");
  const std::size_t block_size = blocks[0].size();
  ASSERT_EQ(lines.size(), kRuns * block_size);
  std::vector<bool> seen(kRuns, false);
  for (int at = 0; at < kRuns; ++at) {
    const std::string piece = lines.substr(at * block_size, block_size);
    const auto found = std::find(blocks.begin(), blocks.end(), piece);
    ASSERT_NE(found, blocks.end()) << "block " << at << " is no run's lines";
    const auto index = static_cast<std::size_t>(found - blocks.begin());
    EXPECT_FALSE(seen[index]) << "block " << at << " repeats a run's lines";
    seen[index] = true;
  }
}

// OUT.BAS locked by another process for as long as the test runs; a run into
// it waits the bound's few seconds out before it gives up.
class HeldOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.Write("IN.COM", RandomBytes(100, 9));
    dir_.Write("OUT.BAS", kExisting);
    holder_ = open((dir_ / "OUT.BAS").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder_, 0);
    ASSERT_EQ(flock(holder_, LOCK_EX), 0);
  }
  void TearDown() override {
    if (holder_ >= 0) {
      close(holder_);
    }
  }

  // The pre-check failed and the file is as the holder left it.
  void ExpectRefused(const testing::ProgramResult& run) const {
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.output, BannerLines() + "incorrect .BAS file !\n");
    EXPECT_EQ(dir_.Read("OUT.BAS"), kExisting);
    EXPECT_EQ(dir_.Listing(), "IN.COM OUT.BAS");
  }

  const std::string kExisting = "10 REM HELD\r\n";
  testing::TempDir dir_;
  int holder_ = -1;
};

TEST_F(HeldOutput, LockHeldLongerThanTheRunWaitsFailsThePreCheck) {
  ExpectRefused(RunZembrax({"in", "out.bas"}, dir_.path()));
}

// Behind another program's lock the run waits without using the CPU, and
// goes on once the lock is let go: watched for a second, it uses a small
// part of it (a run that asked again and again would use all of it). The
// run takes two locks in turn; each holder holds one of them.
TEST(SharedOutput, ARunWaitingForALockUsesNoCpuTime) {
  struct Case {
    const char* what;
    std::function<bool(int)> lock;
  };
  const Case cases[] = {
      {"a flock", [](int fd) { return flock(fd, LOCK_EX) == 0; }},
      {"a write lock of the open file description",
       [](int fd) {
         struct flock whole {};
         whole.l_type = F_WRLCK;
         whole.l_whence = SEEK_SET;
         return fcntl(fd, F_OFD_SETLK, &whole) == 0;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string existing = "10 REM HELD\r\n";
    const std::string input = RandomBytes(100, 10);
    testing::TempDir dir;
    dir.Write("IN.COM", input);
    dir.Write("OUT.BAS", existing);
    const int holder = open((dir / "OUT.BAS").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_TRUE(c.lock(holder));

    ZembraxInBackground run({"in", "out.bas"}, dir.path());
    const bool waiting =
        WaitWhileRunning(run, [&] { return HasOpen(run.pid(), dir / "OUT.BAS", false); });
    constexpr std::chrono::milliseconds kWatched(1000);
    const auto used = waiting ? testing::CpuTimeWhileWatched(run.pid(), kWatched) : std::nullopt;
    close(holder);
    const auto result = run.Finish();
    ASSERT_TRUE(used) << "the run ended while the lock was held";
    const std::chrono::milliseconds cpu = used.value_or(kWatched);
    EXPECT_LT(cpu * 10, kWatched) << "the wait used " << cpu.count() << " ms of CPU time";
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_TRUE(dir.Read("OUT.BAS") == existing + DataLinesOf(input));
  }
}

// The wrappers take the file's lock and hand the run a descriptor that
// holds it; the run must not wait for its own lock.
TEST(SharedOutput, ALockTheCallerTookForTheRunIsTheRunsOwn) {
  if (!HaveFlockCommand()) {
    GTEST_SKIP() << "flock(1) is not installed (Debian package util-linux)";
  }
  const std::string existing = "10 REM BEFORE\r\n";
  const std::string input = RandomBytes(1000, 31);
  struct Case {
    const char* what;
    std::string command;  // run by the shell, the program as $0
  };
  const Case cases[] = {
      {"flock on the file", "exec flock OUT.BAS \"$0\" in out.bas"},
      {"flock on an inherited descriptor", "(flock 9 && exec \"$0\" in out.bas) 9>>OUT.BAS"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    dir.Write("IN.COM", input);
    dir.Write("OUT.BAS", existing);

    const auto run = testing::RunProgram("/bin/sh", {"-c", c.command, ZEMBRAX_BINARY}, dir.path());

    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.output, Converting("OUT.BAS") + ReportLine(input.size()));
    EXPECT_EQ(dir.Read("OUT.BAS"), existing + DataLinesOf(input));
  }
}

// The caller takes the lock and waits for the test before it becomes the
// run, so the other run is seen waiting before the first has written
// anything, and its five seconds are spent on the first run alone.
TEST(SharedOutput, ARunInsideTheCallersLockAndAnotherFollowOneAnother) {
  if (!HaveFlockCommand()) {
    GTEST_SKIP() << "flock(1) is not installed (Debian package util-linux)";
  }
  const std::string existing = "10 REM BEFORE\r\n";
  const std::string first_input = RandomBytes(16384, 32);
  const std::string small = RandomBytes(100, 33);
  testing::TempDir dir;
  dir.Write("FIRST.COM", first_input);
  dir.Write("SMALL.COM", small);
  dir.Write("OUT.BAS", existing);
  const testing::TempDir gate_dir;
  const std::string gate = gate_dir / "gate";
  ASSERT_EQ(mkfifo(gate.c_str(), 0600), 0);

  // The shell takes the lock on its descriptor 9, waits at the gate, then
  // becomes the run.
  testing::BackgroundProgram wrapped(
      "/bin/sh",
      {"-c", "exec 9>>OUT.BAS && flock 9 && read -r go < \"$1\" && exec \"$0\" first out.bas",
       ZEMBRAX_BINARY, gate},
      dir.path());
  // Opening the gate waits until the shell, holding the lock, reads it.
  const int opened = open(gate.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(opened, 0);
  ZembraxInBackground plain({"small", "out.bas"}, dir.path());
  // Its output is open: it waits for the lock that the caller holds.
  const bool waiting =
      WaitWhileRunning(plain, [&] { return HasOpen(plain.pid(), dir / "OUT.BAS", false); });
  EXPECT_EQ(write(opened, "\n", 1), 1);
  close(opened);
  ASSERT_TRUE(waiting) << "the other run did not wait";

  const auto first = wrapped.Finish();
  const auto second = plain.Finish();
  EXPECT_EQ(first.exit_code, 0);
  EXPECT_EQ(first.output, Converting("OUT.BAS") + ReportLine(first_input.size()));
  EXPECT_EQ(second.exit_code, 0);
  EXPECT_EQ(second.output, Converting("OUT.BAS") + ReportLine(small.size()));
  EXPECT_TRUE(dir.Read("OUT.BAS") == existing + DataLinesOf(first_input) + DataLinesOf(small));
}

// Two runs started inside one lock that their caller holds both take it as
// their own, and still write one after the other: the second waits while
// the first, stopped, holds the file; a signal that ends the first takes
// its lines back and lets the second go on.
TEST(SharedOutput, RunsInsideOneCallersLockFollowOneAnother) {
  const std::string existing = "10 REM BEFORE\r\n";
  const std::string first_input = RandomBytes(100000, 37);
  const std::string second_input = RandomBytes(1000, 38);
  for (const bool signalled : {false, true}) {
    SCOPED_TRACE(signalled ? "the first ended by a signal" : "both complete");
    testing::TempDir dir;
    dir.Write("FIRST.COM", first_input);
    dir.Write("SECOND.COM", second_input);
    dir.Write("OUT.BAS", existing);
    // The caller's lock, on a descriptor that both runs inherit.
    const int caller = open((dir / "OUT.BAS").c_str(), O_RDONLY);
    ASSERT_GE(caller, 0);
    ASSERT_EQ(flock(caller, LOCK_EX), 0);

    ZembraxInBackground first({"first", "out.bas"}, dir.path());
    const auto stopped_at = StopOnceGrown(first, dir / "OUT.BAS", existing.size());
    ASSERT_TRUE(stopped_at.has_value()) << "the first run ended before it was stopped";
    ZembraxInBackground second({"second", "out.bas"}, dir.path());
    ASSERT_TRUE(
        WaitWhileRunning(second, [&] { return HasOpen(second.pid(), dir / "OUT.BAS", false); }));
    if (signalled) {
      kill(first.pid(), SIGTERM);
    }
    kill(first.pid(), SIGCONT);
    const auto first_end = first.Finish();
    const auto second_end = second.Finish();
    close(caller);

    EXPECT_EQ(first_end.exit_code, signalled ? 128 + SIGTERM : 0);
    EXPECT_EQ(second_end.exit_code, 0);
    EXPECT_EQ(second_end.output, Converting("OUT.BAS") + ReportLine(second_input.size()));
    const std::string expected =
        existing + (signalled ? "" : DataLinesOf(first_input)) + DataLinesOf(second_input);
    const std::string left = dir.Read("OUT.BAS");
    EXPECT_TRUE(left == expected) << left.size() << " bytes left, not " << expected.size();
  }
}

// A descriptor of the file that holds no lock is no lock of the run's.
TEST_F(HeldOutput, AnInheritedDescriptorWithoutTheLockIsNoLockOfTheRuns) {
  ExpectRefused(testing::RunProgram(
      "/bin/sh", {"-c", "exec \"$0\" in out.bas 9>>OUT.BAS", ZEMBRAX_BINARY}, dir_.path()));
}

// A device has no lines of its own to keep apart: nobody waits for it.
TEST(SharedOutput, RunsIntoTheNullDeviceDoNotWaitForOneAnother) {
  testing::TempDir dir;
  const std::string big = RandomBytes(1 << 20, 34);
  const std::string small = RandomBytes(100, 35);
  dir.Write("BIG.COM", big);
  dir.Write("SMALL.COM", small);

  ZembraxInBackground converting({"big", "/dev/null"}, dir.path());
  ASSERT_TRUE(
      WaitWhileRunning(converting, [&] { return HasOpen(converting.pid(), "/dev/null", true); }));
  Stop(converting);
  ZembraxInBackground one({"small", "/dev/null"}, dir.path());
  ZembraxInBackground two({"small", "/dev/null"}, dir.path());
  const auto first = one.Finish();
  const auto second = two.Finish();
  kill(converting.pid(), SIGCONT);
  const auto long_one = converting.Finish();

  for (const auto* result : {&first, &second}) {
    EXPECT_EQ(result->exit_code, 0);
    EXPECT_EQ(result->output, Converting("/DEV/NULL") + ReportLine(small.size()));
  }
  EXPECT_EQ(long_one.exit_code, 0);
  EXPECT_EQ(long_one.output, Converting("/DEV/NULL") + ReportLine(big.size()));
}

TEST(SharedOutput, WhatAnotherWriterDoesMeanwhileIsKept) {
  const std::string existing = "10 REM BEFORE\r\n";
  const std::string other = "REM OTHER WRITER\r\n";
  const std::string input = RandomBytes(1 << 20, 11);
  const std::string data = DataLinesOf(input);
  struct Case {
    const char* what;
    void (*act)(const std::string& path, const std::string& other);
    // What the file holds after the run, when the other writer acted with
    // written bytes of the new lines in the file.
    std::string (*expected)(const std::string& existing, const std::string& data,
                            const std::string& other, std::size_t written);
  };
  const Case cases[] = {
      {"a line appended",
       [](const std::string& path, const std::string& line) { AppendUnlocked(path, line); },
       [](const std::string& before, const std::string& lines, const std::string& line,
          std::size_t written) {
         return before + lines.substr(0, written) + line + lines.substr(written);
       }},
      {"the file emptied",
       [](const std::string& path, const std::string&) { ASSERT_EQ(truncate(path.c_str(), 0), 0); },
       [](const std::string&, const std::string& lines, const std::string&, std::size_t written) {
         return lines.substr(written);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    dir.Write("BIG.COM", input);
    dir.Write("OUT.BAS", existing);

    ZembraxInBackground run({"big", "out.bas"}, dir.path());
    const auto stopped_at = StopOnceGrown(run, dir / "OUT.BAS", existing.size());
    ASSERT_TRUE(stopped_at.has_value());
    ASSERT_LT(*stopped_at, existing.size() + data.size()) << "the run ended before it was stopped";
    c.act(dir / "OUT.BAS", other);
    kill(run.pid(), SIGCONT);
    const auto result = run.Finish();

    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.output, Converting("OUT.BAS") + ReportLine(input.size()));
    const std::string expected = c.expected(existing, data, other, *stopped_at - existing.size());
    const std::string left = dir.Read("OUT.BAS");
    EXPECT_TRUE(left == expected) << left.size() << " bytes left, not " << expected.size();
    EXPECT_TRUE(dir.Read("BIG.COM") == input);
  }
}

// The output started at a Ctrl-Z in the old tail, and another program cuts
// the file during the conversion: the rest of the lines goes to the file's
// end as it is then, so no byte that neither wrote (no run of zeros up to
// the run's old position) is ever in it, with a signal at the end or without.
TEST(SharedOutput, AfterACtrlZAFileCutMeanwhileGetsNoHole) {
  const std::string marked =
      "10 END\r\n\x1A"
      "OLDTAIL";
  const std::size_t mark = 8;
  const std::string input = RandomBytes(1 << 20, 36);
  const std::string data = DataLinesOf(input);
  struct Row {
    const char* what;
    std::size_t cut_to;
    bool signalled;  // SIGTERM once the run wrote more after the cut
    std::string (*expected)(const std::string& data, std::size_t written);
  };
  const Row rows[] = {
      {"emptied", 0, false,
       [](const std::string& lines, std::size_t written) { return lines.substr(written); }},
      {"cut below the mark", 4, false,
       [](const std::string& lines, std::size_t written) {
         return "10 E" + lines.substr(written);
       }},
      {"emptied, then a signal", 0, true,
       [](const std::string&, std::size_t) { return std::string(); }},
      {"cut below the mark, then a signal", 4, true,
       [](const std::string&, std::size_t) { return std::string("10 E"); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    testing::TempDir dir;
    dir.Write("BIG.COM", input);
    dir.Write("OUT.BAS", marked);
    const std::string path = dir / "OUT.BAS";

    ZembraxInBackground run({"big", "out.bas"}, dir.path());
    const auto stopped_at = StopOnceGrown(run, path, marked.size());
    ASSERT_TRUE(stopped_at.has_value());
    ASSERT_LT(*stopped_at, mark + data.size()) << "the run ended before it was stopped";
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(row.cut_to)), 0);
    kill(run.pid(), SIGCONT);
    if (row.signalled) {
      ASSERT_TRUE(StopOnceGrown(run, path, row.cut_to).has_value()) << "the run ended first";
      kill(run.pid(), SIGTERM);
      kill(run.pid(), SIGCONT);
    }
    const auto result = run.Finish();

    EXPECT_EQ(result.exit_code, row.signalled ? 128 + SIGTERM : 0);
    const std::string expected = row.expected(data, *stopped_at - mark);
    const std::string left = dir.Read("OUT.BAS");
    EXPECT_TRUE(left == expected) << left.size() << " bytes left, not " << expected.size() << ", "
                                  << std::count(left.begin(), left.end(), '\0') << " zeros";
  }
}

}  // namespace
}  // namespace zembrax::faults
