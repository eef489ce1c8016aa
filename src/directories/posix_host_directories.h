// The host's directories through the file system, names spelt as the
// locale's encoding says.
#pragma once

#include <sys/types.h>

#include "directories/host_directories.h"
#include "text/host_encoding.h"

namespace zembrax {

// Whether a host entry's mode marks it read-only for every user, root too:
// a clear owner's write bit is how file servers keep DOS's read-only
// attribute, which bound every program.
bool IsMarkedReadOnly(mode_t mode);

class PosixHostDirectories : public HostDirectories {
 public:
  explicit PosixHostDirectories(HostEncoding encoding) : encoding_(encoding) {}

  std::optional<std::string> WorkingDirectory() override;
  std::unique_ptr<EntryStream> Read(const std::string& host_directory) override;
  bool Exists(const std::string& host_path) override;
  std::optional<std::uint8_t> AttributeOf(const std::string& host_path) override;
  std::string Spelling(const std::string& name) override;

 private:
  HostEncoding encoding_;
};

}  // namespace zembrax
