#include "terminal/drawing/fd_sinks.h"

#include "terminal/wire/write_all.h"

namespace zembrax {

void FdSink::Write(std::string_view bytes) {
  if (!WriteAll(fd_, bytes.data(), bytes.size())) {
    lost_ = true;
  }
}

void HeldSink::Release() {
  sink_.Write(held_);
  held_.clear();
}

}  // namespace zembrax
