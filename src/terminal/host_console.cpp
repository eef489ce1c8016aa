#include "terminal/host_console.h"

#include <unistd.h>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "console/screen_mirror.h"
#include "terminal/answer_descriptor.h"
#include "terminal/byte_sink.h"
#include "terminal/stream_keys.h"
#include "terminal/stream_mirror.h"
#include "terminal/terminal_event_handler.h"
#include "terminal/terminal_events.h"
#include "terminal/terminal_guard.h"
#include "terminal/terminal_keys.h"
#include "terminal/terminal_mirror.h"
#include "terminal/terminal_probe.h"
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

// The guard's restore sequences in step with the screen.
void KeepRestoreReady(TerminalGuard& guard, const TerminalMirror& mirror,
                      const ScreenModel& model) {
  guard.SetRestoreSequence(mirror.RestoreSequence(model), mirror.InterruptedRestoreSequence(model));
}

// Handles the terminal's pending events before anything is drawn, and keeps
// the guard's restore sequence in step with the screen after every operation.
class EventHandlingMirror : public ScreenMirror {
 public:
  EventHandlingMirror(TerminalMirror& mirror, TerminalGuard& guard, TerminalEventHandler& handler)
      : mirror_(mirror), guard_(guard), handler_(handler) {}
  void Printed(const ScreenModel& model, int row, int column) override {
    mirror_.Printed(model, row, column);
  }
  void LineEnd(const ScreenModel& model) override { mirror_.LineEnd(model); }
  void BeforeScroll(const ScreenModel& model, int top, int bottom) override {
    handler_.HandlePendingEvents();
    mirror_.BeforeScroll(model, top, bottom);
  }
  void Show(const ScreenModel& model) override {
    handler_.HandlePendingEvents();
    mirror_.Show(model);
    KeepRestoreReady(guard_, mirror_, model);
  }
  void BeforeKey(const ScreenModel& model) override {
    handler_.HandlePendingEvents();
    mirror_.BeforeKey(model);
    KeepRestoreReady(guard_, mirror_, model);
  }
  void Close(const ScreenModel& model) override {
    handler_.HandlePendingEvents();
    mirror_.Close(model);
    KeepRestoreReady(guard_, mirror_, model);
  }

 private:
  TerminalMirror& mirror_;
  TerminalGuard& guard_;
  TerminalEventHandler& handler_;
};

// Handles the terminal's pending events before each key is looked for and
// before each wait, which an event that comes later wakes.
class EventHandlingKeys : public KeySource {
 public:
  EventHandlingKeys(KeySource& keys, TerminalEventHandler& handler)
      : keys_(keys), handler_(handler) {}
  std::string PollKey() override {
    handler_.HandlePendingEvents();
    return keys_.PollKey();
  }
  void WaitForKey() override {
    handler_.HandlePendingEvents();
    keys_.WaitForKey();
  }

 private:
  KeySource& keys_;
  TerminalEventHandler& handler_;
};

// The terminal taken over for the run: its modes, and the events of job
// control and resizes.
struct TerminalTakeover {
  TerminalTakeover(int mode_fd, bool raw_input, int output_fd)
      : guard(mode_fd, raw_input, output_fd), events(guard) {}
  TerminalGuard guard;
  TerminalEvents events;
};

// The layout and start for the terminal as the probe found it.
ScreenPlace PlaceOn(const TerminalFacts& facts, bool utf8) {
  ScreenPlace place =
      PlaceScreen(facts.rows, facts.columns, facts.cursor_row, facts.cursor_column, utf8);
  place.layout.cursor_style = facts.cursor_style;
  place.layout.modes = facts.modes;
  return place;
}

// The screen drawn on the terminal of the standard output, placed where its
// cursor stands.
struct TerminalScreen {
  TerminalScreen(ByteSink& sink, bool utf8)
      : facts(ProbeTerminal(answers.fd(), kOutput, SettingsQuestions::kIfClaimed)),
        place(PlaceOn(facts, utf8)),
        mirror(sink, place.layout, place.start.row, place.new_line_first) {}
  // Keys typed while the terminal was asked are keys of the run only when
  // they came on its standard input.
  bool answers_on_input() const { return answers.fd() == kInput; }

  AnswerDescriptor answers{kInput, kOutput};
  TerminalFacts facts;
  ScreenPlace place;
  TerminalMirror mirror;
};

}  // namespace

// One case of terminal or stream on the standard input and output; the
// screen's bytes go to the sink.
class HostConsoleParts {
 public:
  virtual ~HostConsoleParts() = default;
  virtual Console& console() = 0;
  // Gives the terminal back, where one was taken over.
  virtual void RestoreTerminal() {}
  bool lost_bytes() const { return sink_.lost(); }

 protected:
  FdSink sink_{kOutput};
};

