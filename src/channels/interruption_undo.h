// Takes a run's own bytes back out of the file it is writing when a signal
// that ends the process arrives, so an interrupted run leaves no part of its
// output behind while whatever other programs wrote meanwhile stays. The
// signal then goes on to the action that was in force before (the
// terminal's guard, or the end of the process).
#pragma once

#include <sys/types.h>
#include <cstdint>
#include <span>

#include "channels/output_undo.h"

namespace zembrax {

// The undo through POSIX calls, and the writes it notes. A signal handler
// cannot carry an object: every instance works on the process's one record
// of what to take back, one file at a time.
class PosixInterruptionUndo : public OutputUndo {
 public:
  // From now on an ending signal takes back what Write writes into the file
  // open as handle, output that starts at position, where overwritten were
  // the file's bytes from there to its end; also once handle is closed,
  // through a descriptor of the undo's own. A file that is not a regular
  // file (a device) keeps what it was given. Fails, nothing armed, when the
  // undo's descriptor could not be had.
  HostAnswer UndoOnInterruption(int handle, std::int64_t position,
                                std::span<const std::uint8_t> overwritten) override;
  // Ending signals leave the file as it is, with their earlier actions
  // back; the undo's own descriptor is closed.
  void KeepOnInterruption() override;
  // The run's lines are kept for good: from now on an ending signal that
  // comes while the undo is armed is ignored, so that a run that has begun
  // its report ends with it (a real fault still ends the process at once,
  // the lines kept).
  void KeepForGood() override;

  // One write() of bytes to fd. Into the armed file, the ending signals
  // wait until the range it landed on is noted. Answers as write() does;
  // throws std::bad_alloc, with nothing written, when there is no memory to
  // note it.
  ssize_t Write(int fd, std::span<const std::uint8_t> bytes);
  // fd is about to be closed: writes through its number are the armed
  // file's no more, while the undo stays armed.
  void HandleClosing(int fd);
};

}  // namespace zembrax
