// The one-line editor behind a prompt: typing inserts, with Backspace,
// Delete, Left, Right, Home, End and Esc for editing and Enter to finish.
#pragma once

#include <cstdint>
#include <string>

namespace zembrax {

class Console;

// Shows the prompt and edits one line of at most max_length characters behind
// it; after Enter stores the line, blanks kept, in result and returns true.
// When the prompt and field cannot fit, prints why and returns false, and the
// caller ends the run. EndOfInput from the keyboard passes through.
// Kept: max_length is 16 bits wide, as the caller's 59 less the base name is.
bool KREAD(const std::string& prompt, std::string& result, std::int16_t max_length,
           Console& console);

}  // namespace zembrax
