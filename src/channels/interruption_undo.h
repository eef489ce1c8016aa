// Puts a file that is being written back as it was when a signal that ends
// the process (SIGINT, SIGTERM, SIGHUP, SIGQUIT) arrives, so an interrupted
// run leaves no part of its output behind. The signal then goes on to the
// action that was in force before, which ends the process.
#pragma once

#include <cstdint>
#include <span>

namespace zembrax {

// From now on an ending signal writes overwritten back at position in the
// file open as fd and cuts the file after them. One file at a time.
void ArmInterruptionUndo(int fd, std::int64_t position, std::span<const std::uint8_t> overwritten);

// Ending signals leave the file as it is, with their earlier actions back.
void DisarmInterruptionUndo();

}  // namespace zembrax
