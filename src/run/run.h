// One run of the converter, from the banner to the end of run.
#pragma once

#include <string>

namespace zembrax {

class Channels;
class Console;
class DirectorySearch;

// Runs the converter on the command-line text (as the host handed it over).
// Every path, a failure included, ends here through the end of run: the
// channels are closed and the function returns the exit status, 0 when the
// report or the help text was printed, 1 after a failure message or when the
// input ended at a prompt.
int Run(const std::string& command_line_text, Console& console, Channels& channels,
        DirectorySearch& search);

}  // namespace zembrax
