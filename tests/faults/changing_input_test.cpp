// The input as other programs change it while a run goes on: it is only
// read and never made up, the file converted is the one the search counted,
// and its length is the one taken when it was opened.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "faults/fault_run.h"
#include "support/child.h"
#include "support/temp_dir.h"

namespace zembrax::faults {
namespace {

namespace fs = std::filesystem;
using testing::ReportLine;

const std::string kExisting = "10 REM BEFORE\r\n";

// Holds a file's exclusive lock from a process of its own, as another run
// would, so that no program the test starts inherits the holder's descriptor.
class LockHolder {
 public:
  explicit LockHolder(const std::string& path) {
    int ready[2];
    EXPECT_EQ(pipe2(ready, O_CLOEXEC), 0);
    pid_ = testing::ForkChild();
    if (pid_ == 0) {
      const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd >= 0 && flock(fd, LOCK_EX) == 0 && write(ready[1], "L", 1) == 1) {
        for (;;) {
          pause();
        }
      }
      _exit(1);
    }
    close(ready[1]);
    char locked = 0;
    EXPECT_EQ(read(ready[0], &locked, 1), 1) << "the holder could not lock " << path;
    close(ready[0]);
  }
  ~LockHolder() { Release(); }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  // Ends the holder, and with it the lock.
  void Release() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      testing::WaitForChild(pid_);
      pid_ = -1;
    }
  }

 private:
  pid_t pid_ = -1;
};

// Runs the program in dir (arguments, or answers typed at its prompts) while
// another holds the output's lock; once the run waits for it, the search is
// done: act changes the input, then the lock goes.
testing::ProgramResult RunWhileInputChanges(const testing::TempDir& dir,
                                            const std::vector<std::string>& arguments,
                                            const std::string& answers,
                                            const std::function<void()>& act) {
  LockHolder holder(dir / "OUT.BAS");
  testing::BackgroundProgram run(ZEMBRAX_BINARY, arguments, dir.path(), answers);
  const bool waiting =
      WaitWhileRunning(run, [&] { return HasOpen(run.pid(), dir / "OUT.BAS", false); });
  EXPECT_TRUE(waiting) << "the run ended before it waited for the output";
  if (waiting) {
    act();
  }
  holder.Release();
  return run.Finish();
}

TEST(ChangingInput, AnInputGoneAtItsOpenFailsAndNothingIsMadeUp) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::string answers;  // typed at the prompts
  };
  const Case cases[] = {
      {"named on the command line", {"in", "out.bas"}, ""},
      {"typed at the prompts", {}, "in\rOUT.BAS\r"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    dir.Write("IN.COM", RandomBytes(100, 41));
    dir.Write("OUT.BAS", kExisting);

    const auto run = RunWhileInputChanges(dir, c.arguments, c.answers,
                                          [&] { ASSERT_EQ(unlink((dir / "IN.COM").c_str()), 0); });

    EXPECT_EQ(run.exit_code, 1);
    EXPECT_TRUE(run.output.ends_with(testing::ProgressLines("OUT.BAS") +
                                     StagedFailureLines("error in .COM file !", 53)))
        << run.output;
    EXPECT_EQ(dir.Listing(), "OUT.BAS");
    EXPECT_EQ(dir.Read("OUT.BAS"), kExisting);
  }
}

// What a watcher of the input sees of a run: it is opened and closed
// without writing, so a loop that runs the tool whenever the input was
// written does not run it again for its own conversion.
TEST(ChangingInput, AWatcherOfTheInputSeesItReadOnly) {
  const std::string input = RandomBytes(3000, 42);
  struct Case {
    const char* what;
    mode_t mode;
    bool drop_root;
  };
  const Case cases[] = {
      {"a file anyone may write", 0666, false},
      {"a file its owner may not write, run without root rights", 0444, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    dir.Write("IN.COM", input);
    ASSERT_EQ(chmod((dir / "IN.COM").c_str(), c.mode), 0);
    const int watcher = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watcher, 0);
    ASSERT_GE(inotify_add_watch(watcher, (dir / "IN.COM").c_str(), IN_ALL_EVENTS), 0);

    const auto run = RunZembrax({"in", "out.bas"}, dir.path(), {.drop_root = c.drop_root});

    std::uint32_t seen = 0;
    alignas(inotify_event) char events[4096];
    for (ssize_t got; (got = read(watcher, events, sizeof events)) > 0;) {
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(events + at);
        seen |= event->mask;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    close(watcher);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.output, Converting("OUT.BAS") + ReportLine(input.size()));
    EXPECT_TRUE(dir.Read("OUT.BAS") == DataLinesOf(input));
    EXPECT_NE(seen & IN_CLOSE_NOWRITE, 0U) << "the watch saw the input read";
    EXPECT_EQ(seen & (IN_CLOSE_WRITE | IN_MODIFY | IN_ATTRIB), 0U)
        << "events 0x" << std::hex << seen;
  }
}

