// Screen preparation at the start of a run.
#pragma once

namespace zembrax {

class Console;

// Makes rows 1 to 25 the text window and puts the cursor back at column 1
// of the row it stood on, so the run's output starts below the shell's.
void SCRINIT(Console& console);

}  // namespace zembrax
