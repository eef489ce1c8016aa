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

  // The restore sequence: the bytes that give the terminal back, kept ready
  // for a signal.
  void SetRestoreSequence(std::string_view bytes);
  // The terminal's erase character as it was at start.
  unsigned char erase_character() const { return saved_.c_cc[VERASE]; }

  // Writes the restore sequence and restores the modes, once; async-signal-safe.
  void Restore() noexcept;
  // After a Restore, enters the run's raw mode again, so the next Restore gives
  // the terminal back once more. In a background process group the kernel
  // stops the process here until it is in the foreground.
  void ReenterRawMode();

 private:
  static constexpr std::size_t kRestoreSequenceSize = 128;

  int mode_fd_;
  int output_fd_;
  bool have_modes_ = false;
  struct termios saved_ {};
  struct termios run_modes_ {};
  // Two buffers, so a signal always finds one complete restore sequence.
  std::array<std::array<char, kRestoreSequenceSize>, 2> restore_sequence_{};
  std::array<std::size_t, 2> restore_sequence_size_{};
  volatile std::sig_atomic_t current_ = 0;
  volatile std::sig_atomic_t restored_ = 0;
  std::terminate_handler previous_terminate_ = nullptr;
};

}  // namespace zembrax