namespace {

// The console whose screen is drawn on the terminal: the terminal's pending
// events are handled before each key and each drawing, and the guard's
// restore sequence starts in step with the screen.
struct ConsoleOnTerminal {
  // Keys typed while the terminal is asked go to answered_keys, if anywhere.
  ConsoleOnTerminal(TerminalTakeover& takeover, TerminalScreen& screen, KeySource& keys,
                    TerminalKeys* answered_keys)
      : handler({.events = takeover.events,
                 .guard = takeover.guard,
                 .mirror = &screen.mirror,
                 .keys = answered_keys,
                 .answer_fd = screen.answers.fd(),
                 .output_fd = kOutput,
                 .ask_settings = screen.facts.settings_asked}),
        event_keys(keys, handler),
        event_mirror(screen.mirror, takeover.guard, handler),
        console(event_keys, &event_mirror, screen.place.start) {
    handler.SetModel(console.model());
    KeepRestoreReady(takeover.guard, screen.mirror, console.model());
  }

  TerminalEventHandler handler;
  EventHandlingKeys event_keys;
  EventHandlingMirror event_mirror;
  Console console;
};

// Keys and screen on terminals: raw input, the screen drawn on the terminal.
class TerminalInTerminalOut : public HostConsoleParts {
 public:
  explicit TerminalInTerminalOut(bool utf8)
      : takeover_(kInput, true, kOutput),
        screen_(sink_, utf8),
        keys_(kInput, takeover_.guard.erase_character(), utf8,
              screen_.answers_on_input() ? screen_.facts.typed_ahead : "",
              takeover_.events.wake_fd()),
        drawn_(takeover_, screen_, keys_, screen_.answers_on_input() ? &keys_ : nullptr) {}
  Console& console() override { return drawn_.console; }
  void RestoreTerminal() override { takeover_.guard.Restore(); }

 private:
  TerminalTakeover takeover_;
  TerminalScreen screen_;
  TerminalKeys keys_;
  ConsoleOnTerminal drawn_;
};

// Keys from a terminal in raw mode, the screen written as a transcript.
class TerminalInStreamOut : public HostConsoleParts {
 public:
  explicit TerminalInStreamOut(bool utf8)
      : takeover_(kInput, true, -1),
        keys_(kInput, takeover_.guard.erase_character(), utf8, "", takeover_.events.wake_fd()),
        handler_({.events = takeover_.events,
                  .guard = takeover_.guard,
                  .mirror = nullptr,
                  .keys = nullptr,
                  .answer_fd = -1,
                  .output_fd = kOutput}),
        event_keys_(keys_, handler_),
        mirror_(sink_),
        console_(event_keys_, &mirror_) {
    handler_.SetModel(console_.model());
  }
  Console& console() override { return console_; }
  void RestoreTerminal() override { takeover_.guard.Restore(); }

 private:
  TerminalTakeover takeover_;
  TerminalKeys keys_;
  TerminalEventHandler handler_;
  EventHandlingKeys event_keys_;
  StreamMirror mirror_;
  Console console_;
};

// Keys from a redirected input, the screen drawn on the terminal, whose
// modes are changed only for its answers.
class StreamInTerminalOut : public HostConsoleParts {
 public:
  explicit StreamInTerminalOut(bool utf8)
      : takeover_(kOutput, false, kOutput),
        screen_(sink_, utf8),
        keys_(kInput),
        drawn_(takeover_, screen_, keys_, nullptr) {}
  Console& console() override { return drawn_.console; }
  void RestoreTerminal() override { takeover_.guard.Restore(); }

 private:
  TerminalTakeover takeover_;
  TerminalScreen screen_;
  StreamKeys keys_;
  ConsoleOnTerminal drawn_;
};

// No terminal: keys from a redirected input, the screen written as a
// transcript.
class StreamInStreamOut : public HostConsoleParts {
 public:
  StreamInStreamOut() : keys_(kInput), mirror_(sink_), console_(keys_, &mirror_) {}
  Console& console() override { return console_; }

 private:
  StreamKeys keys_;
  StreamMirror mirror_;
  Console console_;
};

std::unique_ptr<HostConsoleParts> MakeParts(bool utf8) {
  const bool input_terminal = isatty(kInput) == 1;
  const bool output_terminal = isatty(kOutput) == 1;
  if (input_terminal && output_terminal) {
    return std::make_unique<TerminalInTerminalOut>(utf8);
  }
  if (input_terminal) {
    return std::make_unique<TerminalInStreamOut>(utf8);
  }
  if (output_terminal) {
    return std::make_unique<StreamInTerminalOut>(utf8);
  }
  return std::make_unique<StreamInStreamOut>();
}

}  // namespace

HostConsole::HostConsole(HostEncoding encoding)
    : parts_(MakeParts(encoding == HostEncoding::kUtf8)) {}

// What the screen mirror holds is written first; the terminal is given back
// before the handlers go, so a stop meanwhile finds it given back already.
HostConsole::~HostConsole() { Finish(); }

bool HostConsole::Finish() {
  if (!finished_) {
    finished_ = true;
    parts_->console().Close();
    parts_->RestoreTerminal();
  }
  return !parts_->lost_bytes();
}

Console& HostConsole::console() { return parts_->console(); }

}  // namespace zembrax