// Another spelling of the input made while the run waits would be another
// file than the one the search counted; a folder is never the input, so it
// hides nothing.
TEST(ChangingInput, TheFileConvertedIsTheOneTheSearchCounted) {
  const std::string input = RandomBytes(500, 43);
  const std::string other = RandomBytes(700, 44);
  struct Case {
    const char* what;
    const char* input_path;  // where the input is
    const char* input_name;
    const char* folder;       // made beside it at the start, if any
    const char* made;         // a file made while the run waits, if any
    const char* made_folder;  // a folder made while the run waits, if any
    bool converted;           // else the open fails as a bad name
  };
  const Case cases[] = {
      {"a case twin made meanwhile", "prog.com", "prog", nullptr, "PROG.COM", nullptr, false},
      {"a twin of its folder made meanwhile", "sub/prog.com", "sub\\prog", nullptr, "SUB/PROG.COM",
       nullptr, false},
      {"a folder twin there from the start", "prog.com", "prog", "PROG.COM", nullptr, nullptr,
       true},
      {"a folder twin made meanwhile", "prog.com", "prog", nullptr, nullptr, "PROG.COM", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    dir.Write(c.input_path, input);
    dir.Write("OUT.BAS", kExisting);
    if (c.folder != nullptr) {
      dir.MakeDir(c.folder);
    }

    const auto run = RunWhileInputChanges(dir, {c.input_name, "out.bas"}, "", [&] {
      if (c.made != nullptr) {
        dir.Write(c.made, other);
      }
      if (c.made_folder != nullptr) {
        dir.MakeDir(c.made_folder);
      }
    });

    if (c.converted) {
      EXPECT_EQ(run.exit_code, 0);
      EXPECT_EQ(run.output, Converting("OUT.BAS") + ReportLine(input.size()));
      EXPECT_TRUE(dir.Read("OUT.BAS") == kExisting + DataLinesOf(input));
    } else {
      EXPECT_EQ(run.exit_code, 1);
      EXPECT_EQ(run.output, Converting("OUT.BAS") + StagedFailureLines("error in .COM file !", 64));
      EXPECT_EQ(dir.Read("OUT.BAS"), kExisting);
      EXPECT_TRUE(dir.Read(c.made) == other);
    }
    EXPECT_TRUE(dir.Read(c.input_path) == input);
  }
}

// The program that strace runs, once strace's trace at trace_path tells that
// the injected SIGSTOP holds it; -1 when it ended first.
pid_t StoppedTracee(const testing::BackgroundProgram& strace, const std::string& trace_path) {
  const bool stopped = WaitWhileRunning(strace, [&] {
    std::ifstream trace(trace_path);
    for (std::string line; std::getline(trace, line);) {
      if (line == "--- stopped by SIGSTOP ---") {
        return true;
      }
    }
    return false;
  });
  std::ifstream children("/proc/" + std::to_string(strace.pid()) + "/task/" +
                         std::to_string(strace.pid()) + "/children");
  pid_t tracee = -1;
  return stopped && children >> tracee ? tracee : -1;
}

// The length is taken at the input's open and asked again when the
// conversion starts; strace stops the run in between, at the output's open
// after the pre-check's, while the test cuts or grows the input.
TEST(ChangingInput, TheInputsLengthIsTheOneTakenAtItsOpen) {
  const std::optional<std::string> strace_path = StraceThatTraces();
  if (!strace_path) {
    GTEST_SKIP() << "strace is not installed or may not trace here (Debian package strace)";
  }
  const std::string input = RandomBytes(1000, 45);
  const std::string cut = StagedFailureLines("error by data transfer !", 62);
  struct Case {
    const char* what;
    std::uintmax_t new_size;
    std::string expected_end;  // of the output, after the progress lines
    std::string expected_lines;
  };
  const Case cases[] = {
      {"cut", 100, cut, ""},
      {"emptied", 0, cut, ""},
      {"grown", 5000, ReportLine(input.size()), DataLinesOf(input)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    dir.Write("IN.COM", input);
    dir.Write("OUT.BAS", kExisting);
    const fs::path folder = fs::canonical(dir.path());
    const testing::TempDir trace_dir;
    const std::string trace = trace_dir / "trace";

    testing::BackgroundProgram strace(
        *strace_path,
        {"-o", trace, "-E", LeakCheckOffUnderTrace(), "-P", folder / "OUT.BAS", "-e",
         "trace=openat", "-e", "inject=openat:signal=SIGSTOP:when=2", ZEMBRAX_BINARY, "in",
         "out.bas"},
        dir.path());
    const pid_t run = StoppedTracee(strace, trace);
    ASSERT_GT(run, 0) << "the run was not stopped";
    ASSERT_TRUE(HasOpen(run, folder / "IN.COM", false)) << "stopped before the input's open";
    fs::resize_file(dir / "IN.COM", c.new_size);
    kill(run, SIGCONT);
    const auto result = strace.Finish();

    EXPECT_EQ(result.exit_code, c.expected_end == cut ? 1 : 0);
    EXPECT_EQ(result.output, Converting("OUT.BAS") + c.expected_end);
    EXPECT_TRUE(dir.Read("OUT.BAS") == kExisting + c.expected_lines);
  }
}

}  // namespace
}  // namespace zembrax::faults
