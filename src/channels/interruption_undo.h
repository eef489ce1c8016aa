// Takes a run's own bytes back out of the file it is writing when a signal
// that ends the process arrives, so an interrupted run leaves no part of its
// output behind while whatever other programs wrote meanwhile stays. The
// signal then goes on to the action that was in force before (the
// terminal's guard, or the end of the process).
#pragma once

#include <sys/types.h>
#include <cstdint>
#include <span>

namespace zembrax {

// From now on an ending signal takes back what WriteForUndo writes into
// the file open as fd, output that starts at position, where overwritten
// were the file's bytes from there to its end; also once fd is closed,
// through a descriptor of the undo's own. One file at a time; a file that
// is not a regular file (a device) keeps what it was given. False, and
// nothing armed, when the undo's descriptor could not be had.
bool ArmInterruptionUndo(int fd, std::int64_t position, std::span<const std::uint8_t> overwritten);

// fd is about to be closed: writes through its number are the armed file's
// no more, while the undo stays armed.
void InterruptionUndoHandleClosing(int fd);

// One write() of bytes to fd. Into the armed file, the ending signals wait
// until the range it landed on is noted. Answers as write() does; throws
// std::bad_alloc, with nothing written, when there is no memory to note it.
ssize_t WriteForUndo(int fd, std::span<const std::uint8_t> bytes);

// The run's lines are kept for good: from now on an ending signal that
// comes while the undo is armed is ignored, so that a run that has begun
// its report ends with it (a real fault still ends the process at once,
// the lines kept).
void KeepInterruptedOutput();

// Ending signals leave the file as it is, with their earlier actions back;
// the undo's own descriptor is closed.
void DisarmInterruptionUndo();

}  // namespace zembrax
