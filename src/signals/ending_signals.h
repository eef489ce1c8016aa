// The signals that end the process unless a handler catches them: the one
// list that every part giving something back before the end (the terminal,
// an interrupted conversion's output) installs its handler on.
#pragma once

#include <csignal>
#include <span>

namespace zembrax {

// Every catchable signal whose default action ends the process (a core dump
// included), the real-time ones too. SIGPIPE and SIGXFSZ are not among
// them: the program ignores both, so that the write fails instead.
std::span<const int> EndingSignals();

// EndingSignals() as a set, for a handler's mask or to block them.
sigset_t EndingSignalSet();

// Blocks every ending signal for the rest of the process: one that comes
// stays pending, and is dropped when the process exits.
void BlockEndingSignals();

}  // namespace zembrax
