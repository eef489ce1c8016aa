// Any name either is refused with 64 or 68, or resolves to components that
// stay inside drive C:, judge their own length, and resolve to themselves
// again; behind any working directory, however the host spells it, a
// relative name lands below that directory.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "check.h"
#include "directories/posix_host_directories.h"
#include "errors/error_table.h"
#include "errors/failure.h"
#include "names/dos_names.h"
#include "names/host_path.h"

namespace {

// A working directory the name rules could not spell: a folder beyond CP437
// and one with a backslash, which must stay one folder.
constexpr const char* kOddCwd = "/home/\xE6\x97\xA5\xE6\x9C\xAC/a\\b";

// Whether a component of own is empty, "." or ".."; a name with them left
// could climb above its start on the host.
bool HasEmptyOrDotStep(std::string_view own) {
  std::size_t start = 0;
  while (start <= own.size()) {
    std::size_t end = own.find('\\', start);
    if (end == std::string_view::npos) {
      end = own.size();
    }
    const std::string_view piece = own.substr(start, end - start);
    if (piece.empty() || piece == "." || piece == "..") {
      return true;
    }
    start = end + 1;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string name(reinterpret_cast<const char*>(data), size);
  zembrax::ResolvedName resolved;
  try {
    // The root as working directory: the name never climbed above its own
    // start, and its components must pass the rules again unchanged.
    resolved = zembrax::ResolveName(name, "/");
  } catch (const zembrax::Failure& failure) {
    CHECK(failure.number() == zembrax::kBadFileName ||
          failure.number() == zembrax::kDeviceUnavailable);
    return 0;
  }
  const std::string& own = resolved.own_path;
  CHECK(resolved.host_start == "/");
  CHECK(3 + own.size() <= 129);
  CHECK(own.find('/') == std::string::npos);
  CHECK(own.empty() || !HasEmptyOrDotStep(own));
  try {
    CHECK(zembrax::ResolveName("C:\\" + own, "/") == resolved);
  } catch (const zembrax::Failure&) {
    CHECK(false);
  }

  // Behind another working directory an absolute name resolves the same,
  // and a relative one keeps the directory whole as its start.
  const std::string_view path =
      name.size() >= 2 && name[1] == ':' ? std::string_view(name).substr(2) : name;
  const bool absolute = !path.empty() && (path.front() == '\\' || path.front() == '/');
  const auto resolved_behind = [&](const char* cwd) {
    return absolute ? resolved : zembrax::ResolvedName{cwd, own};
  };
  for (const char* cwd : {"/home/ann", kOddCwd}) {
    try {
      CHECK(zembrax::ResolveName(name, cwd) == resolved_behind(cwd));
    } catch (const zembrax::Failure&) {
      CHECK(false);
    }
  }

  // The host path stays below the start as well, however the host spells
  // names.
  const zembrax::ResolvedName behind_odd = resolved_behind(kOddCwd);
  for (const auto encoding : {zembrax::HostEncoding::kBytes, zembrax::HostEncoding::kUtf8}) {
    zembrax::PosixHostDirectories directories(encoding);
    const std::string host = zembrax::HostPathOf(behind_odd, directories);
    CHECK(host.rfind(behind_odd.host_start, 0) == 0);
    CHECK(host.find("/./") == std::string::npos && host.find("/../") == std::string::npos);
    CHECK(!host.ends_with("/.") && !host.ends_with("/.."));
  }
  return 0;
}
