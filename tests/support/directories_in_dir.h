// The real host directories with a test's directory standing in for the
// working directory, so relative DOS names land there without changing the
// process; names pass to the host as bytes unless an encoding is given.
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

 private:
  std::string cwd_;
};

}  // namespace zembrax::testing
