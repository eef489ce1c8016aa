// The host's directories as DOS names see them: the one seam through which
// both the channels and the directory search reach the host's directory
// entries, so tests can put an in-memory tree in its place.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zembrax {

// One entry of a host directory that has a CP437 form.
struct HostEntry {
  // Its name in CP437 with a-z upper-cased: the DOS name component that
  // names it, since components are found without regard to letter case.
  std::string dos_name;
  // Its spelling on the host.
  std::string host_name;

  bool operator==(const HostEntry&) const = default;
};

class HostDirectories {
 public:
  virtual ~HostDirectories() = default;

  // The process's working directory as the host spells it; none when it is gone.
  virtual std::optional<std::string> WorkingDirectory() = 0;
  // The entries of a host directory in the byte order of their host spellings;
  // entries without a CP437 form are left out. None when it cannot be listed.
  virtual std::optional<std::vector<HostEntry>> List(const std::string& host_directory) = 0;
  // Whether anything, a link that leads nowhere included, is at host_path.
  virtual bool Exists(const std::string& host_path) = 0;
  // The attribute byte of what host_path leads to (see dos_attributes.h):
  // directory 10h, anything else 20h, plus 01h when the user may not write it
  // or its owner's write bit is clear. None when it has gone or is a link
  // that leads nowhere.
  virtual std::optional<std::uint8_t> AttributeOf(const std::string& host_path) = 0;
  // How the host spells a CP437 name.
  virtual std::string Spelling(const std::string& name) = 0;
};

}  // namespace zembrax
