// How long start-up waits for the terminal: the device attributes, the
// cursor report, cursor style and modes asked of a pseudo-terminal that
// answers at once, as xterm does.
// A wait that missed the last answer would take the whole timeout here.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <string_view>
#include <thread>

#include "terminal/probe/terminal_probe.h"

namespace zembrax {
namespace {

// The other end of the pseudo-terminal: answers each question as it comes.
class AnsweringTerminal {
 public:
  AnsweringTerminal() {
    if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) {
      master_ = slave_ = -1;
      return;
    }
    // As the run has it while it asks: answers read as they come.
    struct termios modes {};
    tcgetattr(slave_, &modes);
    cfmakeraw(&modes);
    tcsetattr(slave_, TCSANOW, &modes);
    answerer_ = std::thread([this] { Answer(); });
  }
  ~AnsweringTerminal() {
    done_ = true;
    if (answerer_.joinable()) {
      answerer_.join();
    }
    close(master_);
    close(slave_);
  }
  AnsweringTerminal(const AnsweringTerminal&) = delete;
  AnsweringTerminal& operator=(const AnsweringTerminal&) = delete;

  int slave() const { return slave_; }

 private:
  void Answer() {
    std::string asked;
    while (!done_) {
      struct pollfd ready {
        master_, POLLIN, 0
      };
      if (poll(&ready, 1, 10) <= 0) {
        continue;
      }
      char bytes[256];
      const ssize_t count = read(master_, bytes, sizeof bytes);
      if (count <= 0) {
        return;
      }
      asked.append(bytes, static_cast<std::size_t>(count));
      // The cursor report comes last: everything before it is answered with it.
      const std::size_t end = asked.find("\x1b[6n");
      if (end == std::string::npos) {
        continue;
      }
      std::string answer;
      for (const auto& [question, reply] : kReplies) {
        if (asked.find(question) < end) {
          answer += reply;
        }
      }
      answer += "\x1b[12;1R";
      asked.erase(0, end + 4);
      if (write(master_, answer.data(), answer.size()) < 0) {
        return;
      }
    }
  }

  static constexpr std::pair<std::string_view, std::string_view> kReplies[] = {
      {"\x1b[c", "\x1b[?64;1;2;6;9;15;18;21;22c"},
      {"\x1bP$q q\x1b\\", "\x1bP1$r2 q\x1b\\"},
      {"\x1bP$qr\x1b\\", "\x1bP1$r1;24r\x1b\\"},
      {"\x1b[?7$p", "\x1b[?7;1$y"},
      {"\x1b[?25$p", "\x1b[?25;1$y"},
  };

  int master_ = -1;
  int slave_ = -1;
  std::atomic<bool> done_{false};
  std::thread answerer_;
};

void BM_StartUpProbeOnAnsweringTerminal(benchmark::State& state) {
  const AnsweringTerminal terminal;
  if (terminal.slave() < 0) {
    state.SkipWithError("no pseudo-terminal");
    return;
  }
  for (auto _ : state) {
    const TerminalFacts facts =
        ProbeTerminal(terminal.slave(), terminal.slave(), SettingsRequest::kAsClaimed);
    if (facts.cursor_row != 12 || !facts.cursor_style) {
      state.SkipWithError("the terminal's answers were not read");
      return;
    }
    benchmark::DoNotOptimize(facts);
  }
}
// The figure is the wait, so the iterations are counted by the wall clock.
BENCHMARK(BM_StartUpProbeOnAnsweringTerminal)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace zembrax

BENCHMARK_MAIN();
