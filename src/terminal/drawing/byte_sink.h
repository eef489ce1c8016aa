// Where a screen mirror writes its bytes: a file descriptor, or a string in tests.
#pragma once

#include <string_view>

namespace zembrax {

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Writes the bytes, all of them, in one piece where the host allows.
  virtual void Write(std::string_view bytes) = 0;
};

}  // namespace zembrax
