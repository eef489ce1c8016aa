#include "lookup/fsearch.h"

#include <cstddef>

#include "directories/dos_attributes.h"
#include "errors/error_table.h"
#include "errors/failure.h"
#include "lookup/transfer_area.h"

namespace zembrax {
namespace {

// DOS reads the name from the program's 64 KiB data segment, which also
// holds the program's 256-byte prefix and the transfer area: a name longer
// than this, its zero included, leaves no string space.
constexpr std::size_t kLongestName = 0x10000 - 0x100 - TransferArea::kSize;

// Kept: only the directory bit alone is skipped; a directory with any other bit counts.
constexpr std::uint8_t kPlainDirectory = kDirectoryAttribute;

// Counting stops once past this: the caller tells one match from more, and
// 101 stands for any more.
constexpr std::int16_t kMostCounted = 100;

bool FoundNothing(dos::FindCode code) {
  return code == dos::FindCode::kPathNotFound || code == dos::FindCode::kNoMoreFiles;
}

}  // namespace

DirectorySearch::DirectorySearch(DosFindCalls& dos) : dos_(dos) {}

void DirectorySearch::FSEARCH(std::string& name, std::int16_t& count) {
  TransferArea area;
  // Kept: the zero byte stays on the caller's name; the run flow takes it off before the open.
  name += '\0';
  if (name.size() > kLongestName) {
    throw Failure(kOutOfStringSpace);
  }
  dos_.SetTransferArea(area);
  if (FoundNothing(dos_.FindFirst(name, dos::kEveryAttribute))) {
    count = 0;
    return;
  }
  count = area.found_attribute() == kPlainDirectory ? 0 : 1;
  while (dos_.FindNext() != dos::FindCode::kNoMoreFiles) {
    if (area.found_attribute() == kPlainDirectory) {
      continue;
    }
    ++count;
    if (count > kMostCounted) {
      break;
    }
  }
}

}  // namespace zembrax
