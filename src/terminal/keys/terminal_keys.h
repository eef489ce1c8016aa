// Keys from a terminal in raw mode: bytes read without blocking, decoded,
// with a lone ESC told from a sequence by a short delay.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "console/key_source.h"
#include "terminal/keys/key_decoder.h"

namespace zembrax {

// How long a lone ESC waits for the rest of a sequence before it counts as Esc;
// a sequence or string begun past its ESC (a late answer) waits for its rest
// as long as the start-up questions do (kRestOfAnswerTimeout).
inline constexpr std::chrono::milliseconds kEscDelay{100};

class TerminalKeys : public KeySource {
 public:
  // Reads fd; typed_ahead holds bytes already read before the first poll.
  // A readable wake_fd (-1: none) ends the wait for a key as a byte does.
  TerminalKeys(int fd, std::uint8_t erase, bool utf8, std::string_view typed_ahead = {},
               int wake_fd = -1);

  // Throws EndOfInput when the terminal has hung up.
  std::string PollKey() override;
  // Sleeps in poll() until a byte comes or a pending ESC's delay runs out.
  void WaitForKey() override;
  // Key bytes that someone else read from the terminal, as if read here.
  void Feed(std::string_view bytes);

 private:
  void ReadWaiting();
  // How long what the decoder holds may wait for its next byte.
  std::chrono::milliseconds Delay() const;

  int fd_;
  int wake_fd_;
  KeyDecoder decoder_;
  std::chrono::steady_clock::time_point last_byte_{};
};

}  // namespace zembrax
