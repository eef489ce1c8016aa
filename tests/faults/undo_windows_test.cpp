// A conversion interrupted where its undo meets other programs or the
// file's own failures, each window held open by stopping the run or by
// strace: the undo takes back every piece of the run's, keeps what others
// write even while it runs, waits for the write in progress when a fault
// signal comes from kill or Ctrl+C from the run's terminal, runs on the
// run's own thread alone, and gives up rather than cut or spin when the
// file fails it.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "faults/fault_run.h"
#include "support/pty_program.h"
#include "support/temp_dir.h"
#include "support/traced_window.h"

namespace zembrax::faults {
namespace {

using testing::StraceAttached;
using testing::SystemCallOf;
using testing::TracedRunOptions;
using testing::WaitForSystemCall;
using testing::WhyNoStrace;

const std::string kExisting = "10 REM BEFORE\r\n";
constexpr int kLowPriority = 10;  // the nice value

// A run converting a large input into OUT.BAS, stopped once its first
// lines are in the file.
class StoppedRun {
 public:
  // Four megabytes: more than a busy machine (or an emulator) lets the run
  // convert while the test waits to be scheduled between two stops.
  StoppedRun(const testing::TempDir& dir, unsigned seed)
      : input_(RandomBytes(1 << 22, seed)),
        converted_size_(kExisting.size() + DataLinesOf(input_).size()),
        path_(dir / "OUT.BAS") {
    dir.Write("BIG.COM", input_);
    dir.Write("OUT.BAS", kExisting);
    run_.emplace(std::vector<std::string>{"big", "out.bas"}, dir.path());
    // On a busy machine the run gets little of the processor while the
    // test, which stops it each time its file grew, wants it: otherwise the
    // run could convert to its end while the test waits to be scheduled.
    setpriority(PRIO_PROCESS, static_cast<id_t>(run_->pid()), kLowPriority);
  }

  // Stops the run once the file is longer than size; false when it ended first.
  bool StopOnceLongerThan(std::size_t size) {
    const auto stopped_at = StopOnceGrown(*run_, path_, size);
    return stopped_at.has_value() && *stopped_at < converted_size_;
  }
  void Signal(int signal_number) const { kill(run_->pid(), signal_number); }
  ZembraxInBackground& run() { return *run_; }

