/*
 * Finds the host entry that a DOS name component stands for in one directory, where several host
 * names may differ only in letter case. One lookup lets an exact spelling win over its twins; the
 * other counts the twins first and turns to the exact spelling only when the listing gave no
 * candidate. In both, an absent entry is an empty result, while a choice between several is thrown
 * as kBadFileName.
 */
#include "directories/component_lookup.h"

#include <cstdint>
#include <utility>

#include "directories/dos_attributes.h"
#include "errors/error_table.h"
#include "errors/failure.h"

namespace zembrax {

std::string HostPathIn(const std::string& host_directory, const std::string& host_name) {
  // The root already is the slash, so it is dropped: "/" and "x" give "/x", not "//x".
  return (host_directory == "/" ? "" : host_directory) + "/" + host_name;
}

std::vector<HostEntry> EntriesNamed(HostDirectories& directories, const std::string& host_directory,
                                    const std::string& component) {
  std::vector<HostEntry> named;
  if (auto entries = directories.List(host_directory)) {
    for (HostEntry& entry : *entries) {
      // dos_name is upper-cased, so a component with lower-case letters matches nothing here.
      if (entry.dos_name == component) {
        named.push_back(std::move(entry));
      }
    }
  }
  return named;
}

std::optional<std::string> EntryMeant(HostDirectories& directories,
                                      const std::string& host_directory,
                                      const std::string& component) {
  // Asked first by itself, so a directory that may be searched but not
  // listed still leads to it.
  std::string exact = directories.Spelling(component);
  if (directories.Exists(HostPathIn(host_directory, exact))) {
    return exact;
  }
  std::vector<HostEntry> named = EntriesNamed(directories, host_directory, component);
  if (named.size() > 1) {
    throw Failure(kBadFileName);
  }
  if (named.empty()) {
    return std::nullopt;
  }
  return std::move(named.front().host_name);
}

std::optional<std::string> OnlyEntryNamed(HostDirectories& directories,
                                          const std::string& host_directory,
                                          const std::string& component, EntryKind kind) {
  std::vector<HostEntry> named = EntriesNamed(directories, host_directory, component);
  if (kind == EntryKind::kFile) {
    // As the directory search sees them: what leads to no file is not one.
    std::erase_if(named, [&](const HostEntry& entry) {
      // Directories and dead links go before the count, so a file beside a directory of the same
      // DOS name is still the only one.
      const std::optional<std::uint8_t> attribute =
          directories.AttributeOf(HostPathIn(host_directory, entry.host_name));
      return !attribute || (*attribute & kDirectoryAttribute) != 0;
    });
  }
  if (named.size() > 1) {
    throw Failure(kBadFileName);
  }
  if (named.size() == 1) {
    return std::move(named.front().host_name);
  }
  // This step does not look at kind, so the entry returned may be a directory even when a file was
  // asked for.
  return EntryMeant(directories, host_directory, component);
}

}  // namespace zembrax
