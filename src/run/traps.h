// The three failure traps: which one is in force, and the lines each
// prints for a failure.
#pragma once

#include "run/stage.h"

namespace zembrax {

class Console;

enum class Trap { kNone, kInitial, kPreCheck, kStaged };

class FailureTraps {
 public:
  // From now on a failure goes to this trap.
  void Arm(Trap trap) { armed_ = trap; }

  // No trap takes over any more: set when a trap runs and at the end of run.
  void StopTrapping() { stopped_ = true; }

  // Whether a failure may still be handed to a trap.
  bool Trapping() const { return !stopped_ && armed_ != Trap::kNone; }

  // Prints the armed trap's message for the error number (the staged trap
  // chooses its first line by the stage) and stops trapping.
  void Report(int error_number, Stage stage, Console& console);

 private:
  Trap armed_ = Trap::kNone;
  bool stopped_ = false;
};

// What the initial trap prints for running out of memory.
inline constexpr char kNotEnoughMemory[] = "not enough memory !";

// Reports a failure as the initial trap does; also for one that no trap
// covers, before the run flow arms one or after they stopped.
void ReportAsInitialTrap(int error_number, Console& console);

// Reports a failure while the end of run closes the channels, which no trap
// covers: what was lost is still said rather than the run ending silently.
void ReportFailureAtEnd(int error_number, Console& console);

}  // namespace zembrax
