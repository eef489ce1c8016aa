// The host's files through POSIX calls, DOS names resolved with the name rules.
#pragma once

#include "channels/file_host.h"
#include "directories/posix_host_directories.h"
#include "text/host_encoding.h"

namespace zembrax {

class PosixFileHost : public FileHost {
 public:
  // Names are spelt on the host as encoding says.
  explicit PosixFileHost(HostEncoding encoding) : directories_(encoding) {}

  std::optional<std::string> CurrentDirectory() override;
  std::string Locate(const ResolvedName& name) override;
  std::string LocateExisting(const ResolvedName& name) override;
  HostAnswer Open(const std::string& host_path, HostAccess access) override;
  HostAnswer Lock(int handle) override;
  HostAnswer Create(const std::string& host_path) override;
  HostAnswer Close(int handle) override;
  HostAnswer Sync(int handle) override;
  HostAnswer SizeOf(int handle) override;
  HostAnswer ReadAt(int handle, std::int64_t offset, std::span<std::uint8_t> bytes) override;
  HostAnswer Seek(int handle, std::int64_t offset) override;
  HostAnswer WriteAtEnd(int handle) override;
  HostAnswer Write(int handle, std::span<const std::uint8_t> bytes) override;
  std::optional<FileIdentity> IdentityOf(const std::string& host_path) override;
  std::optional<FileIdentity> IdentityOf(int handle) override;
  std::vector<FileIdentity> StandardOutputFiles() override;
  HostAnswer UndoOnInterruption(int handle, std::int64_t position,
                                std::span<const std::uint8_t> overwritten) override;
  void KeepOnInterruption() override;

 private:
  PosixHostDirectories directories_;
};

}  // namespace zembrax
