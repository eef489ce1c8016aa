/*
 * Writes bytes to a descriptor, where one failure sticks, and hands deferred bytes over in a
 * single write.
 */
#include "terminal/drawing/fd_sinks.h"

#include "terminal/wire/write_all.h"

namespace zembrax {

void FdSink::Write(std::string_view bytes) {
  if (!WriteAll(fd_, bytes.data(), bytes.size())) {
    lost_ = true;
  }
}

void DeferredSink::Flush() {
  sink_.Write(deferred_);
  deferred_.clear();
}

}  // namespace zembrax
