// Keys from a redirected standard input: a pipe, a file or a here-document.
#pragma once

#include <cstddef>
#include <string>

#include "console/key_source.h"

namespace zembrax {

// Every byte is one character, except that a line ends an answer as Linux
// text ends its lines: LF is Enter, and CR LF is one Enter, not two.
class StreamKeys : public KeySource {
 public:
  explicit StreamKeys(int fd) : fd_(fd) {}

  // Waits for the next byte, also when fd is non-blocking; throws EndOfInput
  // at the end of the input.
  std::string PollKey() override;
  // Never needed: PollKey waits itself.
  void WaitForKey() override {}

 private:
  // The next byte of the input, read when the buffer is used up.
  char NextByte();

  int fd_;
  std::string buffer_;
  std::size_t next_ = 0;
  // The last key was a CR: an LF right after it belongs to the same Enter.
  bool after_cr_ = false;
};

}  // namespace zembrax
