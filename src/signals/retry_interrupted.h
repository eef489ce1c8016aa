// A system call made again for as long as a signal interrupts it before it
// did anything (it answers -1 with errno EINTR). Async-signal-safe: a signal
// handler may use it too.
#pragma once

#include <cerrno>

namespace zembrax {

// call() until its answer is other than -1 with EINTR; that answer, errno
// as the last call left it.
template <typename Call>
auto RetryInterrupted(Call call) noexcept(noexcept(call())) {
  auto answer = call();
  while (answer == -1 && errno == EINTR) {
    answer = call();
  }
  return answer;
}

}  // namespace zembrax
