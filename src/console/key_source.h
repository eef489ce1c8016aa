// Where the console's keys come from: the keyboard, a redirected stream or a
// test's script.
#pragma once

#include <string>

namespace zembrax {

// Thrown by PollKey when no key can ever come again (the input ended, the
// terminal hung up): the run then ends as it does normally. Not a failure,
// so it carries no error number.
struct EndOfInput {};

class KeySource {
 public:
  virtual ~KeySource() = default;
  // "" when no key waits, else one character or "\0" and a scan code;
  // throws EndOfInput when no key can ever come again.
  virtual std::string PollKey() = 0;
  // Returns once PollKey may have a key, waiting without using the CPU.
  virtual void WaitForKey() = 0;
};

}  // namespace zembrax
