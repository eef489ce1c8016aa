// The DOS find calls served over the host's directories.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "directories/host_directories.h"
#include "lookup/dos_find_calls.h"
#include "lookup/transfer_area.h"

namespace zembrax {

class HostDosServices : public DosFindCalls {
 public:
  // Serves the finds over directories, relative names put behind its
  // working directory.
  explicit HostDosServices(HostDirectories& directories);

  void SetTransferArea(TransferArea& area) override;
  dos::FindCode FindFirst(const std::string& name, std::uint8_t attribute_mask) override;
  dos::FindCode FindNext() override;

 private:
  // A directory being searched, read only as far as the finds have gone, as
  // DOS reads on from where a find left off and keeps nothing.
  struct Listing {
    std::string host_directory;
    // None once read to its end.
    std::unique_ptr<EntryStream> entries;
    // How many entries have been read from it.
    std::uint32_t read = 0;
  };

  // Puts the next entry that the search accepts into the transfer area, with
  // the state to go on from; code 18 when none is left, 3 when reading the
  // directory failed.
  dos::FindCode Deliver(SearchState state);
  // The number of the directory's listing, read afresh from entries.
  std::uint16_t Relist(const std::string& host_directory, std::unique_ptr<EntryStream> entries);

  HostDirectories& directories_;
  // Where the finds write until the program sets an area of its own, as
  // DOS's default area in the program's prefix.
  TransferArea default_area_;
  TransferArea* area_ = &default_area_;
  // The directories searched so far; a search's state names one by its number.
  std::vector<Listing> listings_;
};

}  // namespace zembrax
