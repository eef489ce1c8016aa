// The host's directories as DOS names see them: the one seam through which
// both the channels and the directory search reach the host's directory
// entries, so tests can put an in-memory tree in its place.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "directories/entry_stream.h"

namespace zembrax {

class HostDirectories {
 public:
  virtual ~HostDirectories() = default;

  // The process's working directory as the host spells it; none when it is gone.
  virtual std::optional<std::string> WorkingDirectory() = 0;
  // The entries of a host directory, those without a CP437 form left out.
  // None when it cannot be read.
  virtual std::unique_ptr<EntryStream> Read(const std::string& host_directory) = 0;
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
