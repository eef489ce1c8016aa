// Which host entries a DOS name component names: the rule the channels and
// the directory search share.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "directories/host_directories.h"

namespace zembrax {

// host_directory's path joined with an entry's host spelling.
std::string HostPathIn(const std::string& host_directory, const std::string& host_name);

// Every entry of host_directory that component (upper case, CP437) names:
// the exact spelling and its case twins alike, in the order the directory
// keeps them. None listed when the directory cannot be read.
std::vector<HostEntry> EntriesNamed(HostDirectories& directories, const std::string& host_directory,
                                    const std::string& component);

// The host spelling of the one entry that component names: the exact
// spelling (upper case) when it exists, else the only entry that component
// names; none when nothing is named. Throws Failure 64 (bad name) when
// several case twins and no exact spelling are there: on Linux they are
// different files, and which one was meant is unknown.
std::optional<std::string> EntryMeant(HostDirectories& directories,
                                      const std::string& host_directory,
                                      const std::string& component);

// What an entry that is only read must be: any entry (a folder on the path),
// or a file, where folders and links that lead nowhere do not count.
enum class EntryKind { kAny, kFile };

// The host spelling of the one entry of that kind that component names,
// whatever its spelling: several fail with 64 (bad name) even when one is
// spelt exactly, since which of them a search counted is unknown. When none
// counts, or the directory cannot be listed, the entry is as EntryMeant says.
std::optional<std::string> OnlyEntryNamed(HostDirectories& directories,
                                          const std::string& host_directory,
                                          const std::string& component, EntryKind kind);

}  // namespace zembrax
