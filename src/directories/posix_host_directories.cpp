/*
 * Answers questions about directories from the file system, turning names to and from CP437 with
 * the one encoding given at construction. File system errors come back as an empty or false
 * result, not as exceptions. Attributes follow links while existence looks at the link itself,
 * which is why a link that leads nowhere exists but has no attribute.
 */
#include "directories/posix_host_directories.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "directories/dos_attributes.h"
#include "text/dos_text.h"

namespace zembrax {

namespace fs = std::filesystem;

bool IsMarkedReadOnly(mode_t mode) { return (mode & S_IWUSR) == 0; }

std::optional<std::string> PosixHostDirectories::WorkingDirectory() {
  std::error_code error;
  const fs::path cwd = fs::current_path(error);
  if (error) {
    return std::nullopt;
  }
  return cwd.string();
}

std::optional<std::vector<HostEntry>> PosixHostDirectories::List(
    const std::string& host_directory) {
  std::error_code error;
  std::vector<HostEntry> entries;
  for (fs::directory_iterator it(host_directory, error), end; it != end; it.increment(error)) {
    std::string host_name = it->path().filename().string();
    if (const std::optional<std::string> name = DosSpelling(host_name, encoding_)) {
      entries.push_back({UpperCase(*name), std::move(host_name)});
    }
  }
  // An error also turns the iterator into the end iterator, so the loop stops early; the partial
  // list is dropped here.
  if (error) {
    return std::nullopt;
  }
  std::sort(entries.begin(), entries.end(),
            [](const HostEntry& a, const HostEntry& b) { return a.host_name < b.host_name; });
  return entries;
}

bool PosixHostDirectories::Exists(const std::string& host_path) {
  std::error_code error;
  return fs::exists(fs::symlink_status(host_path, error));
}

std::optional<std::uint8_t> PosixHostDirectories::AttributeOf(const std::string& host_path) {
  struct stat status {};
  if (stat(host_path.c_str(), &status) != 0) {
    return std::nullopt;
  }
  std::uint8_t attribute = S_ISDIR(status.st_mode) ? kDirectoryAttribute : kArchiveAttribute;
  // Both tests are needed: root passes the access check though the owner's write bit is clear, and
  // another user can fail it though the bit is set.
  if (IsMarkedReadOnly(status.st_mode) ||
      faccessat(AT_FDCWD, host_path.c_str(), W_OK, AT_EACCESS) != 0) {
    attribute |= kReadOnlyAttribute;
  }
  return attribute;
}

std::string PosixHostDirectories::Spelling(const std::string& name) {
  return HostSpelling(name, encoding_);
}

}  // namespace zembrax
