/*
 * Builds a host path by walking a resolved name one component at a time, starting from the host
 * directory it is relative to. Both public functions share this walk and differ only in the rule
 * that picks the entry for a component. What the rule finds becomes the directory in which the
 * next component is looked up.
 */
#include "names/host_path.h"

#include <functional>
#include <optional>
#include <string_view>

#include "names/component_lookup.h"

namespace zembrax {
namespace {

// The host spelling of the entry that a component names in a host directory,
// told whether it is the name's last; none when nothing is named.
using EntryRule = std::function<std::optional<std::string>(
    const std::string& host_directory, const std::string& component, bool last)>;

std::string HostPathBy(const ResolvedName& name, HostDirectories& directories,
                       const EntryRule& entry_named) {
  std::string host = name.host_start;
  bool parent_exists = true;
  std::string_view rest = name.own_path;
  while (!rest.empty()) {
    const std::size_t separator = rest.find('\\');
    const std::string component(rest.substr(0, separator));
    rest = separator == std::string_view::npos ? "" : rest.substr(separator + 1);
    std::optional<std::string> entry;
    // Once one component is missing, entry stays empty for all that follow, so nothing is looked
    // up below it: with only "tools" present, TOOLS\NEW\X.BAS becomes tools/NEW/X.BAS.
    if (parent_exists) {
      entry = entry_named(host, component, rest.empty());
    }
    parent_exists = entry.has_value();
    host = HostPathIn(host, entry ? *entry : directories.Spelling(component));
  }
  return host;
}

}  // namespace

std::string HostPathOf(const ResolvedName& name, HostDirectories& directories) {
  return HostPathBy(name, directories,
                    [&](const std::string& host_directory, const std::string& component, bool) {
                      return EntryMeant(directories, host_directory, component);
                    });
}

std::string HostPathOfExisting(const ResolvedName& name, HostDirectories& directories,
                               EntryKind last_kind) {
  return HostPathBy(
      name, directories,
      [&](const std::string& host_directory, const std::string& component, bool last) {
        // The kind is demanded of the last component only; those before it pass with any kind.
        return OnlyEntryNamed(directories, host_directory, component,
                              last ? last_kind : EntryKind::kAny);
      });
}

}  // namespace zembrax
