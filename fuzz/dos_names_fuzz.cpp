// Any name either is refused with 64 or 68, or resolves to a full name that
// stays inside drive C:, judges its own length, and resolves to itself again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "channels/dos_names.h"
#include "check.h"
#include "errors/error_table.h"
#include "errors/failure.h"

namespace {

// A component is "." or ".." nowhere in a full name; a name with them left
// could climb above the root on the host.
bool HasDotStep(std::string_view full) {
  std::size_t start = 3;
  while (start <= full.size()) {
    std::size_t end = full.find('\\', start);
    if (end == std::string_view::npos) {
      end = full.size();
    }
    const std::string_view piece = full.substr(start, end - start);
    if (piece == "." || piece == "..") {
      return true;
    }
    start = end + 1;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string name(reinterpret_cast<const char*>(data), size);
  std::string full;
  try {
    // The root as working directory: the full name then holds only what the
    // name itself gave, so it must pass the rules again unchanged.
    full = zembrax::FullDosName(name, "/");
  } catch (const zembrax::Failure& failure) {
    CHECK(failure.number() == zembrax::kBadFileName ||
          failure.number() == zembrax::kDeviceUnavailable);
    return 0;
  }
  CHECK(full.rfind("C:\\", 0) == 0);
  CHECK(full.size() <= 129);
  CHECK(full.find('/') == std::string::npos);
  CHECK(full == "C:\\" || full.back() != '\\');
  CHECK(full.find("\\\\") == std::string::npos);
  CHECK(!HasDotStep(full));
  try {
    CHECK(zembrax::FullDosName(full, "/") == full);
  } catch (const zembrax::Failure&) {
    CHECK(false);
  }

  // Behind another working directory an absolute name resolves the same,
  // and a relative one lands below that directory: with the root as working
  // directory the name never climbed above its own start.
  const std::string_view path =
      name.size() >= 2 && name[1] == ':' ? std::string_view(name).substr(2) : name;
  const bool absolute = !path.empty() && (path.front() == '\\' || path.front() == '/');
  const std::string expected =
      absolute ? full : "C:\\home\\ann" + (full.size() > 3 ? "\\" + full.substr(3) : "");
  try {
    CHECK(zembrax::FullDosName(name, "/home/ann") == expected);
  } catch (const zembrax::Failure&) {
    CHECK(false);
  }

  // The host path of the name stays below the host's root as well, however
  // the host spells names.
  for (const auto encoding : {zembrax::HostEncoding::kBytes, zembrax::HostEncoding::kUtf8}) {
    const std::string host = zembrax::HostPathOf(full, encoding);
    CHECK(host.front() == '/');
    CHECK(host.find("/./") == std::string::npos && host.find("/../") == std::string::npos);
    CHECK(!host.ends_with("/.") && !host.ends_with("/.."));
  }
  return 0;
}
