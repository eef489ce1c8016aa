#include "terminal/host_console.h"

#include <unistd.h>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "console/screen_mirror.h"
#include "terminal/byte_sink.h"
#include "terminal/stream_keys.h"
#include "terminal/stream_mirror.h"
#include "terminal/terminal_events.h"
#include "terminal/terminal_guard.h"
#include "terminal/terminal_keys.h"
#include "terminal/terminal_mirror.h"
#include "terminal/terminal_probe.h"
#include "terminal/terminal_upkeep.h"
#include "terminal/write_all.h"

namespace zembrax {
namespace {

constexpr int kInput = STDIN_FILENO;
constexpr int kOutput = STDOUT_FILENO;

class FdSink : public ByteSink {
 public:
  explicit FdSink(int fd) : fd_(fd) {}
  // A stream left non-blocking by the caller waits for room rather than
  // drop bytes; with nowhere left to show the screen the run goes on.
  void Write(std::string_view bytes) override {
    if (!WriteAll(fd_, bytes.data(), bytes.size())) {
      lost_ = true;
    }
  }
  // Some of the bytes could not be written.
  bool lost() const { return lost_; }

 private:
  int fd_;
  bool lost_ = false;
};

// Keeps the guard's farewell in step with the screen after every operation,
// and takes up a continue or resize before anything is drawn.
class GuardedMirror : public ScreenMirror {
 public:
  GuardedMirror(TerminalMirror& mirror, TerminalGuard& guard, TerminalUpkeep& upkeep)
      : mirror_(mirror), guard_(guard), upkeep_(upkeep) {}
  void Printed(const ScreenModel& model, int row, int column) override {
    mirror_.Printed(model, row, column);
  }
  void LineEnd(const ScreenModel& model) override { mirror_.LineEnd(model); }
  void BeforeScroll(const ScreenModel& model, int top, int bottom) override {
    upkeep_.TakeUp();
    mirror_.BeforeScroll(model, top, bottom);
  }
  void Show(const ScreenModel& model) override {
    upkeep_.TakeUp();
    mirror_.Show(model);
    guard_.SetFarewell(mirror_.Farewell(model));
  }
  void BeforeKey(const ScreenModel& model) override {
    upkeep_.TakeUp();
    mirror_.BeforeKey(model);
    guard_.SetFarewell(mirror_.Farewell(model));
  }
  void Close(const ScreenModel& model) override {
    upkeep_.TakeUp();
    mirror_.Close(model);
    guard_.SetFarewell(mirror_.Farewell(model));
  }

 private:
  TerminalMirror& mirror_;
  TerminalGuard& guard_;
  TerminalUpkeep& upkeep_;
};

// Takes up a continue or resize before each key is looked for and before
// each wait, which an event that comes later wakes.
class UpkeptKeys : public KeySource {
 public:
  UpkeptKeys(KeySource& keys, TerminalUpkeep& upkeep) : keys_(keys), upkeep_(upkeep) {}
  std::string PollKey() override {
    upkeep_.TakeUp();
    return keys_.PollKey();
  }
  void WaitForKey() override {
    upkeep_.TakeUp();
    keys_.WaitForKey();
  }

 private:
  KeySource& keys_;
  TerminalUpkeep& upkeep_;
};

// The Linux console reads ESC P as a palette change, so it is never asked
// anything with a device control string, nor the modes it does not report.
bool MayAskSettings(const char* term) {
  return term == nullptr || !std::string_view(term).starts_with("linux");
}

}  // namespace

struct HostConsole::Parts {
  explicit Parts(bool utf8);

  FdSink sink{kOutput};
  bool input_terminal = isatty(kInput) == 1;
  bool output_terminal = isatty(kOutput) == 1;
  std::optional<TerminalGuard> guard;
  std::optional<TerminalEvents> events;
  std::optional<TerminalAnswers> answers;
  std::optional<TerminalMirror> terminal_mirror;
  std::optional<TerminalKeys> terminal_keys;
  std::optional<StreamKeys> stream_keys;
  std::optional<TerminalUpkeep> upkeep;
  std::optional<GuardedMirror> guarded_mirror;
  std::optional<StreamMirror> stream_mirror;
  std::optional<UpkeptKeys> upkept_keys;
  std::optional<Console> console;
};

HostConsole::Parts::Parts(bool utf8) {
  const int mode_fd = input_terminal ? kInput : (output_terminal ? kOutput : -1);
  if (mode_fd >= 0) {
    guard.emplace(mode_fd, input_terminal, output_terminal ? kOutput : -1);
    events.emplace(*guard);
  }
  ScreenStart start;
  std::string typed_ahead;
  const bool ask_settings = MayAskSettings(std::getenv("TERM"));
  if (output_terminal) {
    answers.emplace(kInput, kOutput);
    TerminalFacts facts = ProbeTerminal(answers->fd(), kOutput, ask_settings);
    typed_ahead = std::move(facts.typed_ahead);
    ScreenPlace place =
        PlaceScreen(facts.rows, facts.columns, facts.cursor_row, facts.cursor_column, utf8);
    place.layout.cursor_style = facts.cursor_style;
    place.layout.modes = facts.modes;
    start = place.start;
    terminal_mirror.emplace(sink, place.layout, start.row, place.new_line_first);
  }
  // Keys typed while the terminal was asked are keys of the run only when
  // they came on its standard input.
  const bool keys_with_answers = answers && answers->fd() == kInput;
  KeySource* keys = nullptr;
  if (input_terminal) {
    keys = &terminal_keys.emplace(kInput, guard->erase_character(), utf8,
                                  keys_with_answers ? typed_ahead : "", events->wake_fd());
  } else {
    keys = &stream_keys.emplace(kInput);
  }
  ScreenMirror* mirror = nullptr;
  if (events) {
    upkeep.emplace(
        UpkeepParts{.events = *events,
                    .guard = *guard,
                    .mirror = terminal_mirror ? &*terminal_mirror : nullptr,
                    .keys = keys_with_answers && terminal_keys ? &*terminal_keys : nullptr,
                    .answer_fd = answers ? answers->fd() : -1,
                    .output_fd = kOutput,
                    .ask_settings = ask_settings});
    keys = &upkept_keys.emplace(*keys, *upkeep);
  }
  if (terminal_mirror) {
    mirror = &guarded_mirror.emplace(*terminal_mirror, *guard, *upkeep);
  } else {
    mirror = &stream_mirror.emplace(sink);
  }
  console.emplace(*keys, mirror, start);
  if (upkeep) {
    upkeep->Follow(console->model());
  }
  if (guarded_mirror) {
    guard->SetFarewell(terminal_mirror->Farewell(console->model()));
  }
}

HostConsole::HostConsole(HostEncoding encoding)
    : parts_(std::make_unique<Parts>(encoding == HostEncoding::kUtf8)) {}

// What the output side holds is written first; the terminal is given back
// before the handlers go, so a stop meanwhile finds it given back already.
HostConsole::~HostConsole() { Finish(); }

bool HostConsole::Finish() {
  if (!finished_) {
    finished_ = true;
    parts_->console->Close();
    if (parts_->guard) {
      parts_->guard->Restore();
    }
  }
  return !parts_->sink.lost();
}

Console& HostConsole::console() { return *parts_->console; }

}  // namespace zembrax
