// The host side of a DOS find: which host directory a drive and path select,
// and the entries of it that DOS would see.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "directories/host_directories.h"

namespace zembrax {

// The host path of the directory that a DOS drive and path (such as "C:",
// "..\SUB\" or "" for the current one) select, relative names put behind
// cwd (a host path as the host spells it); none when it does not exist, is
// no directory, fails the name rules or has a component that names case
// twins, one of them spelt exactly or not.
std::optional<std::string> HostDirectoryOf(const std::string& dos_directory, const std::string& cwd,
                                           HostDirectories& directories);

// The entries of a host directory whose DOS names are 8.3 names, so the
// channel layer could open them; every spelling of a name is one entry, in
// the host's byte order. None when the directory cannot be listed.
std::optional<std::vector<HostEntry>> ListShortEntries(const std::string& host_directory,
                                                       HostDirectories& directories);

}  // namespace zembrax
