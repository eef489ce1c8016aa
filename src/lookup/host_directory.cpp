#include "lookup/host_directory.h"

#include <cstdint>
#include <utility>

#include "directories/dos_attributes.h"
#include "errors/failure.h"
#include "names/dos_names.h"
#include "names/host_path.h"

namespace zembrax {

std::optional<FindTarget> FindTargetOf(const std::string& name, HostDirectories& directories) {
  const std::optional<std::string> cwd =
      DirectoryToResolveIn(name, [&] { return directories.WorkingDirectory(); });
  if (!cwd) {
    return std::nullopt;
  }
  FindTarget target;
  try {
    NormalisedName normalised = NormaliseName(name, *cwd);
    // The rule the input's open applies, so the entry counted here is the
    // one it then opens: a folder with case twins on the path is none.
    target.host_directory = HostPathOfExisting(normalised.folder, directories, EntryKind::kAny);
    target.pattern = std::move(normalised.last);
  } catch (const Failure&) {
    return std::nullopt;
  }
  const std::optional<std::uint8_t> attribute = directories.AttributeOf(target.host_directory);
  if (!attribute || (*attribute & kDirectoryAttribute) == 0) {
    return std::nullopt;
  }
  return target;
}

}  // namespace zembrax
