// Writing bytes whole to a descriptor, as the screen and the terminal's
// hand-back need it.
#pragma once

#include <cstddef>

namespace zembrax {

// Writes every byte, going on after EINTR and waiting in poll() where the
// caller left the descriptor non-blocking; gives up only when the
// descriptor takes no more. Answers whether every byte was written.
// Async-signal-safe.
bool WriteAll(int fd, const char* bytes, std::size_t size) noexcept;

}  // namespace zembrax
