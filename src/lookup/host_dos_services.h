// The DOS find calls served over the host's directories: set the Disk
// Transfer Area (1Ah), find first (4Eh) and find next (4Fh) of interrupt
// 21h. Any other call answers "invalid function" (1) with carry set.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lookup/data_segment.h"
#include "lookup/host_directory.h"
#include "lookup/register_block.h"
#include "lookup/software_interrupt.h"
#include "text/host_encoding.h"

namespace zembrax {

class HostDosServices : public SoftwareInterrupt {
 public:
  // DS of the program's one data segment.
  static constexpr std::uint16_t kDataSegmentNumber = 0x1000;

  // Relative names are put behind the process's working directory; names
  // are spelt on the host as encoding says.
  explicit HostDosServices(HostEncoding encoding);
  // Relative names are put behind working_directory, a host path.
  HostDosServices(std::string working_directory, HostEncoding encoding);

  DataSegment& data_segment() override { return segment_; }

  // Serves number 21h; failures come back as the DOS error code in ax with
  // carry set, success as ax 0 with carry clear.
  void Interrupt(std::int16_t& number, RegisterBlock& in, RegisterBlock& out) override;

 private:
  struct SearchState;
  struct Listing {
    std::string host_directory;
    std::vector<ShortEntry> entries;
  };

  void FindFirst(RegisterBlock& registers);
  void FindNext(RegisterBlock& registers);
  // Puts the next entry that the search accepts into the transfer area, with
  // the state to go on from; code 18 when none is left.
  void Deliver(RegisterBlock& registers, SearchState state);
  // The working directory relative names resolve in, when there is one.
  std::optional<std::string> WorkingDirectory() const;
  // The slot of the directory's listing, taken afresh.
  std::size_t Relist(const std::string& host_directory, std::vector<ShortEntry> entries);
  bool TransferAreaUsable() const;

  DataSegment segment_;
  HostEncoding encoding_;
  std::optional<std::string> working_directory_;
  std::uint16_t transfer_segment_;
  std::uint16_t transfer_offset_ = DataSegment::kDefaultTransferArea;
  // The directories searched so far; a find's state names one by its slot,
  // as DOS names a directory by its first cluster.
  std::vector<Listing> listings_;
};

}  // namespace zembrax
