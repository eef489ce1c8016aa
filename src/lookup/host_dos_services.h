// The DOS find calls served over the host's directories: set the Disk
// Transfer Area (1Ah), find first (4Eh) and find next (4Fh) of interrupt
// 21h. Any other call answers "invalid function" (1) with carry set.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "directories/host_directories.h"
#include "lookup/data_segment.h"
#include "lookup/register_block.h"
#include "lookup/software_interrupt.h"

namespace zembrax {

class HostDosServices : public SoftwareInterrupt {
 public:
  // DS of the program's one data segment.
  static constexpr std::uint16_t kDataSegmentNumber = 0x1000;

  // Serves the finds over directories, relative names put behind its
  // working directory.
  explicit HostDosServices(HostDirectories& directories);

  DataSegment& data_segment() override { return segment_; }

  // Serves number 21h; failures come back as the DOS error code in ax with
  // carry set, success as ax 0 with carry clear.
  void Interrupt(std::int16_t& number, RegisterBlock& in, RegisterBlock& out) override;

 private:
  struct SearchState;
  struct Listing {
    std::string host_directory;
    std::vector<HostEntry> entries;
  };

  void FindFirst(RegisterBlock& registers);
  void FindNext(RegisterBlock& registers);
  // Puts the next entry that the search accepts into the transfer area, with
  // the state to go on from; code 18 when none is left.
  void Deliver(RegisterBlock& registers, SearchState state);
  // The slot of the directory's listing, taken afresh.
  std::size_t Relist(const std::string& host_directory, std::vector<HostEntry> entries);
  bool TransferAreaUsable() const;

  DataSegment segment_;
  HostDirectories& directories_;
  std::uint16_t transfer_segment_;
  std::uint16_t transfer_offset_ = DataSegment::kDefaultTransferArea;
  // The directories searched so far; a find's state names one by its slot,
  // as DOS names a directory by its first cluster.
  std::vector<Listing> listings_;
};

}  // namespace zembrax
