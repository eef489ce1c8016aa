/*
 * Attaches strace to a running program and uses /proc to tell when the attachment holds and which
 * system call the program is in. A test can first ask WhyNoStrace, then keep a TracedRunOptions
 * alive while it starts its programs, since they inherit the environment at their start.
 * StraceAttached returns from its constructor once tracing is confirmed or strace has ended, so
 * attached() has to be checked before relying on the filters.
 */
#include "support/traced_window.h"

#include <poll.h>
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace zembrax::testing {
namespace {

constexpr const char* kStrace = "/usr/bin/strace";

// The process that traces the task (a process or a thread of one), 0 when
// none does or it is gone.
pid_t TracerOf(const std::filesystem::path& task) {
  std::ifstream status(task / "status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("TracerPid:", 0) == 0) {
      // The label is ten characters long and stol skips the tab after it, so "TracerPid:\t42"
      // gives 42.
      return static_cast<pid_t>(std::stol(line.substr(10)));
    }
  }
  return 0;
}

// True when tracer traces pid, and every thread of it when all_threads.
bool Traced(pid_t pid, pid_t tracer, bool all_threads) {
  const std::string process = "/proc/" + std::to_string(pid);
  if (!all_threads) {
    return TracerOf(process) == tracer;
  }
  // The process may end at any moment; the error code turns a vanished task directory into false
  // instead of an exception.
  std::error_code error;
  const std::filesystem::directory_iterator tasks(process + "/task", error);
  if (error) {
    return false;
  }
  return std::all_of(begin(tasks), end(tasks), [&](const std::filesystem::directory_entry& task) {
    return TracerOf(task.path()) == tracer;
  });
}

}  // namespace

std::string WhyNoStrace() {
  // Tracing a trivial program tests both that strace is present and that the system permits
  // tracing.
  const auto probe = RunProgram(kStrace, {"-o", "/dev/null", "/bin/true"}, "/");
  if (probe.exit_code == 127) {
    return "strace is not installed (Debian package strace)";
  }
  if (probe.exit_code != 0) {
    return "strace cannot trace here: " + probe.output;
  }
  return "";
}

TracedRunOptions::TracedRunOptions() {
  constexpr const char* kOptions =
      "detect_leaks=0:handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0";
  if (const char* previous = std::getenv("ASAN_OPTIONS")) {
    previous_ = previous;
  }
  // The options go after those already set, because the sanitizer lets a later setting override an
  // earlier one: "a=1" becomes "a=1:detect_leaks=0:..." and so on.
  setenv("ASAN_OPTIONS", previous_ ? (*previous_ + ":" + kOptions).c_str() : kOptions, 1);
}

TracedRunOptions::~TracedRunOptions() {
  if (previous_) {
    setenv("ASAN_OPTIONS", previous_->c_str(), 1);
  } else {
    unsetenv("ASAN_OPTIONS");
  }
}

StraceAttached::StraceAttached(pid_t pid, const std::vector<std::string>& filters) {
  std::vector<std::string> arguments = {"-o", "/dev/null", "-p", std::to_string(pid)};
  arguments.insert(arguments.end(), filters.begin(), filters.end());
  strace_ = std::make_unique<BackgroundProgram>(kStrace, arguments, "/");
  const bool all_threads = std::find(filters.begin(), filters.end(), "-f") != filters.end();
  // The tracer is looked up before strace's own end is checked, and attached_ keeps the last
  // result. Without the second condition a strace that failed to attach would be polled forever.
  while (!(attached_ = Traced(pid, strace_->pid(), all_threads)) && !Ended(strace_->pid())) {
    poll(nullptr, 0, 1);
  }
}

StraceAttached::~StraceAttached() {
  // Without an earlier Detach this waits for strace, so the traced program has to end for the
  // destructor to return.
  if (!finished_) {
    strace_->Finish();
  }
}

void StraceAttached::Detach() {
  // strace detaches from the programs it attached to when interrupted.
  kill(strace_->pid(), SIGINT);
  strace_->Finish();
  finished_ = true;
}

std::string SystemCallOf(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/syscall");
  std::string line;
  std::getline(file, line);
  return line;
}

bool WaitForSystemCall(const BackgroundProgram& program, long number) {
  for (;;) {
    std::istringstream fields(SystemCallOf(program.pid()));
    long in = -1;
    // While the process is running, the file holds a word instead of a number. The extraction then
    // fails and stores 0, itself a valid call number, so the stream's state is tested before the
    // number.
    if (fields >> in && in == number) {
      return true;
    }
    if (Ended(program.pid())) {
      return false;
    }
    poll(nullptr, 0, 1);
  }
}

}  // namespace zembrax::testing
