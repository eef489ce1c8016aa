// The host side of a DOS find: which host directory a drive and path select,
// and which of its entries DOS would see.
#pragma once

#include <optional>
#include <string>

#include "directories/host_directories.h"

namespace zembrax {

// The host path of the directory that a DOS drive and path (such as "C:",
// "..\SUB\" or "" for the current one) select, relative names put behind
// cwd (a host path as the host spells it); none when it does not exist, is
// no directory, fails the name rules or has a component that names case
// twins, one of them spelt exactly or not.
std::optional<std::string> HostDirectoryOf(const std::string& dos_directory, const std::string& cwd,
                                           HostDirectories& directories);

// Whether an entry's DOS name is an 8.3 name, so the channel layer could
// open it: the name rules, applied to it alone, leave it as it is (no cut,
// no dropped dot, no bad character).
bool IsShortName(const std::string& dos_name);

}  // namespace zembrax
