#include "channels/dos_names.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "errors/error_table.h"
#include "errors/failure.h"
#include "text/dos_text.h"

namespace zembrax {
namespace {

namespace fs = std::filesystem;

constexpr char kDrive = 'C';
constexpr std::size_t kLongestFullName = 129;
constexpr std::size_t kDriveAndRoot = 3;  // "C:\"
constexpr std::size_t kNameLength = 8;
constexpr std::size_t kExtensionLength = 3;

[[noreturn]] void BadName() { throw Failure(kBadFileName); }

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool HasDrive(std::string_view name) {
  return name.size() >= 2 && name[1] == ':' && IsLetter(name[0]);
}

bool IsForbidden(char c) {
  if (static_cast<unsigned char>(c) < 0x20) {
    return true;
  }
  return std::string_view("\"+,:;<=>[]|*?").find(c) != std::string_view::npos;
}

// A component that starts with a dot: "." and ".." are path steps, anything
// else (three dots, ".BAS") is a bad name.
bool IsDotStep(std::string_view piece) {
  if (piece.empty() || piece.front() != '.') {
    return false;
  }
  if (piece != "." && piece != "..") {
    BadName();
  }
  return true;
}

// One component made 8.3: a ninth character before any dot starts the
// extension, extension characters past the third are dropped as DOS drops
// them, and a trailing dot is an empty extension.
std::string ShapeComponent(std::string_view piece) {
  std::string shaped;
  bool has_dot = false;
  std::size_t before_dot = 0;
  std::size_t after_dot = 0;
  for (const char c : piece) {
    if (IsForbidden(c)) {
      BadName();
    }
    if (c == '.') {
      if (has_dot) {
        BadName();
      }
      has_dot = true;
      shaped += '.';
      continue;
    }
    if (!has_dot) {
      if (before_dot < kNameLength) {
        ++before_dot;
        shaped += c;
        continue;
      }
      has_dot = true;
      shaped += '.';
    }
    if (after_dot < kExtensionLength) {
      shaped += c;
    }
    ++after_dot;
  }
  if (shaped.back() == '.') {
    shaped.pop_back();
  }
  return shaped;
}

std::vector<std::string_view> SplitAt(std::string_view text, bool (*is_separator)(char)) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || is_separator(text[i])) {
      pieces.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return pieces;
}

bool IsSlash(char c) { return c == '/'; }
bool IsBackslash(char c) { return c == '\\'; }

// Takes the last component off path, whose components separator joins;
// false when it has none.
bool DropLast(std::string& path, char separator) {
  if (path.empty()) {
    return false;
  }
  const std::size_t last = path.rfind(separator);
  path.erase(last == std::string::npos ? 0 : last);
  return true;
}

// The host spelling of the entry of directory that the component names: the
// exact spelling when it exists, else the first in byte order whose name,
// upper-cased, is the component. Entries with no CP437 form are not seen.
std::optional<std::string> FindEntry(const std::string& directory, const std::string& component,
                                     HostEncoding encoding) {
  std::error_code error;
  std::string exact = HostSpelling(component, encoding);
  if (fs::exists(fs::symlink_status(fs::path(directory) / exact, error))) {
    return exact;
  }
  const std::string wanted = UpperCase(component);
  std::optional<std::string> best;
  for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
    std::string entry = it->path().filename().string();
    const std::optional<std::string> dos_name = DosSpelling(entry, encoding);
    if (dos_name && UpperCase(*dos_name) == wanted && (!best || entry < *best)) {
      best = std::move(entry);
    }
  }
  return best;
}

}  // namespace

ResolvedName ResolveName(const std::string& name, const std::string& host_cwd) {
  const std::string upper = UpperCase(name);
  std::string_view rest = upper;
  if (HasDrive(rest)) {
    if (rest[0] != kDrive) {
      throw Failure(kDeviceUnavailable);
    }
    rest.remove_prefix(2);
  }

  // The working directory's folders the name starts from ("/home/ann", or ""
  // for the root), then the name's own components ("SUB\X.BAS").
  std::string start;
  if (rest.empty() || !IsSeparator(rest.front())) {
    for (const auto folder : SplitAt(host_cwd, IsSlash)) {
      if (!folder.empty()) {
        start += '/';
        start += folder;
      }
    }
  }
  std::string own;
  const auto pieces = SplitAt(rest, IsSeparator);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const std::string_view piece = pieces[i];
    if (piece.empty()) {
      // Only the root's leading separator and a trailing one may be empty.
      if (i == 0 || i + 1 == pieces.size()) {
        continue;
      }
      BadName();
    }
    if (IsDotStep(piece)) {
      // ".." takes back the name's own last component, else a folder of the
      // working directory.
      if (piece == ".." && !DropLast(own, '\\') && !DropLast(start, '/')) {
        BadName();
      }
      continue;
    }
    if (!own.empty()) {
      own += '\\';
    }
    own += ShapeComponent(piece);
    if (kDriveAndRoot + own.size() > kLongestFullName) {
      BadName();
    }
  }
  return {start.empty() ? "/" : start, own};
}

bool StartsAtRoot(const std::string& name) {
  std::string_view rest = name;
  if (HasDrive(rest)) {
    rest.remove_prefix(2);
  }
  return !rest.empty() && IsSeparator(rest.front());
}

std::string HostPathOf(const ResolvedName& name, HostEncoding encoding) {
  std::string host = name.host_start == "/" ? "" : name.host_start;
  bool parent_exists = true;
  for (const auto piece : SplitAt(name.own_path, IsBackslash)) {
    if (piece.empty()) {
      continue;
    }
    const std::string component(piece);
    std::optional<std::string> entry;
    if (parent_exists) {
      entry = FindEntry(host.empty() ? "/" : host, component, encoding);
    }
    parent_exists = entry.has_value();
    host += '/';
    host += entry ? *entry : HostSpelling(component, encoding);
  }
  return host.empty() ? "/" : host;
}

std::optional<std::string> HostWorkingDirectory() {
  std::error_code error;
  const fs::path cwd = fs::current_path(error);
  if (error) {
    return std::nullopt;
  }
  return cwd.string();
}

}  // namespace zembrax
