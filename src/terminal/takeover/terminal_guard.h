// The one owner of the terminal's modes for a run: enters raw input mode and
// gives the terminal back on every way out (normal end, escaping exception,
// exit, and every signal that ends the process, which then dies of it), and
// for a stop, taking it again after.
//
// The handler of an ending signal runs on the run's own thread, while the
// signal watcher's thread may be drawing: each thread that draws or changes
// the modes holds the terminal's turn (BeginUse ... EndUse, taken with the
// screen), and a restore on another thread waits for that turn to end, so
// it never writes between a redraw and the restore sequences that go with
// it. What a restore reads is published through lock-free atomics.
#pragma once

#include <sys/types.h>
#include <termios.h>
#include <array>
#include <atomic>
#include <exception>
#include <string_view>

namespace zembrax {

class TerminalGuard {
 public:
  // Takes over the terminal on mode_fd (raw input when raw_input, else only
  // no echo and no line buffering: the run's modes), with the restore
  // sequence going to output_fd (-1: none). Only one guard at a time.
  TerminalGuard(int mode_fd, bool raw_input, int output_fd);
  // Gives the terminal back.
  ~TerminalGuard();
  TerminalGuard(const TerminalGuard&) = delete;
  TerminalGuard& operator=(const TerminalGuard&) = delete;

  // The restore sequences: the bytes that give the terminal back, kept ready
  // for a signal, and those for an end by SIGINT (Ctrl+C) or a stop, after
  // which the shell ends the row itself. Only while holding the turn (or
  // before any other thread draws).
  void SetRestoreSequence(std::string_view bytes, std::string_view after_interrupt);
  // The terminal's erase character as it was at start.
  unsigned char erase_character() const { return saved_.c_cc[VERASE]; }

  // Gives the terminal back for good (restore sequence and modes), once;
  // async-signal-safe.
  void Restore() noexcept;
  // As Restore, with the sequence for an end by SIGINT.
  void RestoreAfterInterrupt() noexcept;
  // Gives the terminal back for a stop, with the sequence for an interrupt,
  // until ReenterRawMode.
  void GiveBackForStop() noexcept;
  // After a stop, enters the run's raw mode again, so the next restore gives
  // the terminal back once more; the restore sequences must already say how
  // to give back the terminal as it now stands. Also after a continue the
  // run did not see a stop for. Nothing once given back for good. In a
  // background process group the kernel stops the process here until it is
  // in the foreground.
  void ReenterRawMode();
  // True once given back for good: nothing may be drawn any more.
  bool ended() const noexcept { return state_.load() == kEnded; }

  // The calling thread draws or changes the modes until EndUse; waits while a
  // restore on another thread is under way.
  void BeginUse() noexcept;
  void EndUse() noexcept;

 private:
  static constexpr std::size_t kRestoreSequenceSize = 128;

  struct Sequence {
    std::array<char, kRestoreSequenceSize> bytes{};
    std::size_t size = 0;
    void Set(std::string_view text);
  };
  // The sequences in force: after any end, and after an interrupt.
  struct Sequences {
    Sequence ended;
    Sequence interrupted;
  };
  // kGivingBack: a restore is under way on the thread that started it.
  enum State : int { kTaken, kGivingBack, kGivenBack, kEnded };

  void GiveBack(const Sequence Sequences::*which, State next) noexcept;
  // Takes the turn for a restore: true when taken here (to be given up
  // after), false when the calling thread held it already.
  bool TakeTurnForRestore() noexcept;

  int mode_fd_;
  int output_fd_;
  bool have_modes_ = false;
  struct termios saved_ {};
  struct termios run_modes_ {};
  // Two buffers: a restore always finds complete sequences, also one that
  // interrupts the thread setting them.
  std::array<Sequences, 2> restore_sequences_{};
  std::atomic<int> current_ = 0;
  std::atomic<int> state_ = kTaken;
  // The thread that holds the turn (0: none).
  std::atomic<pid_t> user_ = 0;
  static_assert(std::atomic<int>::is_always_lock_free);
  static_assert(std::atomic<pid_t>::is_always_lock_free);
  std::terminate_handler previous_terminate_ = nullptr;
};

}  // namespace zembrax
