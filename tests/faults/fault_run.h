// What the fault tests share: running the built program and the screens of
// a run that got that far.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/child.h"
#include "support/run_screens.h"

namespace zembrax::faults {

// Runs the built program with arguments in dir, standard input empty.
testing::ProgramResult RunZembrax(const std::vector<std::string>& arguments, const std::string& dir,
                                  const testing::ChildLimits& limits = {});

// Starts the built program with arguments in dir, standard input empty.
class ZembraxInBackground : public testing::BackgroundProgram {
 public:
  ZembraxInBackground(const std::vector<std::string>& arguments, const std::string& dir);
};

// Stops the program (SIGSTOP) as soon as the file at path is longer than
// size bytes, and answers its length once it stands still; nothing when the
// program ended first. The test sends SIGCONT when it has done its part.
std::optional<std::size_t> StopOnceGrown(const testing::BackgroundProgram& program,
                                         const std::string& path, std::size_t size);

// Waits for the program's end at most a minute: one that does not end (stuck
// in its handler, say) is killed with the programs it started, and the test
// fails saying so.
testing::ProgramResult FinishWithin(testing::BackgroundProgram& program);

// Polls until done answers true; false when the program ended first.
bool WaitWhileRunning(const testing::BackgroundProgram& program, const std::function<bool()>& done);

// Whether the process has a descriptor open on path; with appending, one
// that writes at the end (the output's channel once its run has passed the lock).
bool HasOpen(pid_t pid, const std::string& path, bool appending);

// Where strace is, when it is installed and may trace a program here.
std::optional<std::string> StraceThatTraces();

// strace's -E setting for the program it runs: the sanitizers' options as
// they are, with the leak check off, since that cannot work under ptrace.
std::string LeakCheckOffUnderTrace();

// Appends bytes to the file at path as another program would, without the
// run's lock.
void AppendUnlocked(const std::string& path, const std::string& bytes);

// Banner and progress lines of a run that got past the output pre-check.
std::string Converting(const std::string& output_name);

using testing::BannerLines;
using testing::DataLinesOf;
using testing::RandomBytes;
using testing::StagedFailureLines;
using testing::WithBackslashes;

}  // namespace zembrax::faults
