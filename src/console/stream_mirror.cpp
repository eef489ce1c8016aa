/*
 * Gathers an operation's bytes and line ends in one string, which Show passes to the sink in a
 * single write and then empties.
 */
#include "console/stream_mirror.h"

namespace zembrax {

void StreamMirror::Character(std::uint8_t byte) { pending_ += static_cast<char>(byte); }

void StreamMirror::LineEnd() { pending_ += "\r\n"; }

void StreamMirror::Show(const ScreenModel& /*model*/) {
  if (pending_.empty()) {
    return;
  }
  sink_.Write(pending_);
  pending_.clear();
}

}  // namespace zembrax
