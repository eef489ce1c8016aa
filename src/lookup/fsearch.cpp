#include "lookup/fsearch.h"

#include "directories/dos_attributes.h"
#include "lookup/data_segment.h"
#include "lookup/dos_find_calls.h"

namespace zembrax {
namespace {

// The transfer area is made of blanks and one zero byte at its end.
constexpr std::size_t kTransferAreaBlanks = 126;
// Kept: only the directory bit alone is skipped; a directory with any other bit counts.
constexpr char kPlainDirectory = kDirectoryAttribute;

// Kept: counting stops once past this, so 101 stands for any more.
constexpr std::int16_t kMostCounted = 100;

}  // namespace

DirectorySearch::DirectorySearch(SoftwareInterrupt& dos) : dos_(dos) {}

void DirectorySearch::FSEARCH(std::string& name, std::int16_t& count) {
  DataSegment& memory = dos_.data_segment();
  std::string fresh_area(kTransferAreaBlanks, ' ');
  fresh_area += '\0';
  const DataSegment::Block transfer_area = memory.Place(fresh_area);
  // Kept: the zero byte stays on the caller's name; the run flow takes it off before the open.
  name += '\0';
  const DataSegment::Block name_copy = memory.Place(name);
  const auto delivered_attribute = [&] {
    return memory.Read(
        static_cast<std::uint16_t>(transfer_area.offset() + dos::kFoundAttributeOffset), 1)[0];
  };

  registers_.ds = memory.number();
  registers_.dx = transfer_area.offset();
  CallDos(dos::kSetTransferArea);

  registers_.cx = dos::kEveryAttribute;
  registers_.ds = memory.number();
  registers_.dx = name_copy.offset();
  CallDos(dos::kFindFirst);
  // Kept: only these two mean nothing found; any other answer, carry or not, is an entry.
  if (registers_.ax == dos::kPathNotFound || registers_.ax == dos::kNoMoreFiles) {
    count = 0;
    return;
  }
  count = delivered_attribute() == kPlainDirectory ? 0 : 1;
  while (true) {
    CallDos(dos::kFindNext);
    if (registers_.ax == dos::kNoMoreFiles) {
      break;
    }
    if (delivered_attribute() == kPlainDirectory) {
      continue;
    }
    ++count;
    if (count > kMostCounted) {
      break;
    }
  }
}

void DirectorySearch::CallDos(std::uint8_t function) {
  registers_.ax = static_cast<std::uint16_t>(function << 8);
  std::int16_t number = kDosInterrupt;
  dos_.Interrupt(number, registers_, registers_);
}

}  // namespace zembrax
