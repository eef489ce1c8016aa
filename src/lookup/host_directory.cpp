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
#include "errors/failure.h"
#include "text/dos_text.h"

namespace zembrax {
namespace {

namespace fs = std::filesystem;

// A name is an 8.3 name when the name rules, applied to it alone, give back
// the same name upper-cased: no cut, no dropped dot, no bad character.
bool IsShortName(const std::string& name) {
  if (name.find('\\') != std::string::npos) {
    return false;
  }
  try {
    return ResolveName(name, "/") == ResolvedName{"/", UpperCase(name)};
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

std::optional<std::string> HostDirectoryOf(const std::string& dos_directory, const std::string& cwd,
                                           HostEncoding encoding) {
  std::string host_path;
  try {
    host_path = HostPathOf(ResolveName(dos_directory, cwd), encoding);
  } catch (const Failure&) {
    return std::nullopt;
  }
  std::error_code error;
  if (!fs::is_directory(host_path, error)) {
    return std::nullopt;
  }
  return host_path;
}

std::optional<std::vector<ShortEntry>> ListShortEntries(const std::string& host_directory,
                                                        HostEncoding encoding) {
  std::error_code error;
  // Each entry seen: its host spelling and its name in CP437.
  std::vector<std::pair<std::string, std::string>> seen;
  for (fs::directory_iterator it(host_directory, error), end; it != end; it.increment(error)) {
    std::string host_name = it->path().filename().string();
    std::optional<std::string> name = DosSpelling(host_name, encoding);
    if (name && IsShortName(*name)) {
      seen.emplace_back(std::move(host_name), std::move(*name));
    }
  }
  if (error) {
    return std::nullopt;
  }
  std::sort(seen.begin(), seen.end());

  // A later spelling of a name stays hidden, as the channel layer takes the
  // first one.
  std::unordered_set<std::string> spelled;
  std::vector<ShortEntry> entries;
  for (auto& [host_name, name] : seen) {
    std::string upper = UpperCase(name);
    if (spelled.insert(upper).second) {
      entries.push_back({std::move(upper), std::move(host_name)});
    }
  }
  return entries;
}

}  // namespace zembrax
