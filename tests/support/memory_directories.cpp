/*
 * Keeps the tree as one flat map from absolute path to attribute, with no linked nodes. The Add
 * calls resolve a path, create the folders above it and store the entry; List finds a folder's
 * children by comparing path prefixes. Lookups take the path as given, so they need an absolute
 * one.
 */
#include "support/memory_directories.h"

#include <utility>

#include "directories/component_lookup.h"
#include "text/dos_text.h"

namespace zembrax::testing {

MemoryDirectories::MemoryDirectories(std::string working_directory)
    : working_directory_(std::move(working_directory)) {
  // AddFolders starts looking after the first slash and never creates the root, so it is put in
  // here.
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

std::optional<std::vector<HostEntry>> MemoryDirectories::List(const std::string& host_directory) {
  const auto directory = nodes_.find(host_directory);
  // A missing path, a file and a dangling link all fail this test; an empty directory passes and
  // gives an empty list.
  if (directory == nodes_.end() || directory->second != kDirectoryAttribute) {
    return std::nullopt;
  }
  const std::string prefix = host_directory == "/" ? "/" : host_directory + "/";
  std::vector<HostEntry> entries;
  // The map keeps paths in byte order, so the entries come in it too.
  for (const auto& [path, attribute] : nodes_) {
    // Direct children only: for "/a", the path "/a/b" is listed and "/a/b/c" is not.
    if (path.size() > prefix.size() && path.starts_with(prefix) &&
        path.find('/', prefix.size()) == std::string::npos) {
      const std::string name = path.substr(prefix.size());
      entries.push_back({UpperCase(name), name});
    }
  }
  return entries;
}

std::optional<std::uint8_t> MemoryDirectories::AttributeOf(const std::string& host_path) {
  const auto node = nodes_.find(host_path);
  // A dangling link gives nullopt just as an unknown path does; Exists tells them apart.
  return node == nodes_.end() ? std::nullopt : node->second;
}

void MemoryDirectories::Add(const std::string& host_path, std::optional<std::uint8_t> attribute) {
  const std::string path = Absolute(host_path);
  AddFolders(path);
  nodes_[path] = attribute;
}

std::string MemoryDirectories::Absolute(const std::string& host_path) const {
  if (host_path.starts_with('/') || !working_directory_) {
    return host_path;
  }
  return HostPathIn(*working_directory_, host_path);
}

void MemoryDirectories::AddFolders(const std::string& host_path) {
  // "/a/b/c" yields "/a" and "/a/b"; the last part is left to the caller.
  for (std::size_t slash = host_path.find('/', 1); slash != std::string::npos;
       slash = host_path.find('/', slash + 1)) {
    nodes_[host_path.substr(0, slash)] = kDirectoryAttribute;
  }
}

}  // namespace zembrax::testing
