/*
 * Hands write() whatever is left until nothing is, so a short write only moves the start forward.
 */
#include "terminal/wire/write_all.h"

#include <poll.h>
#include <unistd.h>
#include <cerrno>

#include "signals/retry_interrupted.h"

namespace zembrax {

bool WriteAll(int fd, const char* bytes, std::size_t size) noexcept {
  while (size > 0) {
    const ssize_t written = RetryInterrupted([&] { return write(fd, bytes, size); });
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      struct pollfd ready {
        fd, POLLOUT, 0
      };
      // After poll() returns, even with an error event, write() is tried again and its result
      // decides.
      if (poll(&ready, 1, -1) < 0 && errno != EINTR) {
        return false;
      }
      continue;
    }
    if (written <= 0) {
      return false;
    }
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace zembrax
