// An in-memory disk: the host's files and directories over one tree, so
// the channels run without a disk. It logs what was opened for reading and
// what was made, in order. A file's identity is its own, however often it
// is opened; no file on it is the screen's.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "channels/file_host.h"
#include "directories/dos_attributes.h"
#include "support/memory_directories.h"

namespace zembrax::testing {

class MemoryDisk : public MemoryDirectories, public FileHost {
 public:
  using MemoryDirectories::MemoryDirectories;

  // Puts a file holding bytes at host_path, relative ones below the working
  // directory, with the folders above it; attribute 20h unless another is given.
  void AddFile(const std::string& host_path, std::string_view bytes,
               std::uint8_t attribute = kArchiveAttribute);
  // The bytes of the file at host_path; none when no file is there.
  std::optional<std::string> Contents(const std::string& host_path) const;

  std::vector<std::string> files_read;  // the host paths opened for reading only
  std::vector<std::string> files_made;  // the host paths Create made

  // A missing file, a folder and a read-only file opened for writing are
  // refused as the host refuses them.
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
  // A write past the end fills the gap with zeros, as the host does.
  HostAnswer Write(int handle, std::span<const std::uint8_t> bytes) override;
  std::optional<FileIdentity> IdentityOf(int handle) override;
  std::vector<FileIdentity> StandardOutputFiles() override { return {}; }

 private:
  struct File {
    std::string bytes;
    ino_t inode;
  };
  struct Handle {
    std::string path;
    HostAccess access;
    std::int64_t position = 0;
    bool at_end = false;
  };

  void Put(const std::string& path, std::string_view bytes, std::uint8_t attribute);
  Handle* Find(int handle);
  File& FileOf(const Handle& open) { return files_.at(open.path); }

  std::map<std::string, File> files_;
  std::map<int, Handle> handles_;
  int next_handle_ = 3;
  ino_t next_inode_ = 1;
};

}  // namespace zembrax::testing
