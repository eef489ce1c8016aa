#include "terminal/keys/terminal_keys.h"

#include <poll.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <cerrno>
#include <string>

#include "terminal/wire/terminal_answers.h"

namespace zembrax {
namespace {

constexpr std::size_t kReadSize = 256;

}  // namespace

TerminalKeys::TerminalKeys(int fd, std::uint8_t erase, bool utf8, std::string_view typed_ahead,
                           int wake_fd)
    : fd_(fd), wake_fd_(wake_fd), decoder_(erase, utf8) {
  Feed(typed_ahead);
}

void TerminalKeys::Feed(std::string_view bytes) {
  decoder_.Feed(bytes);
  last_byte_ = std::chrono::steady_clock::now();
}

void TerminalKeys::ReadWaiting() {
  // All that waits is one read for the decoder, however many reads it takes
  // here: a mouse report, like Alt with a key, is whole only within one.
  std::string waiting;
  std::array<char, kReadSize> bytes{};
  while (true) {
    struct pollfd ready {
      fd_, POLLIN, 0
    };
    if (poll(&ready, 1, 0) <= 0 || (ready.revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
      break;
    }
    const ssize_t count = read(fd_, bytes.data(), bytes.size());
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) {
      break;  // nothing after all: WaitForKey waits in poll()
    }
    if (count <= 0) {
      Feed(waiting);
      throw EndOfInput{};
    }
    waiting.append(bytes.data(), static_cast<std::size_t>(count));
    if (static_cast<std::size_t>(count) < bytes.size()) {
      break;
    }
  }
  if (!waiting.empty()) {
    Feed(waiting);
  }
}

std::chrono::milliseconds TerminalKeys::Delay() const {
  return decoder_.InSequence() ? kRestOfAnswerTimeout : kEscDelay;
}

std::string TerminalKeys::PollKey() {
  if (auto key = decoder_.NextKey()) {
    return *key;
  }
  ReadWaiting();
  if (decoder_.Waiting() && std::chrono::steady_clock::now() - last_byte_ >= Delay()) {
    decoder_.Timeout();
  }
  return decoder_.NextKey().value_or("");
}

void TerminalKeys::WaitForKey() {
  if (decoder_.HasKey()) {
    return;
  }
  int timeout_ms = -1;
  if (decoder_.Waiting()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        Delay() - (std::chrono::steady_clock::now() - last_byte_));
    // One millisecond more, so the delay has surely run out when poll returns.
    timeout_ms = std::max(0, static_cast<int>(left.count()) + 1);
  }
  // poll() passes over a negative descriptor.
  std::array<struct pollfd, 2> ready{{{fd_, POLLIN, 0}, {wake_fd_, POLLIN, 0}}};
  poll(ready.data(), ready.size(), timeout_ms);
}

}  // namespace zembrax
