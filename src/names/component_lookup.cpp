#include "names/component_lookup.h"

#include <cstdint>
#include <memory>
#include <utility>

#include "directories/dos_attributes.h"
#include "errors/error_table.h"
#include "errors/failure.h"

namespace zembrax {

std::string HostPathIn(const std::string& host_directory, const std::string& host_name) {
  return (host_directory == "/" ? "" : host_directory) + "/" + host_name;
}

std::vector<HostEntry> EntriesNamed(HostDirectories& directories, const std::string& host_directory,
                                    const std::string& component) {
  std::vector<HostEntry> named;
  const std::unique_ptr<EntryStream> entries = directories.Read(host_directory);
  if (!entries) {
    return named;
  }
  while (const HostEntry* entry = entries->Next()) {
    if (entry->dos_name == component) {
      named.push_back(*entry);
    }
  }
  if (entries->Failed()) {
    named.clear();
  }
  return named;
}

namespace {

// The exact spelling, when something has it. Asked by itself, so a directory
// that may be searched but not read still leads to it, and a name that
// exists costs no pass over its directory.
std::optional<std::string> ExistingExact(HostDirectories& directories,
                                         const std::string& host_directory,
                                         const std::string& component) {
  std::string exact = directories.Spelling(component);
  if (!directories.Exists(HostPathIn(host_directory, exact))) {
    return std::nullopt;
  }
  return exact;
}

// The entry meant when the exact spelling is not there: the only one named.
std::optional<std::string> OnlyOne(std::vector<HostEntry> named) {
  if (named.size() > 1) {
    throw Failure(kBadFileName);
  }
  if (named.empty()) {
    return std::nullopt;
  }
  return std::move(named.front().host_name);
}

}  // namespace

std::optional<std::string> EntryMeant(HostDirectories& directories,
                                      const std::string& host_directory,
                                      const std::string& component) {
  if (std::optional<std::string> exact = ExistingExact(directories, host_directory, component)) {
    return exact;
  }
  return OnlyOne(EntriesNamed(directories, host_directory, component));
}

std::optional<std::string> OnlyEntryNamed(HostDirectories& directories,
                                          const std::string& host_directory,
                                          const std::string& component, EntryKind kind) {
  // One pass serves both rules: the entries of the kind asked for, and
  // failing those, every entry named, as EntryMeant judges them.
  std::vector<HostEntry> named = EntriesNamed(directories, host_directory, component);
  std::vector<HostEntry> of_kind = named;
  if (kind == EntryKind::kFile) {
    // As the directory search sees them: what leads to no file is not one.
    std::erase_if(of_kind, [&](const HostEntry& entry) {
      const std::optional<std::uint8_t> attribute =
          directories.AttributeOf(HostPathIn(host_directory, entry.host_name));
      return !attribute || (*attribute & kDirectoryAttribute) != 0;
    });
  }
  if (of_kind.size() > 1) {
    throw Failure(kBadFileName);
  }
  if (of_kind.size() == 1) {
    return std::move(of_kind.front().host_name);
  }
  if (std::optional<std::string> exact = ExistingExact(directories, host_directory, component)) {
    return exact;
  }
  return OnlyOne(std::move(named));
}

}  // namespace zembrax
