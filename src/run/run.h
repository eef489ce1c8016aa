// One run of the converter, from the banner to the end of run.
#pragma once

#include <string>

namespace zembrax {

class Channels;
class Console;
class DirectorySearch;

// How a run ended.
struct RunEnd {
  // 0 when the report or the help text was printed, 1 after a failure
  // message or when the input ended at a prompt.
  int exit_status;
  // For an exit status of 1, what went wrong as one line: the failure
  // message with its ecode, or that the input ended at a prompt.
  std::string why;
};

// Runs the converter on the command-line text (as the host handed it over).
// Every path, a failure included, ends here through the end of run: the
// channels are closed and the function says how the run ended.
RunEnd Run(const std::string& command_line_text, Console& console, Channels& channels,
           DirectorySearch& search);

}  // namespace zembrax
