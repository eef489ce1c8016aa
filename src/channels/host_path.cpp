/*
 * Walks the backslash-separated part of a resolved name down from its host start, one component at
 * a time, joining on either the existing entry found there or the directories' own spelling.
 */
#include "channels/host_path.h"

#include <optional>
#include <string_view>

#include "directories/component_lookup.h"

namespace zembrax {

std::string HostPathOf(const ResolvedName& name, HostDirectories& directories) {
  std::string host = name.host_start;
  bool parent_exists = true;
  std::string_view rest = name.own_path;
  while (!rest.empty()) {
    const std::size_t separator = rest.find('\\');
    const std::string component(rest.substr(0, separator));
    rest = separator == std::string_view::npos ? "" : rest.substr(separator + 1);
    std::optional<std::string> entry;
    if (parent_exists) {
      entry = EntryMeant(directories, host, component);
    }
    // Once one component is missing, nothing below it is looked up.
    parent_exists = entry.has_value();
    host = HostPathIn(host, entry ? *entry : directories.Spelling(component));
  }
  return host;
}

}  // namespace zembrax
