#include "names/dos_names.h"

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

#include "errors/error_table.h"
#include "errors/failure.h"
#include "text/dos_text.h"

namespace zembrax {
namespace {

constexpr char kDrive = 'C';
constexpr std::size_t kLongestFullName = 129;
constexpr std::size_t kDriveAndRoot = 3;  // "C:\"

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

// Kept: one component made 8.3: a ninth character before any dot starts the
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

// The name less its drive, which must be the one drive there is.
std::string_view WithoutDrive(std::string_view name) {
  if (!HasDrive(name)) {
    return name;
  }
  if (name[0] != kDrive) {
    throw Failure(kDeviceUnavailable);
  }
  return name.substr(2);
}

// The working directory's folders a name without its drive starts from
// ("/home/ann"), or "" for the root.
std::string StartFolders(std::string_view rest, const std::string& host_cwd) {
  std::string start;
  if (!rest.empty() && IsSeparator(rest.front())) {
    return start;
  }
  for (const auto folder : SplitAt(host_cwd, IsSlash)) {
    if (!folder.empty()) {
      start += '/';
      start += folder;
    }
  }
  return start;
}

// Adds one component to own ("SUB\X.BAS"): a ".." takes back own's last
// component, else one of start's folders; "." changes nothing.
void AddComponent(std::string_view piece, std::string& start, std::string& own) {
  if (IsDotStep(piece)) {
    if (piece == ".." && !DropLast(own, '\\') && !DropLast(start, '/')) {
      BadName();
    }
    return;
  }
  if (!own.empty()) {
    own += '\\';
  }
  own += ShapeComponent(piece);
  if (kDriveAndRoot + own.size() > kLongestFullName) {
    BadName();
  }
}

// A name normalised up to its last component: start is "" for the root.
struct Normalised {
  std::string start;
  std::string own;
  std::string last;
};

Normalised Normalise(const std::string& name, const std::string& host_cwd) {
  const std::string upper = UpperCase(name);
  const std::string_view rest = WithoutDrive(upper);
  const auto pieces = SplitAt(rest, IsSeparator);
  Normalised normalised{StartFolders(rest, host_cwd), "", std::string(pieces.back())};
  for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
    if (pieces[i].empty()) {
      // Only the root's leading separator may leave one empty.
      if (i == 0) {
        continue;
      }
      BadName();
    }
    AddComponent(pieces[i], normalised.start, normalised.own);
  }
  return normalised;
}

ResolvedName Resolved(std::string start, std::string own) {
  if (start.empty()) {
    start.push_back('/');
  }
  return {std::move(start), std::move(own)};
}

}  // namespace

NormalisedName NormaliseName(const std::string& name, const std::string& host_cwd) {
  Normalised normalised = Normalise(name, host_cwd);
  return {Resolved(std::move(normalised.start), std::move(normalised.own)),
          std::move(normalised.last)};
}

ResolvedName ResolveName(const std::string& name, const std::string& host_cwd) {
  Normalised normalised = Normalise(name, host_cwd);
  // A trailing separator leaves no last component: the name is its folder.
  if (!normalised.last.empty()) {
    AddComponent(normalised.last, normalised.start, normalised.own);
  }
  return Resolved(std::move(normalised.start), std::move(normalised.own));
}

bool IsShortName(const std::string& dos_name) {
  if (dos_name.find('\\') != std::string::npos) {
    return false;
  }
  try {
    return ResolveName(dos_name, "/") == ResolvedName{"/", dos_name};
  } catch (const Failure&) {
    return false;
  }
}

bool StartsAtRoot(const std::string& name) {
  std::string_view rest = name;
  if (HasDrive(rest)) {
    rest.remove_prefix(2);
  }
  return !rest.empty() && IsSeparator(rest.front());
}

}  // namespace zembrax
