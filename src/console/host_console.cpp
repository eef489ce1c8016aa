/*
 * Puts a Console together on the process's standard input and output. Parts asks whether each of
 * the two is a terminal and builds the matching pieces: a probed terminal mirror or a stream
 * mirror for output, terminal keys or stream keys for input. A guard is made when either is a
 * terminal, and the mirror renews its farewell after each operation.
 */
#include "console/host_console.h"

#include <poll.h>
#include <unistd.h>
#include <cerrno>
#include <optional>

#include "console/byte_sink.h"
#include "console/screen_mirror.h"
#include "console/stream_mirror.h"
#include "console/terminal_guard.h"
#include "console/terminal_keys.h"
#include "console/terminal_mirror.h"
#include "console/terminal_probe.h"

namespace zembrax {
namespace {

constexpr int kInput = STDIN_FILENO;
constexpr int kOutput = STDOUT_FILENO;

class FdSink : public ByteSink {
 public:
  explicit FdSink(int fd) : fd_(fd) {}
  void Write(std::string_view bytes) override {
    // A write may take only some of the bytes, so those taken are cut off the front and the rest
    // is tried again.
    while (!bytes.empty()) {
      const ssize_t written = write(fd_, bytes.data(), bytes.size());
      if (written < 0 && errno == EINTR) {
        continue;
      }
      if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        // Left non-blocking by the caller: wait for room rather than drop the bytes.
        WaitUntilWritable();
        continue;
      }
      if (written <= 0) {
        return;  // nowhere left to show the screen; the run goes on
      }
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
  }

 private:
  void WaitUntilWritable() const {
    struct pollfd ready {
      .fd = fd_, .events = POLLOUT, .revents = 0
    };
    // Waits without a time limit and starts again only after an interrupting signal; on another
    // error it returns and the next write decides.
    while (poll(&ready, 1, -1) < 0 && errno == EINTR) {
    }
  }

  int fd_;
};

// Keeps the guard's farewell in step with the screen after every operation.
class GuardedMirror : public ScreenMirror {
 public:
  GuardedMirror(TerminalMirror& mirror, TerminalGuard& guard) : mirror_(mirror), guard_(guard) {}
  void Character(std::uint8_t byte) override { mirror_.Character(byte); }
  void LineEnd() override { mirror_.LineEnd(); }
  void BeforeScroll(const ScreenModel& model, int top, int bottom) override {
    mirror_.BeforeScroll(model, top, bottom);
  }
  void Show(const ScreenModel& model) override {
    mirror_.Show(model);
    // Taken after Show, so the farewell fits the screen just drawn.
    guard_.SetFarewell(mirror_.Farewell(model));
  }
  bool FollowsPlacement() const override { return true; }

 private:
  TerminalMirror& mirror_;
  TerminalGuard& guard_;
};

}  // namespace

// The order of the members matters: they are destroyed from the last to the first, so the console
// goes before the keys and mirrors it refers to, and the sink goes last.
struct HostConsole::Parts {
  explicit Parts(bool utf8);

  FdSink sink{kOutput};
  bool input_terminal = isatty(kInput) == 1;
  bool output_terminal = isatty(kOutput) == 1;
  bool utf8;
  std::optional<TerminalGuard> guard;
  std::optional<TerminalMirror> terminal_mirror;
  std::optional<GuardedMirror> guarded_mirror;
  std::optional<StreamMirror> stream_mirror;
  std::optional<TerminalKeys> terminal_keys;
  std::optional<StreamKeys> stream_keys;
  std::optional<Console> console;
};

HostConsole::Parts::Parts(bool utf8) : utf8(utf8) {
  // Input is preferred; with input redirected the output terminal serves instead, and -1 means
  // that neither is a terminal. The guard therefore exists in every branch below that uses it.
  const int mode_fd = input_terminal ? kInput : (output_terminal ? kOutput : -1);
  if (mode_fd >= 0) {
    guard.emplace(mode_fd, input_terminal, output_terminal ? kOutput : -1);
  }
  ScreenStart start;
  ScreenMirror* mirror = nullptr;
  std::string typed_ahead;
  if (output_terminal) {
    // The probe can come back with keys typed meanwhile; they are handed to the terminal keys
    // below so that they are not lost.
    TerminalFacts facts = ProbeTerminal(mode_fd, kOutput);
    typed_ahead = std::move(facts.typed_ahead);
    const auto [layout, placed] =
        PlaceScreen(facts.rows, facts.columns, facts.cursor_row, facts.cursor_column, utf8);
    start = placed;
    terminal_mirror.emplace(sink, layout);
    mirror = &guarded_mirror.emplace(*terminal_mirror, *guard);
  } else {
    mirror = &stream_mirror.emplace(sink);
  }
  KeySource* keys = nullptr;
  if (input_terminal) {
    keys = &terminal_keys.emplace(kInput, guard->erase_character(), utf8, typed_ahead);
  } else {
    keys = &stream_keys.emplace(kInput);
  }
  console.emplace(*keys, mirror, start);
  // Sets a farewell at once, since the guarded mirror does so only when the first operation is
  // shown.
  if (guarded_mirror) {
    guard->SetFarewell(terminal_mirror->Farewell(console->model()));
  }
}

HostConsole::HostConsole(HostEncoding encoding)
    : parts_(std::make_unique<Parts>(encoding == HostEncoding::kUtf8)) {}

// Defaulted here, where Parts is complete, because deleting it through the unique_ptr needs the
// full type.
HostConsole::~HostConsole() = default;

Console& HostConsole::console() { return *parts_->console; }

}  // namespace zembrax
