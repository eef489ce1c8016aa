// The command line as the run reads it.
#pragma once

#include <string>

namespace zembrax {

// The arguments after the program's name joined with one blank each, as a
// DOS command tail would have held them.
std::string CommandLineText(int argc, const char* const* argv);

// The text the run consults: leading blanks removed, cut before the first
// CR or zero byte, a-z upper-cased; trailing blanks are kept.
std::string ReadCommandLine(const std::string& text);

}  // namespace zembrax
