// The host side of a DOS find: which host directory a name's drive and path
// select, and the pattern its last component leaves.
#pragma once

#include <optional>
#include <string>

#include "directories/host_directories.h"

namespace zembrax {

struct FindTarget {
  std::string host_directory;
  // The last component as the name rules left it, wildcards and all.
  std::string pattern;
};

// What a find's name (such as "C:..\SUB\*.COM") selects, normalised as an
// open normalises it, relative names put behind the working directory: none
// when that is needed and gone, or when the folder fails the name rules, does
// not exist, is no directory or has a component that names case twins, one
// of them spelt exactly or not.
std::optional<FindTarget> FindTargetOf(const std::string& name, HostDirectories& directories);

}  // namespace zembrax
