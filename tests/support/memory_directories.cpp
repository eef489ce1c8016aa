/*
 * Holds a directory tree in memory as one sorted map from absolute path to attribute, where a path
 * without an attribute is a dangling link. Adding an entry also adds the directories above it, and
 * reading a directory walks the stretch of the map that starts with its path. Streams read the
 * live map, so changes made between two steps can show in a reading.
 */
#include "support/memory_directories.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <utility>

#include "names/component_lookup.h"
#include "text/dos_text.h"

namespace zembrax::testing {

MemoryDirectories::MemoryDirectories(std::string working_directory)
    : working_directory_(std::move(working_directory)) {
  // The root is entered by hand, since AddFolders skips the leading slash.
  nodes_["/"] = kDirectoryAttribute;
  AddDirectory(*working_directory_);
}

void MemoryDirectories::AddFile(const std::string& host_path, std::uint8_t attribute) {
  Add(host_path, attribute);
}

void MemoryDirectories::AddDirectory(const std::string& host_path) {
  Add(host_path, kDirectoryAttribute);
}

void MemoryDirectories::AddDanglingLink(const std::string& host_path) {
  Add(host_path, std::nullopt);
}

namespace {

// The tree's entries below one directory, read on from the map as it is at
// each step, as a host directory is read while others change it.
class Stream : public EntryStream {
 public:
  using Nodes = std::map<std::string, std::optional<std::uint8_t>>;

  // A stream that fails after entries_given entries, if one is given.
  Stream(const Nodes& nodes, std::string prefix, std::optional<std::size_t> entries_given)
      : nodes_(nodes),
        prefix_(std::move(prefix)),
        next_(nodes.upper_bound(prefix_)),
        entries_left_(entries_given) {}

  const HostEntry* Next() override {
    // Without a limit this comparison is false, so the stream does not fail. With a limit of 2,
    // two calls can give entries and the third fails, even if the directory holds no more.
    if (entries_left_ == 0) {
      failed_ = true;
      return nullptr;
    }
    // The map keeps paths in byte order, so the entries come in it too.
    for (; next_ != nodes_.end() && next_->first.starts_with(prefix_); ++next_) {
      const std::string& path = next_->first;
      // Under the prefix "/a/", "/a/b" is given but "/a/b/c" is passed over, as it lies deeper.
      if (path.find('/', prefix_.size()) == std::string::npos) {
        entry_.host_name = path.substr(prefix_.size());
        entry_.dos_name = UpperCase(entry_.host_name);
        // The return leaves the loop before its own step, so the position must move on here.
        ++next_;
        if (entries_left_) {
          --*entries_left_;
        }
        // The same entry is filled again by later calls, so a caller must copy what it wants to
        // keep.
        return &entry_;
      }
    }
    return nullptr;
  }

  bool Failed() const override { return failed_; }

 private:
  // Refers to the directories' own map, so the stream must not outlive them.
  const Nodes& nodes_;
  std::string prefix_;
  // Insertions leave a map's iterators valid; erasing the entry this one stands on would not.
  Nodes::const_iterator next_;
  std::optional<std::size_t> entries_left_;
  bool failed_ = false;
  HostEntry entry_;
};

}  // namespace

std::unique_ptr<EntryStream> MemoryDirectories::Read(const std::string& host_directory) {
  const auto directory = nodes_.find(host_directory);
  // Files and dangling links cannot be read as directories either.
  if (directory == nodes_.end() || directory->second != kDirectoryAttribute) {
    return nullptr;
  }
  const auto broken = broken_readings_.find(host_directory);
  // The root already ends in a slash; adding another would give "//", which matches no path.
  return std::make_unique<Stream>(
      nodes_, host_directory == "/" ? "/" : host_directory + "/",
      broken == broken_readings_.end() ? std::nullopt : std::optional(broken->second));
}

std::optional<std::uint8_t> MemoryDirectories::AttributeOf(const std::string& host_path) {
  const auto node = nodes_.find(host_path);
  // A dangling link gives nothing, just as a missing path does.
  return node == nodes_.end() ? std::nullopt : node->second;
}

void MemoryDirectories::Add(const std::string& host_path, std::optional<std::uint8_t> attribute) {
  const std::string path = Absolute(host_path);
  AddFolders(path);
  // Adding a path again replaces its attribute.
  nodes_[path] = attribute;
}

std::string MemoryDirectories::Absolute(const std::string& host_path) const {
  if (host_path.starts_with('/') || !working_directory_) {
    return host_path;
  }
  return HostPathIn(*working_directory_, host_path);
}

void MemoryDirectories::AddFolders(const std::string& host_path) {
  // The search starts after the leading slash: "/a/b/c" enters "/a" and "/a/b", but not the path
  // itself. An entry already at one of these becomes a directory.
  for (std::size_t slash = host_path.find('/', 1); slash != std::string::npos;
       slash = host_path.find('/', slash + 1)) {
    nodes_[host_path.substr(0, slash)] = kDirectoryAttribute;
  }
}

}  // namespace zembrax::testing
