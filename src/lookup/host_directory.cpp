#include "lookup/host_directory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <unordered_set>
#include <utility>

#include "channels/dos_names.h"
#include "channels/failure.h"
#include "text/dos_text.h"

namespace zembrax {
namespace {

namespace fs = std::filesystem;

// A host name is an 8.3 name when the name rules, applied to it alone, give
// back the same name upper-cased: no cut, no dropped dot, no bad character.
bool IsShortName(const std::string& host_name) {
  if (host_name.find('\\') != std::string::npos) {
    return false;
  }
  try {
    return FullDosName(host_name, "/") == "C:\\" + UpperCase(host_name);
  } catch (const Failure&) {
    return false;
  }
}

}  // namespace

std::optional<std::uint8_t> AttributeOf(const std::string& host_path) {
  struct stat status {};
  if (stat(host_path.c_str(), &status) != 0) {
    return std::nullopt;
  }
  std::uint8_t attribute = S_ISDIR(status.st_mode) ? kDirectoryAttribute : kArchiveAttribute;
  if (faccessat(AT_FDCWD, host_path.c_str(), W_OK, AT_EACCESS) != 0) {
    attribute |= kReadOnlyAttribute;
  }
  return attribute;
}

std::optional<std::string> HostDirectoryOf(const std::string& dos_directory,
                                           const std::string& host_cwd) {
  std::string host_path;
  try {
    host_path = HostPathOf(FullDosName(dos_directory, host_cwd));
  } catch (const Failure&) {
    return std::nullopt;
  }
  std::error_code error;
  if (!fs::is_directory(host_path, error)) {
    return std::nullopt;
  }
  return host_path;
}

std::optional<std::vector<ShortEntry>> ListShortEntries(const std::string& host_directory) {
  std::error_code error;
  std::vector<std::string> host_names;
  for (fs::directory_iterator it(host_directory, error), end; it != end; it.increment(error)) {
    std::string name = it->path().filename().string();
    if (IsShortName(name)) {
      host_names.push_back(std::move(name));
    }
  }
  if (error) {
    return std::nullopt;
  }
  std::sort(host_names.begin(), host_names.end());

  // A later spelling of a name stays hidden, as the channel layer takes the
  // first one.
  std::unordered_set<std::string> spelled;
  std::vector<ShortEntry> entries;
  for (std::string& host_name : host_names) {
    std::string name = UpperCase(host_name);
    if (spelled.insert(name).second) {
      entries.push_back({std::move(name), std::move(host_name)});
    }
  }
  return entries;
}

}  // namespace zembrax
