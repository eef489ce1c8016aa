// An in-memory tree of host directories, so the directory search and the
// case-blind lookup run without a disk. Host names are spelt as bytes, and
// each entry's DOS name is its name with a-z upper-cased.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "directories/dos_attributes.h"
#include "directories/host_directories.h"

namespace zembrax::testing {

class MemoryDirectories : public HostDirectories {
 public:
  // A tree holding only the root and the folders of working_directory (a
  // host path such as "/home/ann"), which is the working directory.
  explicit MemoryDirectories(std::string working_directory = "/work");

  // Puts a file at host_path, relative ones below the working directory, with
  // the folders above it; attribute 20h unless another is given.
  void AddFile(const std::string& host_path, std::uint8_t attribute = kArchiveAttribute);
  // Puts a directory at host_path, with the folders above it.
  void AddDirectory(const std::string& host_path);
  // Puts a link that leads nowhere at host_path.
  void AddDanglingLink(const std::string& host_path);
  // From now on the working directory is gone.
  void RemoveWorkingDirectory() { working_directory_.reset(); }
  // From now on a reading of the directory at host_path fails once it has
  // given that many entries, as a disk's error would end it.
  void BreakReading(const std::string& host_path, std::size_t entries_given) {
    broken_readings_[Absolute(host_path)] = entries_given;
  }

  std::optional<std::string> WorkingDirectory() override { return working_directory_; }
  // The entries below host_directory in the byte order of their names.
  std::unique_ptr<EntryStream> Read(const std::string& host_directory) override;
  bool Exists(const std::string& host_path) override { return nodes_.contains(host_path); }
  std::optional<std::uint8_t> AttributeOf(const std::string& host_path) override;
  std::string Spelling(const std::string& name) override { return name; }

 protected:
  // host_path, a relative one taken below the working directory.
  std::string Absolute(const std::string& host_path) const;

 private:
  // Puts host_path in the tree with its attribute (none: a dangling link).
  void Add(const std::string& host_path, std::optional<std::uint8_t> attribute);
  void AddFolders(const std::string& host_path);

  std::optional<std::string> working_directory_;
  // The directories whose reading fails, and after how many entries.
  std::map<std::string, std::size_t> broken_readings_;
  // Every path in the tree and its attribute byte; none for a dangling link.
  std::map<std::string, std::optional<std::uint8_t>> nodes_;
};

}  // namespace zembrax::testing
