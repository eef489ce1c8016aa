// The real file host with a test's directory standing in for the working
// directory, so relative DOS names land there without changing the process;
// names pass to the host as bytes unless an encoding is given.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "channels/posix_file_host.h"
#include "text/host_encoding.h"

namespace zembrax::testing {

class HostInDir : public PosixFileHost {
 public:
  explicit HostInDir(std::string cwd, HostEncoding encoding = HostEncoding::kBytes)
      : PosixFileHost(encoding), cwd_(std::move(cwd)) {}
  std::optional<std::string> CurrentDirectory() override { return cwd_; }

 private:
  std::string cwd_;
};

}  // namespace zembrax::testing
