#include "terminal/host_console.h"

#include <fcntl.h>
#include <unistd.h>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>

#include "console/screen_mirror.h"
#include "terminal/drawing/fd_sinks.h"
#include "terminal/drawing/stream_mirror.h"
#include "terminal/drawing/tee_mirror.h"
#include "terminal/drawing/terminal_mirror.h"
#include "terminal/keys/stream_keys.h"
#include "terminal/keys/terminal_keys.h"
#include "terminal/probe/answer_descriptor.h"
#include "terminal/probe/terminal_probe.h"
#include "terminal/takeover/repair_first.h"
#include "terminal/takeover/screen_repair.h"
#include "terminal/takeover/signal_watcher.h"
#include "terminal/takeover/terminal_guard.h"
#include "terminal/takeover/terminal_owner.h"
#include "terminal/takeover/terminal_signals.h"

namespace zembrax {
namespace {

constexpr int kInput = STDIN_FILENO;
constexpr int kOutput = STDOUT_FILENO;

// The terminal taken over for the run: its modes, the events of job
// control and resizes, and whose turn it is to touch it.
struct TerminalTakeover {
  TerminalTakeover(int mode_fd, bool raw_input, int output_fd)
      : guard(mode_fd, raw_input, output_fd), events(guard), owner(guard) {}
  TerminalGuard guard;
  TerminalSignals events;
  TerminalOwner owner;
};

// The layout and start for the terminal as the probe found it.
ScreenPlace PlaceOn(const TerminalFacts& facts, bool utf8) {
  ScreenPlace place =
      PlaceScreen(facts.rows, facts.columns, facts.cursor_row, facts.cursor_column, utf8);
  place.layout.cursor_style = facts.cursor_style;
  place.layout.modes = facts.modes;
  place.layout.scroll_bottom = facts.scroll_bottom;
  return place;
}

// TERM naming the Linux console (or its variants) is believed without
// asking: it reads ESC P as a palette change. Other terminals are asked
// what their device attributes claim.
SettingsRequest RequestFor(const char* term) {
  const bool linux_console = term != nullptr && std::string_view(term).starts_with("linux");
  return linux_console ? SettingsRequest::kNone : SettingsRequest::kAsClaimed;
}

// The terminal's answers at the start, with where the caller's line ends
// scroll when it does not report its region.
TerminalFacts StartingFacts(int answer_fd, int screen_fd) {
  TerminalFacts facts =
      AskWithEndingSignalsBlocked(answer_fd, screen_fd, RequestFor(std::getenv("TERM")));
  AskScrollBottom(answer_fd, screen_fd, facts);
  return facts;
}

// The screen drawn on the terminal that screen_fd writes to, placed where
// its cursor stands.
struct TerminalScreen {
  TerminalScreen(ByteSink& sink, int screen_fd, bool utf8)
      : answers(kInput, screen_fd),
        facts(StartingFacts(answers.fd(), screen_fd)),
        place(PlaceOn(facts, utf8)),
        mirror(sink, place.layout, place.start.row, place.new_line_first) {}
  // Keys typed while the terminal was asked are keys of the run only when
  // they came on its standard input.
  bool answers_on_input() const { return answers.fd() == kInput; }

  AnswerDescriptor answers;
  TerminalFacts facts;
  ScreenPlace place;
  TerminalMirror mirror;
};

}  // namespace

// One case of terminal or stream on the standard input and output. A
// transcript goes to the sink (the standard output), a screen shown on a
// terminal to the screen sink (the standard output's terminal, or the keys'
// own when the standard output is redirected).
class HostConsoleParts {
 public:
  // The screen sink writes to screen_fd, which is closed here when owned:
  // after every part that writes to it.
  explicit HostConsoleParts(int screen_fd = -1, bool owns_screen_fd = false)
      : screen_sink_(screen_fd), owned_fd_(owns_screen_fd ? screen_fd : -1) {}
  virtual ~HostConsoleParts() {
    if (owned_fd_ >= 0) {
      close(owned_fd_);
    }
  }
  HostConsoleParts(const HostConsoleParts&) = delete;
  HostConsoleParts& operator=(const HostConsoleParts&) = delete;
  virtual Console& console() = 0;
  // From here the run's own flow alone handles the terminal's events.
  virtual void StopWatching() {}
  // Gives the terminal back, where one was taken over.
  virtual void RestoreTerminal() {}
  // Writes the transcript deferred while the screen was shown on the keys'
  // terminal.
  void WriteDeferredTranscript() { deferred_transcript_.Flush(); }
  bool lost_bytes() const { return sink_.lost() || screen_sink_.lost(); }

 protected:
  FdSink sink_{kOutput};
  FdSink screen_sink_;
  DeferredSink deferred_transcript_{sink_};

