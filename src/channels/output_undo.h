// What an ending signal does with the run's output: the channels arm the
// undo on the output they write and say when its lines are kept.
#pragma once

#include <cstdint>
#include <span>

#include "channels/file_host.h"

namespace zembrax {

class OutputUndo {
 public:
  virtual ~OutputUndo() = default;

  // Until KeepOnInterruption, also after the handle is closed, a signal that
  // ends the process first takes what the host's Write put into the open
  // file back out of it: output that started at position, where
  // overwritten were the file's bytes from there to its end. Called again,
  // it starts over.
  virtual HostAnswer UndoOnInterruption(int handle, std::int64_t position,
                                        std::span<const std::uint8_t> overwritten) = 0;
  // An ending signal leaves the files as they are.
  virtual void KeepOnInterruption() = 0;
  // What the host's Write put into the files stays for good: until the
  // process exits, an ending signal while an undo is armed is ignored
  // instead of taking anything back.
  virtual void KeepForGood() = 0;
};

}  // namespace zembrax
