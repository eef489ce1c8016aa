// Turning the input name as the user gave it into the name the run uses,
// with the base name of the default output name.
#pragma once

#include <string>

namespace zembrax {

class Console;
class DirectorySearch;

// Upper-cases and trims name, sets base_name, adds ".COM" when the name has
// no "." and searches for it. True when exactly one entry matched; name then
// ends with the zero byte the search appended. Otherwise prints
// "no .COM file !" (empty name) or ".COM File not found !" and returns false:
// the run must end.
bool CHKCOM(std::string& name, std::string& base_name, Console& console, DirectorySearch& search);

}  // namespace zembrax