 private:
  int owned_fd_;
};

namespace {

// The console whose screen is drawn on the terminal: the terminal's pending
// events are handled before each key and each drawing, and the guard's
// restore sequence starts in step with the screen.
struct ConsoleOnTerminal {
  // Keys typed while the terminal is asked go to answered_keys, if anywhere;
  // the screen goes to the transcript too, if there is one.
  ConsoleOnTerminal(TerminalTakeover& takeover, TerminalScreen& screen, int screen_fd,
                    KeySource& keys, TerminalKeys* answered_keys,
                    ScreenMirror* transcript = nullptr)
      : handler({.events = takeover.events,
                 .guard = takeover.guard,
                 .mirror = &screen.mirror,
                 .keys = answered_keys,
                 .answer_fd = screen.answers.fd(),
                 .output_fd = screen_fd,
                 .settings = screen.facts.asked}),
        watcher(takeover.events, handler, takeover.owner),
        event_keys(keys, handler),
        event_mirror(screen.mirror, takeover.guard, handler),
        tee(transcript == nullptr ? std::nullopt
                                  : std::make_optional<TeeMirror>(event_mirror, *transcript)),
        console(event_keys, tee ? static_cast<ScreenMirror*>(&*tee) : &event_mirror,
                screen.place.start, &takeover.owner) {
    handler.SetModel(console.model());
    KeepRestoreReady(takeover.guard, screen.mirror, console.model());
    watcher.Start();
  }
  // The watcher ends before what it draws.
  ~ConsoleOnTerminal() { watcher.Stop(); }
  ConsoleOnTerminal(const ConsoleOnTerminal&) = delete;
  ConsoleOnTerminal& operator=(const ConsoleOnTerminal&) = delete;

  ScreenRepair handler;
  SignalWatcher watcher;
  RepairFirstKeys event_keys;
  RepairFirstMirror event_mirror;
  std::optional<TeeMirror> tee;
  Console console;
};

// The terminal the keys come from, opened for the screen while the
// standard output is redirected; -1 when it cannot be.
int OpenKeysTerminal() {
  const char* name = ttyname(kInput);
  return name == nullptr ? -1 : open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC);
}

// Keys and screen on terminals: raw input, the screen drawn on the terminal
// of the standard output (screen_fd kOutput), or on the keys' terminal with
// a transcript on the redirected standard output.
class TerminalInTerminalOut : public HostConsoleParts {
 public:
  TerminalInTerminalOut(bool utf8, int screen_fd, bool owns_screen_fd = false)
      : HostConsoleParts(screen_fd, owns_screen_fd),
        takeover_(kInput, true, screen_fd),
        screen_(screen_sink_, screen_fd, utf8),
        keys_(kInput, takeover_.guard.erase_character(), utf8,
              screen_.answers_on_input() ? screen_.facts.typed_ahead : "",
              takeover_.events.wake_fd()),
        transcript_(deferred_transcript_),
        drawn_(takeover_, screen_, screen_fd, keys_, screen_.answers_on_input() ? &keys_ : nullptr,
               screen_fd == kOutput ? nullptr : &transcript_) {}
  Console& console() override { return drawn_.console; }
  void StopWatching() override { drawn_.watcher.Stop(); }
  void RestoreTerminal() override { takeover_.guard.Restore(); }

 private:
  TerminalTakeover takeover_;
  TerminalScreen screen_;
  TerminalKeys keys_;
  StreamMirror transcript_;
  ConsoleOnTerminal drawn_;
};

// Keys from a terminal in raw mode, the screen written as text: a
// transcript on the redirected standard output, and where a terminal that
// cannot place its cursor shows the screen (shown_fd, -1 for none), each
// prompt before its answer. That terminal is the standard output itself, or
// the keys' terminal besides the transcript.
class TerminalInTextOut : public HostConsoleParts {
 public:
  TerminalInTextOut(bool utf8, int shown_fd, bool owns_shown_fd = false)
      : HostConsoleParts(shown_fd, owns_shown_fd),
        takeover_(kInput, true, -1),
        keys_(kInput, takeover_.guard.erase_character(), utf8, "", takeover_.events.wake_fd()),
        handler_({.events = takeover_.events,
                  .guard = takeover_.guard,
                  .mirror = nullptr,
                  .keys = nullptr,
                  .answer_fd = -1,
                  .output_fd = kOutput}),
        watcher_(takeover_.events, handler_, takeover_.owner),
        event_keys_(keys_, handler_),
        transcript_(shown_fd < 0 ? static_cast<ByteSink&>(sink_) : deferred_transcript_),
        shown_(screen_sink_, StreamMirror::Prompts::kBeforeAnswer),
        both_(shown_, transcript_),
        console_(event_keys_, Mirror(shown_fd), {}, &takeover_.owner) {
    handler_.SetModel(console_.model());
    // A stop during a conversion is made at once.
    watcher_.Start();
  }
  // The watcher ends before what it uses.
  ~TerminalInTextOut() override { watcher_.Stop(); }
  TerminalInTextOut(const TerminalInTextOut&) = delete;
  TerminalInTextOut& operator=(const TerminalInTextOut&) = delete;
  Console& console() override { return console_; }
  void StopWatching() override { watcher_.Stop(); }
  void RestoreTerminal() override { takeover_.guard.Restore(); }

