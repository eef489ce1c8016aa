/*
 * Turns a byte stream into one-character keys. PollKey folds line ends into Enter and draws its
 * bytes from NextByte, which refills the buffer once next_ reaches its end.
 */
#include "terminal/keys/stream_keys.h"

#include <poll.h>
#include <unistd.h>
#include <cerrno>

#include "console/control_keys.h"
#include "signals/retry_interrupted.h"

namespace zembrax {
namespace {

constexpr std::size_t kReadSize = 4096;

}  // namespace

char StreamKeys::NextByte() {
  while (next_ == buffer_.size()) {
    buffer_.resize(kReadSize);
    const ssize_t count =
        RetryInterrupted([&] { return read(fd_, buffer_.data(), buffer_.size()); });
    if (count < 0 && errno == EAGAIN) {
      // Left non-blocking by whoever started us: wait for the next byte.
      struct pollfd ready {
        fd_, POLLIN, 0
      };
      poll(&ready, 1, -1);
      continue;
    }
    if (count <= 0) {
      buffer_.clear();
      next_ = 0;
      throw EndOfInput{};
    }
    buffer_.resize(static_cast<std::size_t>(count));
    next_ = 0;
  }
  return buffer_[next_++];
}

std::string StreamKeys::PollKey() {
  char byte = NextByte();
  if (byte == '\n' && after_cr_) {
    byte = NextByte();
  }
  // Taken from the raw byte, not the returned key: an LF also comes back as Enter but must not
  // swallow the next LF, so "\n\n" stays two Enters.
  after_cr_ = byte == kEnter;
  return std::string(1, byte == '\n' ? kEnter : byte);
}

}  // namespace zembrax
