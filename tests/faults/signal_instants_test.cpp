// Single instants of a run, chosen by system call: strace runs the program
// and sends a signal as one chosen call begins, or holds one call back while
// the test acts on the files. Every run ends in time, either with its
// report and every line stored or dead of its signal with the output as it
// was; the undo ends and leaves no byte that neither program wrote; a
// created output is stored with its folder entry; the checks of which file
// was opened hold for the file that the open really got.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "faults/fault_run.h"
#include "support/temp_dir.h"
#include "support/traced_window.h"

namespace zembrax::faults {
namespace {

using testing::StraceAttached;
using testing::SystemCallOf;
using testing::TracedRunOptions;
using testing::WhyNoStrace;

const std::string kExisting = "10 REM BEFORE\r\n";

// strace's arguments that run the program with arguments, writing the
// trace of every thread to trace_path.
std::vector<std::string> TracedArguments(const std::vector<std::string>& filters,
                                         const std::string& trace_path,
                                         const std::vector<std::string>& arguments) {
  std::vector<std::string> all = {"-f", "-qq", "-o", trace_path};
  all.insert(all.end(), filters.begin(), filters.end());
  all.emplace_back("--");
  all.emplace_back(ZEMBRAX_BINARY);
  all.insert(all.end(), arguments.begin(), arguments.end());
  return all;
}

// The calls of the set traced (strace's -e trace=) that a run of the
// program made, in order, each as strace wrote it (with options, such as
// -y for the descriptors' paths) but without the process number in front.
std::vector<std::string> CallsOf(const std::string& strace, const std::string& traced,
                                 const testing::TempDir& dir,
                                 const std::vector<std::string>& arguments,
                                 const std::vector<std::string>& options = {}) {
  const std::string trace = dir / "trace.txt";
  std::vector<std::string> filters = {"-e", "trace=" + traced};
  filters.insert(filters.end(), options.begin(), options.end());
  // The sanitizers' leak check cannot run under a tracer.
  const TracedRunOptions sanitizers_under_a_tracer;
  const auto traced_run =
      testing::RunProgram(strace, TracedArguments(filters, trace, arguments), dir.path());
  EXPECT_EQ(traced_run.exit_code, 0) << "the traced run failed: " << traced_run.output;
  std::vector<std::string> calls;
  std::ifstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    // "PID  call(...)"
    calls.push_back(line.substr(line.find_first_not_of(' ', line.find(' '))));
  }
  std::filesystem::remove(trace);
  return calls;
}

// The numbers (from 1, as strace's when= counts them) of the calls of
// system_call among calls whose line holds text.
std::vector<std::size_t> NumbersOf(const std::vector<std::string>& calls,
                                   const std::string& system_call, const std::string& text) {
  std::vector<std::size_t> numbers;
  std::size_t number = 0;
  for (const std::string& call : calls) {
    if (call.rfind(system_call + "(", 0) != 0) {
      continue;
    }
    ++number;
    if (call.find(text) != std::string::npos) {
      numbers.push_back(number);
    }
  }
  return numbers;
}

// A signal as each of the chosen calls begins (strace counts the calls of
// one kind from 1): every run ends within the bound, and either exits 0
// with its report and its lines after the old ones, or dies of the signal
// with the file as it was and no report. Once the report's write begins,
// only the first is right.
TEST(SignalInstants, ASignalAsAHandlerChangesOrAsTheReportIsWrittenEndsTheRunOneOfTwoWays) {
  if (const std::string why = WhyNoStrace(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  const std::string strace = *StraceThatTraces();
  const TracedRunOptions traced;
  struct Row {
    const char* what;
    const char* system_call;
    const char* call_holds;  // what the chosen calls' lines start with or hold
    int signal_number;
    bool reported;  // the run must end with its report
  };
  const Row rows[] = {
      {"SIGTERM's handler put on or taken off", "rt_sigaction", "rt_sigaction(SIGTERM, {", SIGTERM,
       false},
      {"SIGINT's handler put on or taken off", "rt_sigaction", "rt_sigaction(SIGINT, {", SIGINT,
       false},
      {"SIGHUP's handler put on or taken off", "rt_sigaction", "rt_sigaction(SIGHUP, {", SIGHUP,
       false},
      {"the report's write", "write", "data transfer correct", SIGTERM, true},
  };
  const std::string input = RandomBytes(100, 50);
  const std::vector<std::string> arguments = {"small", "out.bas"};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    testing::TempDir dir;
    dir.Write("SMALL.COM", input);
    dir.Write("OUT.BAS", kExisting);
    const std::vector<std::size_t> chosen = NumbersOf(
        CallsOf(strace, row.system_call, dir, arguments), row.system_call, row.call_holds);
    ASSERT_FALSE(chosen.empty()) << "no such call in a run";
    for (const std::size_t call : chosen) {
      SCOPED_TRACE("at call " + std::to_string(call) + " of " + row.system_call);
      dir.Write("OUT.BAS", kExisting);
      testing::BackgroundProgram run(
          strace,
          TracedArguments({"-e", std::string("trace=") + row.system_call, "-e",
                           std::string("inject=") + row.system_call + ":signal=SIG" +
                               sigabbrev_np(row.signal_number) + ":when=" + std::to_string(call)},
                          "/dev/null", arguments),
          dir.path());
      const auto result = FinishWithin(run);
      const std::string left = dir.Read("OUT.BAS");
      if (result.exit_code == 0 || row.reported) {
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_EQ(result.output, Converting("OUT.BAS") + testing::ReportLine(input.size()));
        EXPECT_TRUE(left == kExisting + DataLinesOf(input)) << left.size() << " bytes left";
      } else {
        EXPECT_EQ(result.exit_code, 128 + row.signal_number);
        EXPECT_EQ(result.output.find("data transfer"), std::string::npos);
        EXPECT_TRUE(left == kExisting) << left.size() << " bytes left";
      }
    }
  }
}

// The screen is a pipe that nobody reads, full but for a few bytes when the
// report comes: the report's write waits, and a SIGTERM meanwhile leaves
// the lines stored and the run exiting 0 once the pipe is read.
TEST(SignalInstants, ASignalWhileTheReportWaitsOnAFullPipeLeavesTheLinesAndExit0) {
  testing::TempDir dir;
  const std::string input = RandomBytes(100, 54);
  dir.Write("SMALL.COM", input);
  dir.Write("OUT.BAS", kExisting);
  int screen[2];
  ASSERT_EQ(pipe2(screen, O_CLOEXEC), 0);
  constexpr int kRoom = 4096;
  const int room = fcntl(screen[1], F_SETPIPE_SZ, kRoom);
  ASSERT_GE(room, kRoom);
  // Room for what comes before the report, and a little more.
  const std::string before_report = Converting("OUT.BAS");
  const std::string filler(static_cast<std::size_t>(room) - before_report.size() - 5, 'F');
  ASSERT_EQ(write(screen[1], filler.data(), filler.size()), static_cast<ssize_t>(filler.size()));
  const pid_t run = testing::ForkChild();
  if (run == 0) {
    if (dup2(screen[1], STDOUT_FILENO) < 0 || chdir(dir.path().c_str()) != 0) {
      _exit(122);
    }
    const int nothing = open("/dev/null", O_RDWR);
    dup2(nothing, STDIN_FILENO);
    dup2(nothing, STDERR_FILENO);
    execl(ZEMBRAX_BINARY, ZEMBRAX_BINARY, "small", "out.bas", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(screen[1]);
  // Its lines all written, the run asleep: nothing but the report's write
  // waits so (the sync waits uninterruptibly).
  const std::string stored = kExisting + DataLinesOf(input);
  bool waits = false;
  for (char state = testing::ProcessState(run); state != ' ' && state != 'Z' && !waits;
       state = testing::ProcessState(run)) {
    waits = state == 'S' && std::filesystem::file_size(dir / "OUT.BAS") == stored.size();
    poll(nullptr, 0, 1);
  }
  ASSERT_TRUE(waits) << "the run ended without waiting on the screen";
  kill(run, SIGTERM);
  std::string shown;
  std::array<char, 4096> buffer{};
  for (ssize_t got; (got = read(screen[0], buffer.data(), buffer.size())) > 0;) {
    shown.append(buffer.data(), static_cast<std::size_t>(got));
  }
  close(screen[0]);

  EXPECT_EQ(testing::WaitForChild(run), 0);
  EXPECT_EQ(shown, filler + before_report + testing::ReportLine(input.size()));
  EXPECT_TRUE(dir.Read("OUT.BAS") == stored);
}

// A run converting a large input into OUT.BAS, stopped once its first
// lines are in the file, with another program's line after them, so that
// an undo has bytes to move down.
class StoppedRunWithAnotherLine {
 public:
  explicit StoppedRunWithAnotherLine(const testing::TempDir& dir)
      : input_(RandomBytes(1 << 20, 51)), path_(dir / "OUT.BAS") {
    dir.Write("BIG.COM", input_);
    dir.Write("OUT.BAS", kExisting);
    run_.emplace(std::vector<std::string>{"big", "out.bas"}, dir.path());
  }

  // Stops the run once it wrote more than run_bytes; false when it ended first.
  bool Stop(std::size_t run_bytes = 0) {
    const auto stopped_at = StopOnceGrown(*run_, path_, kExisting.size() + run_bytes);
    if (!stopped_at || *stopped_at >= kExisting.size() + DataLinesOf(input_).size()) {
      return false;
    }
    AppendUnlocked(path_, "99 REM OTHER\r\n");
    return true;
  }
  ZembraxInBackground& run() { return *run_; }

 private:
  std::string input_;
  std::string path_;
  std::optional<ZembraxInBackground> run_;
};

// Polls until the program is in one of the system calls numbered numbers;
// false when it ended first.
bool WaitForOneOf(const testing::BackgroundProgram& program, const std::vector<long>& numbers) {
  for (;;) {
    const std::string call = SystemCallOf(program.pid());
    if (call.empty()) {
      return false;
    }
    for (const long number : numbers) {
      if (call.rfind(std::to_string(number) + " ", 0) == 0) {
        return true;
      }
    }
    poll(nullptr, 0, 1);
  }
}

// Another program appends a line every millisecond without the lock while
// the undo's moves are slowed down: the undo, which follows what came
// meanwhile, still ends while that program goes on. The lines stay in their
// order but for those appended while the undo made its last move.
TEST(SignalInstants, TheUndoEndsWhileAnotherProgramKeepsAppending) {
  if (const std::string why = WhyNoStrace(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  const TracedRunOptions traced;
  testing::TempDir dir;
  StoppedRunWithAnotherLine stopped(dir);
  // Run's lines longer than what comes during a slowed move, so that each
  // move is one call: on a busy machine a move then takes no longer for
  // what came during the one before.
  ASSERT_TRUE(stopped.Stop(1 << 18)) << "the run ended first";
  const StraceAttached strace(stopped.run().pid(),
                              {"-e", "trace=copy_file_range,pwrite64", "-e",
                               "inject=copy_file_range,pwrite64:delay_enter=20000"});
  ASSERT_TRUE(strace.attached());
  const pid_t pid = stopped.run().pid();
  std::atomic<bool> writer_gave_up = false;
  int lines = 0;
  std::thread writer([&] {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
      // Ended, or already waited for by the test's own wait.
      siginfo_t ended{};
      if (waitid(P_PID, static_cast<id_t>(pid), &ended, WEXITED | WNOHANG | WNOWAIT) != 0 ||
          ended.si_pid != 0) {
        return;
      }
      if (std::chrono::steady_clock::now() > give_up) {
        writer_gave_up = true;
        return;
      }
      AppendUnlocked(dir / "OUT.BAS", "LINE " + std::to_string(lines++) + "\r\n");
      poll(nullptr, 0, 1);
    }
  });
  kill(pid, SIGTERM);
  kill(pid, SIGCONT);
  const auto result = FinishWithin(stopped.run());
  writer.join();

  EXPECT_FALSE(writer_gave_up) << "the undo went on for as long as the other program wrote";
  EXPECT_EQ(result.exit_code, 128 + SIGTERM);
  const std::string before = kExisting + "99 REM OTHER\r\n";
  const std::string left = dir.Read("OUT.BAS");
  ASSERT_EQ(left.rfind(before, 0), 0U);
  std::istringstream rest(left.substr(before.size()));
  std::vector<int> kept;
  for (std::string line; std::getline(rest, line);) {
    ASSERT_EQ(line.rfind("LINE ", 0), 0U) << "not the other program's: " << line;
    kept.push_back(std::stoi(line.substr(5)));
  }
  // Each line once and in order, at most one stretch of them missing.
  int gaps = 0;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    const int expected = i == 0 ? 0 : kept[i - 1] + 1;
    ASSERT_GE(kept[i], expected) << "line " << kept[i] << " out of order";
    gaps += kept[i] > expected ? 1 : 0;
  }
  EXPECT_LE(gaps + (kept.empty() || kept.back() + 1 < lines ? 1 : 0), 1);
}

// Another program cuts the file short without the lock while the undo's
// first move is held back on its way in: the move finds nothing left to
// move, and the file stays as that program cut it, with no hole.
TEST(SignalInstants, ACutDuringTheUndosMoveLeavesNoByteThatNeitherWrote) {
  if (const std::string why = WhyNoStrace(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  const TracedRunOptions traced;
  testing::TempDir dir;
  StoppedRunWithAnotherLine stopped(dir);
  ASSERT_TRUE(stopped.Stop()) << "the run ended first";
  const StraceAttached strace(stopped.run().pid(),
                              {"-e", "trace=copy_file_range,pwrite64", "-e",
                               "inject=copy_file_range,pwrite64:delay_enter=1000000:when=1"});
  ASSERT_TRUE(strace.attached());
  kill(stopped.run().pid(), SIGTERM);
  kill(stopped.run().pid(), SIGCONT);
  ASSERT_TRUE(WaitForOneOf(stopped.run(), {SYS_copy_file_range, SYS_pwrite64}));
  std::filesystem::resize_file(dir / "OUT.BAS", 5);
  const auto result = FinishWithin(stopped.run());

  EXPECT_EQ(result.exit_code, 128 + SIGTERM);
  const std::string left = dir.Read("OUT.BAS");
  EXPECT_TRUE(left == kExisting.substr(0, 5))
      << left.size() << " bytes left, " << std::count(left.begin(), left.end(), '\0') << " NULs";
}

// Whether calls, as `strace -y` writes them, sync the file or folder at path.
bool SyncsOf(const std::vector<std::string>& calls, const std::string& path) {
  for (const std::string& call : calls) {
    if (call.rfind("fsync(", 0) == 0 && call.find("<" + path + ">)") != std::string::npos) {
      return true;
    }
  }
  return false;
}

// A run that creates its output syncs the folder too, so that the new
// entry is stored before the report says the lines are; one that appends to
// an existing file has nothing more to sync than the file.
TEST(Durability, ACreatedOutputIsStoredWithItsFolderEntryBeforeTheReport) {
  if (const std::string why = WhyNoStrace(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  const std::string strace = *StraceThatTraces();
  for (const bool created : {true, false}) {
    SCOPED_TRACE(created ? "a created output" : "an existing output");
    testing::TempDir dir;
    dir.Write("SMALL.COM", RandomBytes(100, 52));
    if (!created) {
      dir.Write("OUT.BAS", kExisting);
    }
    const std::string folder = std::filesystem::canonical(dir.path()).string();
    std::vector<std::string> calls =
        CallsOf(strace, "fsync,write", dir, {"small", "out.bas"}, {"-y"});
    // The report's write, and what came before it.
    const auto report = std::find_if(calls.begin(), calls.end(), [](const std::string& call) {
      return call.find("data transfer correct") != std::string::npos;
    });
    ASSERT_NE(report, calls.end());
    calls.erase(report, calls.end());

    EXPECT_TRUE(SyncsOf(calls, folder + "/OUT.BAS"));
    EXPECT_EQ(SyncsOf(calls, folder), created);
  }
}

// The string a traced program passes as its call's second argument, read
// from its memory; nothing when that memory cannot be read here.
std::optional<std::string> PathArgumentOf(pid_t pid) {
  std::istringstream fields(SystemCallOf(pid));
  long number = -1;
  std::string first;
  std::string second;
  if (!(fields >> number >> first >> second)) {
    return std::nullopt;
  }
  const int memory = open(("/proc/" + std::to_string(pid) + "/mem").c_str(), O_RDONLY | O_CLOEXEC);
  if (memory < 0) {
    return std::nullopt;
  }
  std::string path(4096, '\0');
  const ssize_t read =
      pread(memory, path.data(), path.size(), static_cast<off_t>(std::stoull(second, nullptr, 16)));
  close(memory);
  if (read <= 0) {
    return std::nullopt;
  }
  return path.substr(0, path.find('\0'));
}

// The screen goes to SCREEN.TXT. While the conversion's open of the output
// is held back, SCREEN.TXT is renamed over OUT.BAS: the name's checks were
// made on the old OUT.BAS, and only a check on the file opened finds that
// the open got the screen's file. The lines never go into it.
TEST(SignalInstants, AFileRenamedOverTheOutputBeforeItsOpenIsCheckedAsOpened) {
  if (const std::string why = WhyNoStrace(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  const std::string strace = *StraceThatTraces();
  testing::TempDir dir;
  dir.Write("SMALL.COM", RandomBytes(100, 53));
  dir.Write("OUT.BAS", kExisting);
  const std::vector<std::string> arguments = {"small", "out.bas"};
  // The conversion's open is the last open of the output.
  const std::vector<std::size_t> opens =
      NumbersOf(CallsOf(strace, "openat", dir, arguments), "openat", "/OUT.BAS\"");
  ASSERT_FALSE(opens.empty());
  const std::size_t last_open = opens.back();
  std::vector<std::string> command = {"-c", "exec \"$0\" \"$@\" > SCREEN.TXT", strace};
  for (const std::string& argument :
       TracedArguments({"-e", "trace=openat", "-e",
                        "inject=openat:delay_enter=2000000:when=" + std::to_string(last_open)},
                       "/dev/null", arguments)) {
    command.push_back(argument);
  }
  testing::BackgroundProgram shell("/bin/sh", command, dir.path());
  // The program strace runs, once it is held in that open.
  pid_t program = 0;
  const bool held = WaitWhileRunning(shell, [&] {
    std::ifstream children("/proc/" + std::to_string(shell.pid()) + "/task/" +
                           std::to_string(shell.pid()) + "/children");
    // The input is open from the conversion's start on: the output's open
    // before it is the pre-check's.
    if (!(children >> program) ||
        SystemCallOf(program).rfind(std::to_string(SYS_openat) + " ", 0) != 0 ||
        !HasOpen(program, dir / "SMALL.COM", false)) {
      return false;
    }
    const std::optional<std::string> path = PathArgumentOf(program);
    return !path || path->ends_with("/OUT.BAS");
  });
  ASSERT_TRUE(held) << "the run ended first";
  if (!PathArgumentOf(program)) {
    kill(program, SIGKILL);
    shell.Finish();
    GTEST_SKIP() << "the traced program's memory cannot be read here";
  }
  std::filesystem::rename(dir / "SCREEN.TXT", dir / "OUT.BAS");
  const auto result = FinishWithin(shell);

  EXPECT_EQ(result.exit_code, 1);
  const std::string screen = dir.Read("OUT.BAS");
  EXPECT_EQ(screen.find("DATA"), std::string::npos) << screen;
  EXPECT_NE(screen.find("ecode: 55"), std::string::npos) << screen;
}

}  // namespace
}  // namespace zembrax::faults
