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
#include "lookup/data_segment.h"
#include "lookup/dos_find_calls.h"
#include "lookup/fsearch.h"
#include "lookup/software_interrupt.h"
#include "support/scripted_keys.h"

namespace {

// DOS's find services over a fixed list of entries, given by their
// attribute bytes, checking how it is called.
class ScriptedDos : public zembrax::SoftwareInterrupt {
 public:
  ScriptedDos(std::vector<std::uint8_t> attributes, bool path_missing)
      : segment_(0x1234), attributes_(std::move(attributes)), path_missing_(path_missing) {}

  zembrax::DataSegment& data_segment() override { return segment_; }

  void Interrupt(std::int16_t& number, zembrax::RegisterBlock& in,
                 zembrax::RegisterBlock& out) override {
    CHECK(number == zembrax::kDosInterrupt);
    zembrax::RegisterBlock registers = in;
    switch (in.ax) {
      case 0x1A00:
        CHECK(in.ds == segment_.number());
        CHECK(segment_.Read(in.dx, 127) == std::string(126, ' ') + '\0');
        transfer_area_ = in.dx;
        area_set_ = true;
        break;
      case 0x4E00:
        CHECK(area_set_ && !searched_);
        CHECK(in.cx == 0x00FF && in.ds == segment_.number());
        searched_ = true;
        name_seen = segment_.ReadTerminated(in.dx);
        next_ = 0;
        registers.ax = path_missing_ ? zembrax::dos::kPathNotFound : Deliver();
        break;
      case 0x4F00:
        CHECK(searched_);
        // Once more than 100 are counted nobody asks for further entries.
        CHECK(counted_ <= 100);
        registers.ax = path_missing_ ? zembrax::dos::kNoMoreFiles : Deliver();
        break;
      default:
        CHECK(false);
    }
    out = registers;
  }

  std::string name_seen;
  bool searched_ = false;

 private:
  std::uint16_t Deliver() {
    if (next_ == attributes_.size()) {
      return zembrax::dos::kNoMoreFiles;
    }
    const std::uint8_t attribute = attributes_[next_++];
    if (attribute != 0x10) {
      ++counted_;
    }
    segment_.Write(static_cast<std::uint16_t>(transfer_area_ + 21),
                   std::string(1, static_cast<char>(attribute)));
    return 0;
  }

  zembrax::DataSegment segment_;
  std::vector<std::uint8_t> attributes_;
  bool path_missing_;
  std::uint16_t transfer_area_ = 0;
  bool area_set_ = false;
  std::size_t next_ = 0;
  int counted_ = 0;
};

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

  ScriptedDos dos(attributes, path_missing);
  zembrax::DirectorySearch search(dos);
  zembrax::ScriptedKeys keys{};
  zembrax::Console console(keys);
  std::string name = typed;
  std::string base;
  const bool found = zembrax::CHKCOM(name, base, console, search);

  const std::string shown = console.model().Row(1);
  if (expected.name.empty()) {
    CHECK(!found && !dos.searched_);
    CHECK(shown.rfind("no .COM file !   ", 0) == 0);
    return 0;
  }
  CHECK(dos.searched_);
  // DOS reads the name up to its first zero byte.
  CHECK(dos.name_seen == expected.name.substr(0, expected.name.find('\0')));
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
