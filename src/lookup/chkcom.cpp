#include "lookup/chkcom.h"

#include <cstddef>
#include <cstdint>

#include "console/console.h"
#include "lookup/fsearch.h"
#include "text/dos_text.h"

namespace zembrax {
namespace {

// Kept: only a name shorter than this, drive and path included, is its own base name.
constexpr std::size_t kBaseNameLimit = 9;

}  // namespace

bool CHKCOM(std::string& name, std::string& base_name, Console& console, DirectorySearch& search) {
  name = TrimBlanks(UpperCase(name));
  if (name.empty()) {
    console.PrintLine("no .COM file !");
    return false;
  }

  // Kept: the first dot anywhere ends the base name, also one in a drive or directory part.
  const std::size_t dot = name.find('.');
  base_name.clear();
  if (dot != std::string::npos) {
    base_name = name.substr(0, dot);
  }
  if (base_name.empty() && name.size() < kBaseNameLimit) {
    base_name = name;
  }
  // Kept: a dot anywhere, even in a directory part, counts as the name's extension.
  if (dot == std::string::npos) {
    name += ".COM";
  }

  std::int16_t count = 0;
  search.FSEARCH(name, count);
  if (count != 1) {
    console.PrintLine(".COM File not found !");
    return false;
  }
  // Kept: the name goes back as normalised, wildcards and all, never as the entry found.
  return true;
}

}  // namespace zembrax