 private:
  std::string input_;
  std::size_t converted_size_;  // the file once the whole input is converted
  std::string path_;
  std::optional<ZembraxInBackground> run_;
};

TEST(UndoWindows, TakesBackEveryPieceHoweverOftenAnotherProgramWroteBetween) {
  constexpr int kInterleavings = 100;
  testing::TempDir dir;
  StoppedRun stopped(dir, 40);
  std::string expected = kExisting;
  ASSERT_TRUE(stopped.StopOnceLongerThan(kExisting.size())) << "the run ended first";
  for (int i = 0; i < kInterleavings; ++i) {
    const std::string line = std::to_string(1000 + i) + " REM OTHER\r\n";
    AppendUnlocked(dir / "OUT.BAS", line);
    expected += line;
    const std::size_t size = dir.Read("OUT.BAS").size();
    stopped.Signal(SIGCONT);
    ASSERT_TRUE(stopped.StopOnceLongerThan(size)) << "the run ended after " << i << " lines";
  }
  stopped.Signal(SIGTERM);
  stopped.Signal(SIGCONT);
  const auto result = stopped.run().Finish();

  EXPECT_EQ(result.exit_code, 128 + SIGTERM);
  const std::string left = dir.Read("OUT.BAS");
  EXPECT_TRUE(left == expected) << left.size() << " bytes left, " << expected.size() << " expected";
}

// The run is stopped with another program's line after its lines, so the
// undo moves that line down; its first move is held back while a second
// line is appended.
TEST(UndoWindows, KeepsWhatAnotherProgramAppendsWhileTheUndoRuns) {
  if (const std::string why = WhyNoStrace(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  const TracedRunOptions traced;
  const std::string other = "99 REM OTHER\r\n";
  const std::string late = "100 REM DURING THE UNDO\r\n";
  testing::TempDir dir;
  StoppedRun stopped(dir, 41);
  ASSERT_TRUE(stopped.StopOnceLongerThan(kExisting.size())) << "the run ended first";
  AppendUnlocked(dir / "OUT.BAS", other);
  const StraceAttached strace(
      stopped.run().pid(),
      {"-e", "trace=copy_file_range", "-e", "inject=copy_file_range:delay_enter=2000000:when=1"});
  ASSERT_TRUE(strace.attached());
  stopped.Signal(SIGTERM);
  stopped.Signal(SIGCONT);
  ASSERT_TRUE(WaitForSystemCall(stopped.run(), SYS_copy_file_range));
  AppendUnlocked(dir / "OUT.BAS", late);
  ASSERT_EQ(SystemCallOf(stopped.run().pid()).rfind(std::to_string(SYS_copy_file_range) + " ", 0),
            0U)
      << "the line came after the held move";
  const auto result = stopped.run().Finish();

  EXPECT_EQ(result.exit_code, 128 + SIGTERM);
  EXPECT_EQ(dir.Read("OUT.BAS"), kExisting + other + late);
}

// Another process sends a fault signal while the run's write is held back
// on its way out: the piece written is noted first and goes with the rest.
TEST(UndoWindows, AFaultSignalSentWithKillWaitsForTheWriteInProgress) {
  if (const std::string why = WhyNoStrace(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  const TracedRunOptions traced;
  for (const int signal_number : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP}) {
    SCOPED_TRACE(strsignal(signal_number));
    testing::TempDir dir;
    StoppedRun stopped(dir, 42);
    ASSERT_TRUE(stopped.StopOnceLongerThan(kExisting.size())) << "the run ended first";
    const StraceAttached strace(
        stopped.run().pid(), {"-e", "trace=write", "-e", "inject=write:delay_exit=1000000:when=1"});
    ASSERT_TRUE(strace.attached());
    stopped.Signal(SIGCONT);
    ASSERT_TRUE(WaitForSystemCall(stopped.run(), SYS_write));
    stopped.Signal(signal_number);
    const auto result = stopped.run().Finish();

    EXPECT_EQ(result.exit_code, 128 + signal_number);
    const std::string left = dir.Read("OUT.BAS");
    EXPECT_TRUE(left == kExisting) << left.size() << " bytes left";
  }
}

// Starts `zembrax big out.bas` in dir on a terminal of its own, the test
// holding its master side, and answers the run's question for the cursor;
// the run's pid, or -1 (the failure recorded in the test).
pid_t StartOnATerminal(const testing::TempDir& dir, int& master) {
  int slave = -1;
  struct winsize size {};
  size.ws_row = 25;
  size.ws_col = 80;
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
    ADD_FAILURE() << "no terminal";
    return -1;
  }
  const pid_t child = testing::StartOnTerminal({.program = ZEMBRAX_BINARY,
                                                .arguments = {"big", "out.bas"},
                                                .working_directory = dir.path(),
                                                .term = "xterm"},
                                               master, slave, slave);
  close(slave);
  std::string asked;
  char buffer[4096];
  while (child >= 0 && asked.find("\x1b[6n") == std::string::npos) {
    const ssize_t count = read(master, buffer, sizeof buffer);
    if (count <= 0) {
      ADD_FAILURE() << "the run asked nothing";
      return -1;
    }
    asked.append(buffer, static_cast<std::size_t>(count));
  }
  const std::string position = "\x1b[1;1R";
  if (write(master, position.data(), position.size()) != static_cast<ssize_t>(position.size())) {
    ADD_FAILURE() << "the answer was not written";
  }
  return child;
}

// Converts input as BIG.COM into an OUT.BAS that holds kExisting, on a
// terminal as StartOnATerminal starts it, and waits until the run has
// written to OUT.BAS (or ended); the run's pid, or -1.
pid_t StartWritingOnATerminal(const testing::TempDir& dir, const std::string& input, int& master) {
  dir.Write("BIG.COM", input);
  dir.Write("OUT.BAS", kExisting);
  const pid_t child = StartOnATerminal(dir, master);
  if (child < 0) {
    return -1;
  }
  const std::string path = dir / "OUT.BAS";
  while (std::filesystem::file_size(path) <= kExisting.size() && !testing::Ended(child)) {
    poll(nullptr, 0, 1);
  }
  return child;
}

// Ctrl+C typed on the run's terminal while the run's write is held back on
// its way out: the terminal's signal (from the kernel, not from kill) waits
// for the piece to be noted, which then goes with the rest.
TEST(UndoWindows, ACtrlCFromTheTerminalWaitsForTheWriteInProgress) {
  if (const std::string why = WhyNoStrace(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  const TracedRunOptions traced;
  testing::TempDir dir;
  const std::string input = RandomBytes(1 << 20, 43);
  int master = -1;
  const pid_t child = StartWritingOnATerminal(dir, input, master);
  ASSERT_GE(child, 0);
  char buffer[4096];
  const std::string path = dir / "OUT.BAS";
  {
    const StraceAttached strace(
        child, {"-e", "trace=write", "-e", "inject=write:delay_exit=1000000:when=1"});
    ASSERT_TRUE(strace.attached());
    const std::string in_write = std::to_string(SYS_write) + " ";
    while (SystemCallOf(child).rfind(in_write, 0) != 0 && !testing::Ended(child)) {
      poll(nullptr, 0, 1);
    }
    ASSERT_LT(std::filesystem::file_size(path), kExisting.size() + DataLinesOf(input).size())
        << "the conversion ended first";
    std::istringstream held(SystemCallOf(child));
    long number = 0;
    std::string fd;
    held >> number >> fd;
    ASSERT_TRUE(fd != "0x1" && fd != "0x2") << "the write held is the screen's";
    ASSERT_EQ(1, write(master, "\x03", 1));
    while (read(master, buffer, sizeof buffer) > 0) {
    }
  }
  close(master);

  EXPECT_EQ(testing::WaitForChild(child), 128 + SIGINT);
  const std::string left = dir.Read("OUT.BAS");
  EXPECT_TRUE(left == kExisting) << left.size() << " bytes left";
}

// The threads of process pid but its first, by their /proc folders.
std::vector<std::filesystem::path> OtherThreads(pid_t pid) {
  std::vector<std::filesystem::path> threads;
  std::error_code gone;
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks, gone)) {
    if (task.path().filename() != std::to_string(pid)) {
      threads.push_back(task.path());
    }
  }
  return threads;
}

// Whether a thread of pid but its first waits in poll, past its start (a
// thread starts with every signal blocked until its own mask is set).
bool AnotherThreadPolls(pid_t pid) {
  for (const auto& thread : OtherThreads(pid)) {
    std::ifstream syscall(thread / "syscall");
    long number = -1;
    syscall >> number;
#ifdef SYS_poll
    if (number == SYS_poll) {
      return true;
    }
#endif
#ifdef SYS_ppoll
    if (number == SYS_ppoll) {
      return true;
    }
#endif
  }
  return false;
}

// The signal masks of the run's threads but its first, from /proc while it
// is stopped: each mask as its bits, the lowest for signal 1.
std::vector<unsigned long long> MasksOfOtherThreads(pid_t pid) {
  std::vector<unsigned long long> masks;
  for (const auto& task : OtherThreads(pid)) {
    std::ifstream status(task / "status");
    for (std::string line; std::getline(status, line);) {
      if (line.starts_with("SigBlk:")) {
        masks.push_back(std::stoull(line.substr(7), nullptr, 16));
      }
    }
  }
  return masks;
}

// The thread that draws during the conversion takes no ending signal (their
// handlers note and undo the run's writes on its own thread), but gets the
// ones that stop a background process that touches the terminal.
TEST(UndoWindows, OnlyTheRunsOwnThreadTakesTheEndingSignals) {
  testing::TempDir dir;
  int master = -1;
  const pid_t child = StartWritingOnATerminal(dir, RandomBytes(1 << 20, 44), master);
  ASSERT_GE(child, 0);
  while (!AnotherThreadPolls(child) && !testing::Ended(child)) {
    poll(nullptr, 0, 1);
  }
  kill(child, SIGSTOP);
  ASSERT_TRUE(testing::WaitForProcessState(child, 'T'));
  const std::vector<unsigned long long> masks = MasksOfOtherThreads(child);
  kill(child, SIGCONT);
  char buffer[4096];
  while (read(master, buffer, sizeof buffer) > 0) {
  }
  close(master);
  EXPECT_EQ(0, testing::WaitForChild(child));
  ASSERT_FALSE(masks.empty()) << "no thread beside the run's own";
  const auto bit = [](int signal_number) { return 1ULL << (signal_number - 1); };
  for (const unsigned long long mask : masks) {
    for (const int ending : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGSEGV, SIGABRT}) {
      EXPECT_NE(0U, mask & bit(ending)) << strsignal(ending) << " not blocked";
    }
    for (const int stopping : {SIGTTOU, SIGTTIN}) {
      EXPECT_EQ(0U, mask & bit(stopping)) << strsignal(stopping) << " blocked";
    }
  }
}

// The undo cannot move another program's line down over the run's lines:
// it leaves the file as the signal found it, the other program's line whole.
TEST(UndoWindows, GivesUpAndLeavesTheFileWholeWhenItCannotMoveBytesDown) {
  if (const std::string why = WhyNoStrace(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  const TracedRunOptions traced;
  constexpr std::size_t kReadSize = 4096;  // the undo reads the file in pieces of this size
  const std::string other = "99 REM OTHER\r\n";
  struct Row {
    const char* what;
    std::vector<std::string> (*filters)(std::size_t run_bytes);
  };
  // Where the kernel cannot copy within the file, the undo reads and writes.
  const Row rows[] = {
      {"the copy in the kernel fails",
       [](std::size_t) {
         return std::vector<std::string>{"-e", "inject=copy_file_range:error=EIO"};
       }},
      {"a positioned write fails",
       [](std::size_t) {
         return std::vector<std::string>{"-e", "inject=copy_file_range:error=ENOSYS", "-e",
                                         "inject=pwrite64:error=EIO"};
       }},
      // The reads that check the run's bytes come first and succeed.
      {"a read of the bytes to move fails",
       [](std::size_t run_bytes) {
         return std::vector<std::string>{
             "-e", "inject=copy_file_range:error=ENOSYS", "-e",
             "inject=pread64:error=EIO:when=" +
                 std::to_string((run_bytes + kReadSize - 1) / kReadSize + 1)};
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    testing::TempDir dir;
    StoppedRun stopped(dir, 43);
    ASSERT_TRUE(stopped.StopOnceLongerThan(kExisting.size())) << "the run ended first";
    const std::size_t run_bytes = dir.Read("OUT.BAS").size() - kExisting.size();
    AppendUnlocked(dir / "OUT.BAS", other);
    const std::string at_the_signal = dir.Read("OUT.BAS");
    const StraceAttached strace(stopped.run().pid(), row.filters(run_bytes));
    ASSERT_TRUE(strace.attached());
    stopped.Signal(SIGTERM);
    stopped.Signal(SIGCONT);
    const auto result = stopped.run().Finish();

    EXPECT_EQ(result.exit_code, 128 + SIGTERM);
    const std::string left = dir.Read("OUT.BAS");
    EXPECT_TRUE(left == at_the_signal)
        << left.size() << " bytes left, not " << at_the_signal.size();
  }
}

TEST(UndoWindows, ACutThatFailsEndsTheRunByItsSignal) {
  if (const std::string why = WhyNoStrace(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  const TracedRunOptions traced;
  testing::TempDir dir;
  StoppedRun stopped(dir, 44);
  ASSERT_TRUE(stopped.StopOnceLongerThan(kExisting.size())) << "the run ended first";
  const StraceAttached strace(stopped.run().pid(), {"-e", "inject=ftruncate:error=EIO"});
  ASSERT_TRUE(strace.attached());
  stopped.Signal(SIGTERM);
  stopped.Signal(SIGCONT);

  EXPECT_EQ(FinishWithin(stopped.run()).exit_code, 128 + SIGTERM);
}

// Polls until the program is about to close its descriptor of the file at
// path; false when it ended first.
bool WaitForCloseOf(const testing::BackgroundProgram& program, const std::string& path) {
  for (;;) {
    if (!WaitForSystemCall(program, SYS_close)) {
      return false;
    }
    std::istringstream fields(SystemCallOf(program.pid()));
    long number = -1;
    std::string fd;
    // A program that has already left the call reads "running" here.
    if (fields >> number >> fd && number == SYS_close) {
      std::error_code error;
      const auto target =
          std::filesystem::read_symlink("/proc/" + std::to_string(program.pid()) + "/fd/" +
                                            std::to_string(std::stol(fd, nullptr, 16)),
                                        error);
      if (target == path) {
        return true;
      }
    }
    poll(nullptr, 0, 1);
  }
}

// The exit status tells the truth about the lines: a signal after the
// output's sync and close but before the report takes them back and ends
// the run; one after the report is held, and the run ends as it reported.
TEST(UndoWindows, ASignalAroundTheReportLeavesTheFileAsTheExitStatusSays) {
  if (const std::string why = WhyNoStrace(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  const TracedRunOptions traced;
  enum class Window { kInputClosing, kAfterTheReport };
  struct Row {
    const char* what;
    Window window;
    std::vector<std::string> filters;
  };
  const Row rows[] = {
      {"while the input is closed, after the output's close",
       Window::kInputClosing,
       {"-e", "trace=close", "-e", "inject=close:delay_enter=500000"}},
      {"once the report is out",
       Window::kAfterTheReport,
       {"-e", "trace=rt_sigprocmask", "-e", "inject=rt_sigprocmask:delay_exit=500000:when=1"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    testing::TempDir dir;
    const std::string input = RandomBytes(100000, 45);
    dir.Write("SMALL.COM", input);
    dir.Write("OUT.BAS", kExisting);
    ZembraxInBackground run({"small", "out.bas"}, dir.path());
    ASSERT_TRUE(StopOnceGrown(run, dir / "OUT.BAS", kExisting.size()).has_value());
    const StraceAttached strace(run.pid(), row.filters);
    ASSERT_TRUE(strace.attached());
    kill(run.pid(), SIGCONT);
    if (row.window == Window::kInputClosing) {
      ASSERT_TRUE(WaitForCloseOf(run, dir / "SMALL.COM"));
    } else {
      ASSERT_TRUE(WaitForSystemCall(run, SYS_rt_sigprocmask));
    }
    kill(run.pid(), SIGTERM);
    const auto result = run.Finish();

    if (row.window == Window::kInputClosing) {
      EXPECT_EQ(result.exit_code, 128 + SIGTERM);
      EXPECT_EQ(result.output, Converting("OUT.BAS"));
      const std::string left = dir.Read("OUT.BAS");
      EXPECT_TRUE(left == kExisting) << left.size() << " bytes left";
    } else {
      EXPECT_EQ(result.exit_code, 0);
      EXPECT_EQ(result.output, Converting("OUT.BAS") + testing::ReportLine(input.size()));
      EXPECT_TRUE(dir.Read("OUT.BAS") == kExisting + DataLinesOf(input));
    }
  }
}

}  // namespace
}  // namespace zembrax::faults
