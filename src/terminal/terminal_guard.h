// The one owner of the terminal's modes for a run: enters raw input mode and
// gives the terminal back on every way out (normal end, escaping exception,
// exit, and every signal that ends the process, which then dies of it), and
// for a stop, taking it again after.
#pragma once

#include <termios.h>
#include <array>
#include <csignal>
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
  // for a signal, and those for an end by SIGINT (Ctrl+C).
  void SetRestoreSequence(std::string_view bytes, std::string_view after_interrupt);
  // The terminal's erase character as it was at start.
  unsigned char erase_character() const { return saved_.c_cc[VERASE]; }

  // Writes the restore sequence and restores the modes, once; async-signal-safe.
  void Restore() noexcept;
  // As Restore, with the sequence for an end by SIGINT.
  void RestoreAfterInterrupt() noexcept;
  // After a Restore, enters the run's raw mode again, so the next Restore gives
  // the terminal back once more. In a background process group the kernel
  // stops the process here until it is in the foreground.
  void ReenterRawMode();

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

  void Restore(const Sequence Sequences::*which) noexcept;

  int mode_fd_;
  int output_fd_;
  bool have_modes_ = false;
  struct termios saved_ {};
  struct termios run_modes_ {};
  // Two buffers, so a signal always finds complete restore sequences.
  std::array<Sequences, 2> restore_sequences_{};
  volatile std::sig_atomic_t current_ = 0;
  volatile std::sig_atomic_t restored_ = 0;
  std::terminate_handler previous_terminate_ = nullptr;
};

}  // namespace zembrax
