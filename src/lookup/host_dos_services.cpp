#include "lookup/host_dos_services.h"

#include <memory>
#include <optional>
#include <utility>

#include "directories/dos_attributes.h"
#include "lookup/host_directory.h"
#include "names/component_lookup.h"
#include "names/dos_names.h"
#include "names/find_pattern.h"

namespace zembrax {

HostDosServices::HostDosServices(HostDirectories& directories) : directories_(directories) {}

void HostDosServices::SetTransferArea(TransferArea& area) { area_ = &area; }

dos::FindCode HostDosServices::FindFirst(const std::string& name, std::uint8_t attribute_mask) {
  // The whole name normalised, then the pattern taken off its end.
  const std::optional<FindTarget> target =
      FindTargetOf(name.substr(0, name.find('\0')), directories_);
  std::unique_ptr<EntryStream> entries =
      target ? directories_.Read(target->host_directory) : nullptr;
  if (!entries) {
    return dos::FindCode::kPathNotFound;
  }
  SearchState state;
  state.pattern = PatternFields(target->pattern);
  state.attribute_mask = attribute_mask;
  state.listing = Relist(target->host_directory, std::move(entries));
  return Deliver(state);
}

dos::FindCode HostDosServices::FindNext() {
  const std::optional<SearchState> state = area_->search();
  if (!state || state->listing >= listings_.size()) {
    return dos::FindCode::kNoMoreFiles;
  }
  // A reading that failed only ends the search it had begun.
  return Deliver(*state) == dos::FindCode::kFound ? dos::FindCode::kFound
                                                  : dos::FindCode::kNoMoreFiles;
}

dos::FindCode HostDosServices::Deliver(SearchState state) {
  Listing& listing = listings_[state.listing];
  // Another search in this directory read on past this one's place (or the
  // directory was searched afresh): read it again up to that place.
  if (state.next_entry < listing.read) {
    listing.entries = directories_.Read(listing.host_directory);
    listing.read = 0;
  }
  while (listing.entries) {
    const HostEntry* entry = listing.entries->Next();
    if (entry == nullptr) {
      // A directory whose reading fails is one that cannot be read.
      const bool failed = listing.entries->Failed();
      listing.entries.reset();
      return failed ? dos::FindCode::kPathNotFound : dos::FindCode::kNoMoreFiles;
    }
    if (listing.read++ < state.next_entry) {
      continue;
    }
    state.next_entry = listing.read;
    // The cheap test first: most entries of a large directory fail it.
    if (!FieldsMatch(state.pattern, EntryFields(entry->dos_name)) ||
        !IsShortName(entry->dos_name)) {
      continue;
    }
    const std::optional<std::uint8_t> attribute =
        directories_.AttributeOf(HostPathIn(listing.host_directory, entry->host_name));
    // Directories only when the mask asks for them.
    if (!attribute || (*attribute & kDirectoryAttribute & ~state.attribute_mask) != 0) {
      continue;
    }
    area_->Deliver(state, *attribute, entry->dos_name);
    return dos::FindCode::kFound;
  }
  return dos::FindCode::kNoMoreFiles;
}

std::uint16_t HostDosServices::Relist(const std::string& host_directory,
                                      std::unique_ptr<EntryStream> entries) {
  for (std::size_t number = 0; number < listings_.size(); ++number) {
    if (listings_[number].host_directory == host_directory) {
      listings_[number].entries = std::move(entries);
      listings_[number].read = 0;
      return static_cast<std::uint16_t>(number);
    }
  }
  listings_.push_back({host_directory, std::move(entries), 0});
  return static_cast<std::uint16_t>(listings_.size() - 1);
}

}  // namespace zembrax
