#include "signals/ending_signals.h"

#include <array>
#include <cstddef>

namespace zembrax {
namespace {

// Those of the standard signals; SIGKILL cannot be caught, SIGPIPE and
// SIGXFSZ are ignored instead.
constexpr std::array kStandardEnding = {
    SIGHUP,  SIGINT,  SIGQUIT, SIGILL,    SIGTRAP, SIGABRT,   SIGBUS,  SIGFPE, SIGUSR1, SIGSEGV,
    SIGUSR2, SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,  SIGPWR,  SIGSYS,
};

struct SignalList {
  std::array<int, NSIG> numbers{};
  std::size_t count = 0;
};

SignalList MakeList() {
  SignalList list;
  for (const int signal_number : kStandardEnding) {
    list.numbers[list.count++] = signal_number;
  }
  // The C library keeps the lowest real-time numbers for itself; SIGRTMIN
  // says which are the program's.
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
    list.numbers[list.count++] = signal_number;
  }
  return list;
}

const SignalList& List() {
  static const SignalList list = MakeList();
  return list;
}

}  // namespace

std::span<const int> EndingSignals() { return std::span(List().numbers.data(), List().count); }

sigset_t EndingSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal_number : EndingSignals()) {
    sigaddset(&set, signal_number);
  }
  return set;
}

void BlockEndingSignals() {
  const sigset_t set = EndingSignalSet();
  sigprocmask(SIG_BLOCK, &set, nullptr);
}

}  // namespace zembrax
