// The command line as the run reads it.
#pragma once

#include <string>

#include "text/host_encoding.h"

namespace zembrax {

// The arguments after the program's name joined with one blank each, as a
// DOS command tail would have held them: in CP437, each character that has
// no CP437 form kept as kNoCp437Form, so that a name holding one is refused.
std::string CommandLineText(int argc, const char* const* argv, HostEncoding encoding);

// The text the run consults: leading blanks removed, cut before the first
// CR or zero byte, a-z upper-cased; trailing blanks are kept.
std::string ReadCommandLine(const std::string& text);

// Whether the command line is exactly "--help", the help request every Linux
// user tries first: the program then prints the help as plain text instead
// of running.
bool AsksForHelp(const std::string& text);

// Whether the command line is exactly "--version": the program then prints
// its version line instead of running.
bool AsksForVersion(const std::string& text);

}  // namespace zembrax