 private:
  ScreenMirror* Mirror(int shown_fd) {
    if (shown_fd < 0) {
      return &transcript_;
    }
    return shown_fd == kOutput ? static_cast<ScreenMirror*>(&shown_) : &both_;
  }

  TerminalTakeover takeover_;
  TerminalKeys keys_;
  ScreenRepair handler_;
  SignalWatcher watcher_;
  RepairFirstKeys event_keys_;
  StreamMirror transcript_;
  StreamMirror shown_;
  TeeMirror both_;
  Console console_;
};

// Keys from a redirected input, the screen drawn on the terminal, whose
// modes are changed only for its answers.
class StreamInTerminalOut : public HostConsoleParts {
 public:
  explicit StreamInTerminalOut(bool utf8)
      : HostConsoleParts(kOutput),
        takeover_(kOutput, false, kOutput),
        screen_(screen_sink_, kOutput, utf8),
        keys_(kInput),
        drawn_(takeover_, screen_, kOutput, keys_, nullptr) {}
  Console& console() override { return drawn_.console; }
  void StopWatching() override { drawn_.watcher.Stop(); }
  void RestoreTerminal() override { takeover_.guard.Restore(); }

 private:
  TerminalTakeover takeover_;
  TerminalScreen screen_;
  StreamKeys keys_;
  ConsoleOnTerminal drawn_;
};

// Keys from a redirected input, the screen written as text: a transcript,
// or each prompt before its answer on a terminal that cannot place its
// cursor.
class StreamInStreamOut : public HostConsoleParts {
 public:
  explicit StreamInStreamOut(StreamMirror::Prompts prompts)
      : keys_(kInput), mirror_(sink_, prompts), console_(keys_, &mirror_) {}
  Console& console() override { return console_; }

 private:
  StreamKeys keys_;
  StreamMirror mirror_;
  Console console_;
};

// A terminal that cannot place its cursor (an editor's shell buffer, a
// compilation window) says so with TERM=dumb.
bool PlacesCursor(const char* term) { return term == nullptr || std::string_view(term) != "dumb"; }

// False for a job of a shell with job control that runs in the background
// of the terminal: changing the terminal's modes would stop it (SIGTTOU).
bool InTheForeground(int terminal_fd) {
  const pid_t group = tcgetpgrp(terminal_fd);
  return group == -1 || group == getpgrp();
}

std::unique_ptr<HostConsoleParts> MakeParts(bool utf8, bool names_asked) {
  const bool input_terminal = isatty(kInput) == 1;
  const bool output_terminal = isatty(kOutput) == 1;
  const bool places_cursor = PlacesCursor(std::getenv("TERM"));
  if (input_terminal && !output_terminal && names_asked) {
    // `zembrax | tee log`: the prompts and what is typed are seen where
    // they are typed.
    if (const int keys_terminal = OpenKeysTerminal(); keys_terminal >= 0) {
      if (places_cursor) {
        return std::make_unique<TerminalInTerminalOut>(utf8, keys_terminal, true);
      }
      return std::make_unique<TerminalInTextOut>(utf8, keys_terminal, true);
    }
  }
  if (input_terminal && output_terminal) {
    if (places_cursor) {
      return std::make_unique<TerminalInTerminalOut>(utf8, kOutput);
    }
    return std::make_unique<TerminalInTextOut>(utf8, kOutput);
  }
  if (input_terminal && !names_asked && !InTheForeground(kInput)) {
    // A background job with its names given and its screen redirected
    // needs nothing of the terminal; taking it over would stop the job.
    return std::make_unique<StreamInStreamOut>(StreamMirror::Prompts::kWithAnswer);
  }
  if (input_terminal) {
    return std::make_unique<TerminalInTextOut>(utf8, -1);
  }
  if (output_terminal && places_cursor) {
    return std::make_unique<StreamInTerminalOut>(utf8);
  }
  return std::make_unique<StreamInStreamOut>(output_terminal ? StreamMirror::Prompts::kBeforeAnswer
                                                             : StreamMirror::Prompts::kWithAnswer);
}

}  // namespace

HostConsole::HostConsole(HostEncoding encoding, bool names_asked)
    : parts_(MakeParts(encoding == HostEncoding::kUtf8, names_asked)) {}

// What the screen mirror holds is written first; the terminal is given back
// before the handlers go, so a stop meanwhile finds it given back already.
HostConsole::~HostConsole() { Finish(); }

bool HostConsole::Finish() {
  if (!finished_) {
    finished_ = true;
    parts_->StopWatching();
    parts_->console().Close();
    parts_->RestoreTerminal();
    parts_->WriteDeferredTranscript();
  }
  return !parts_->lost_bytes();
}

Console& HostConsole::console() { return parts_->console(); }

}  // namespace zembrax
