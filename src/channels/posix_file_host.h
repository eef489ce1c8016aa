// The host's files through POSIX calls.
#pragma once

#include "channels/file_host.h"
#include "channels/interruption_undo.h"

namespace zembrax {

class PosixFileHost : public FileHost {
 public:
  // Writes and closes through undo, which notes the writes into the file
  // it is armed on; undo must outlive the host.
  explicit PosixFileHost(PosixInterruptionUndo& undo) : undo_(undo) {}

  HostAnswer Open(const std::string& host_path, HostAccess access) override;
  HostAnswer Lock(int handle) override;
  HostAnswer Create(const std::string& host_path) override;
  HostAnswer Close(int handle) override;
  HostAnswer Sync(int handle) override;
  HostAnswer SizeOf(int handle) override;
  HostAnswer ReadAt(int handle, std::int64_t offset, std::span<std::uint8_t> bytes) override;
  void ReadEachAt(int handle, std::int64_t first, std::int64_t last, std::span<std::uint8_t> bytes,
                  PositionedReads& reads) override;
  HostAnswer Seek(int handle, std::int64_t offset) override;
  HostAnswer WriteAtEnd(int handle) override;
  HostAnswer Write(int handle, std::span<const std::uint8_t> bytes) override;
  std::optional<FileIdentity> IdentityOf(int handle) override;
  std::vector<FileIdentity> StandardOutputFiles() override;

 private:
  PosixInterruptionUndo& undo_;
};

}  // namespace zembrax
