// CHKCOM with the directory search over a scripted DOS: for any typed name
// and any list of delivered entries, the searched name, the base name, the
// count and the message must agree with a small model of the rules written
// here, and the DOS calls must be made as the find services expect.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "check.h"
#include "console/console.h"
#include "lookup/chkcom.h"
#include "lookup/fsearch.h"
#include "support/scripted_dos.h"
#include "support/scripted_keys.h"

namespace {

using zembrax::testing::ScriptedDos;

// The calls must be made as the find services expect: set the transfer
// area, find first with every attribute, then finds next, and none once more
// than 100 are counted.
void CheckCalls(ScriptedDos& dos, const std::vector<std::uint8_t>& attributes) {
  using Kind = ScriptedDos::Kind;
  const auto& calls = dos.calls();
  CHECK(calls.size() >= 2);
  CHECK(calls[0].kind == Kind::kSetTransferArea);
  CHECK(calls[1].kind == Kind::kFindFirst && calls[1].attribute_mask == 0xFF);
  int counted = 0;
  for (std::size_t i = 2; i < calls.size(); ++i) {
    CHECK(calls[i].kind == Kind::kFindNext);
    // The entries up to i - 2 were delivered before this find next.
    if (i - 2 < attributes.size() && attributes[i - 2] != 0x10) {
      ++counted;
    }
    CHECK(counted <= 100);
  }
}

// The rules, written out on their own.
struct Expected {
  std::string name;
  std::string base;
};

Expected Model(const std::string& typed) {
  std::string upper;
  for (const char c : typed) {
    upper += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  }
  const std::size_t first = upper.find_first_not_of(' ');
  const std::size_t last = upper.find_last_not_of(' ');
  Expected expected;
  if (first == std::string::npos) {
    return expected;
  }
  expected.name = upper.substr(first, last - first + 1);
  const std::size_t dot = expected.name.find('.');
  if (dot != std::string::npos && dot > 0) {
    expected.base = expected.name.substr(0, dot);
  } else if (expected.name.size() <= 8) {
    expected.base = expected.name;
  }
  if (dot == std::string::npos) {
    expected.name += ".COM";
  }
  return expected;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const bool path_missing = input.ConsumeIntegralInRange(0, 7) == 0;
  std::vector<std::uint8_t> attributes(input.ConsumeIntegralInRange<std::size_t>(0, 160));
  for (auto& attribute : attributes) {
    // Mostly plain files and plain directories.
    const int pick = input.ConsumeIntegralInRange(0, 3);
    attribute = pick == 0 ? 0x20 : pick == 1 ? 0x10 : input.ConsumeIntegral<std::uint8_t>();
  }
  const std::string typed = input.ConsumeRemainingBytesAsString();

  int counted = 0;
  for (const auto attribute : attributes) {
    counted += attribute != 0x10;
  }
  const Expected expected = Model(typed);

  ScriptedDos dos(path_missing ? std::vector<int>{ScriptedDos::kErrorCode + 3}
                               : std::vector<int>(attributes.begin(), attributes.end()));
  zembrax::DirectorySearch search(dos);
  zembrax::ScriptedKeys keys{};
  zembrax::Console console(keys);
  std::string name = typed;
  std::string base;
  const bool found = zembrax::CHKCOM(name, base, console, search);

  const std::string shown = console.model().Row(1);
  if (expected.name.empty()) {
    CHECK(!found && dos.calls().empty());
    CHECK(shown.rfind("no .COM file !   ", 0) == 0);
    return 0;
  }
  CheckCalls(dos, attributes);
  // DOS reads the name up to its first zero byte.
  CHECK(dos.calls()[1].name == expected.name.substr(0, expected.name.find('\0')));
  CHECK(base == expected.base);
  CHECK(found == (!path_missing && counted == 1));
  if (found) {
    CHECK(name == expected.name + '\0');
    CHECK(shown == std::string(80, ' '));
  } else {
    CHECK(shown.rfind(".COM File not found !   ", 0) == 0);
  }
  return 0;
}
