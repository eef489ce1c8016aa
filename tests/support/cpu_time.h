// The CPU time a process uses, read from outside it: what shows a program
// that spins where it should wait, without timing the program itself.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>

namespace zembrax::testing {

// User and system CPU time that process pid has used so far (an ended one
// that was not waited for too); nothing once it is gone.
std::optional<std::chrono::milliseconds> CpuTimeOf(pid_t pid);

// The CPU time process pid uses while the test watches it for watched;
// nothing when it ends meanwhile or cannot be watched.
std::optional<std::chrono::milliseconds> CpuTimeWhileWatched(pid_t pid,
                                                             std::chrono::milliseconds watched);

// Waits for a child as WaitForChild does, but kills it and fails the test
// once it has used more than cpu_limit of CPU time (it spins) or lived for
// watchdog (it hangs); -1 then.
int WaitForChildWithin(pid_t child, std::chrono::milliseconds cpu_limit,
                       std::chrono::seconds watchdog = std::chrono::seconds(120));

}  // namespace zembrax::testing
