#include "lookup/host_directory.h"

#include <cstdint>

#include "directories/dos_attributes.h"
#include "errors/failure.h"
#include "names/dos_names.h"
#include "names/host_path.h"

namespace zembrax {

bool IsShortName(const std::string& dos_name) {
  if (dos_name.find('\\') != std::string::npos) {
    return false;
  }
  try {
    return ResolveName(dos_name, "/") == ResolvedName{"/", dos_name};
  } catch (const Failure&) {
    return false;
  }
}

std::optional<std::string> HostDirectoryOf(const std::string& dos_directory, const std::string& cwd,
                                           HostDirectories& directories) {
  std::string host_path;
  try {
    // The rule the input's open applies, so the entry counted here is the
    // one it then opens: a folder with case twins on the path is none.
    host_path = HostPathOfExisting(ResolveName(dos_directory, cwd), directories, EntryKind::kAny);
  } catch (const Failure&) {
    return std::nullopt;
  }
  const std::optional<std::uint8_t> attribute = directories.AttributeOf(host_path);
  if (!attribute || (*attribute & kDirectoryAttribute) == 0) {
    return std::nullopt;
  }
  return host_path;
}

}  // namespace zembrax
