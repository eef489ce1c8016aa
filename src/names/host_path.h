// Where a resolved DOS name is on the host.
#pragma once

#include <string>

#include "directories/host_directories.h"
#include "names/component_lookup.h"
#include "names/dos_names.h"

namespace zembrax {

// The host path of a resolved name: below its start, each existing component
// is the entry it names without regard to letter case (see EntryMeant);
// components that do not exist keep the DOS spelling, as a file to be created
// gets it. Throws Failure 64 (bad name) when a component names several case
// twins and none is spelt exactly.
std::string HostPathOf(const ResolvedName& name, HostDirectories& directories);

// The host path of the existing entry that a resolved name means, for reading
// only, as the directory search saw it: as HostPathOf, but each component
// must name one entry alone, spelt exactly or not (see OnlyEntryNamed); the
// last one must be of last_kind (a folder is never the input file). Throws
// Failure 64 (bad name) when a component names several.
std::string HostPathOfExisting(const ResolvedName& name, HostDirectories& directories,
                               EntryKind last_kind);

}  // namespace zembrax
