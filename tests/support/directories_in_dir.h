// The real host directories with a test's directory standing in for the
// working directory, so relative DOS names land there without changing the
// process; names pass to the host as bytes unless an encoding is given. The
// one double for where files are on disk, for the channels and the search.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "directories/posix_host_directories.h"
#include "text/host_encoding.h"

namespace zembrax::testing {

class DirectoriesInDir : public PosixHostDirectories {
 public:
  explicit DirectoriesInDir(std::string cwd, HostEncoding encoding = HostEncoding::kBytes)
      : PosixHostDirectories(encoding), cwd_(std::move(cwd)) {}
  std::optional<std::string> WorkingDirectory() override { return cwd_; }
  // From now on the working directory is gone.
  void RemoveWorkingDirectory() { cwd_.reset(); }

 private:
  std::optional<std::string> cwd_;
};

}  // namespace zembrax::testing
