/*
 * Serves the DOS find calls from host directories. Interrupt picks the function from ah. Find
 * first resolves the directory, lists it and stores the list in a slot; find next picks the search
 * up again from the transfer area. Both end in Deliver, which looks for the next matching entry
 * and writes it to the transfer area along with the state needed to go on. A search's position
 * thus lives in the caller's memory, while the listings it refers to stay in this object.
 */
#include "lookup/host_dos_services.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "channels/dos_names.h"
#include "directories/component_lookup.h"
#include "directories/dos_attributes.h"
#include "lookup/dos_find_calls.h"
#include "lookup/find_pattern.h"
#include "lookup/host_directory.h"

namespace zembrax {
namespace {

// The transfer area as a find leaves it: the search state in the first 21
// bytes, then the entry. Time, date and size are not kept and stay zero.
constexpr std::size_t kStateMark = 0;
// The pattern takes bytes 1 to 11, the mask 12, the slot 13 and 14, and the next index 15 to 18.
// All of it must stay below the attribute at 21.
constexpr std::size_t kStatePattern = 1;
constexpr std::size_t kStateMask = 12;
constexpr std::size_t kStateSlot = 13;
constexpr std::size_t kStateNext = 15;
constexpr std::size_t kStateLength = dos::kFoundAttributeOffset;
constexpr std::size_t kEntryAttribute = dos::kFoundAttributeOffset;
constexpr std::size_t kEntryName = 30;
// 8.3, its dot and a zero.
constexpr std::size_t kEntryNameLength = kNameLength + 1 + kExtensionLength + 1;
// 30 + 13 = 43 bytes, the length Deliver writes and TransferAreaUsable checks.
constexpr std::size_t kEntryLength = kEntryName + kEntryNameLength;

// Marks a transfer area that holds a search begun by find first.
constexpr char kSearchUnderWay = '\x01';

void Succeed(RegisterBlock& registers) {
  registers.ax = 0;
  registers.flags &= static_cast<std::uint16_t>(~kCarryFlag);
}

void Fail(RegisterBlock& registers, std::uint16_t code) {
  registers.ax = code;
  registers.flags |= kCarryFlag;
}

// Stores the low byte first: 0x0102 in two bytes becomes 02 01. TakeNumber reads the same order.
void PutNumber(std::string& bytes, std::size_t at, std::size_t width, std::uint32_t value) {
  for (std::size_t i = 0; i < width; ++i) {
    bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  }
}

std::uint32_t TakeNumber(const std::string& bytes, std::size_t at, std::size_t width) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < width; ++i) {
    // Going through unsigned char keeps bytes from 80h up from being sign-extended and filling the
    // higher bits.
    value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  }
  return value;
}

// Splits a find name into its drive and path ("C:\TOOLS\", "A:", "") and the
// last component that holds the pattern.
std::pair<std::string, std::string> SplitDirectory(const std::string& name) {
  // A separator is looked for before a drive colon, so "C:\TOOLS\X.COM" splits after the last
  // separator and "A:X.COM" after the colon.
  const auto separator = name.find_last_of("\\/");
  if (separator != std::string::npos) {
    return {name.substr(0, separator + 1), name.substr(separator + 1)};
  }
  if (name.size() >= 2 && name[1] == ':') {
    return {name.substr(0, 2), name.substr(2)};
  }
  return {"", name};
}

}  // namespace

// The search state in unpacked form: slot is an index into listings_, next the index of the first
// entry not yet looked at.
struct HostDosServices::SearchState {
  NameFields pattern{};
  std::uint8_t mask = 0;
  std::size_t slot = 0;
  std::uint32_t next = 0;
};

HostDosServices::HostDosServices(HostDirectories& directories)
    : segment_(kDataSegmentNumber),
      directories_(directories),
      transfer_segment_(kDataSegmentNumber) {}

void HostDosServices::Interrupt(std::int16_t& number, RegisterBlock& in, RegisterBlock& out) {
  // Works on a copy because the caller may pass the same record as in and out, as FSEARCH does.
  RegisterBlock registers = in;
  // Only the DOS function call is served, and of it only the find calls.
  const int function = number == kDosInterrupt ? registers.ax >> 8 : -1;
  if (function == dos::kSetTransferArea) {
    // The address is taken unchecked, and ax and the flags stay as they came in. The finds check
    // it before they use it.
    transfer_segment_ = registers.ds;
    transfer_offset_ = registers.dx;
  } else if (function == dos::kFindFirst) {
    FindFirst(registers);
  } else if (function == dos::kFindNext) {
    FindNext(registers);
  } else {
    Fail(registers, dos::kInvalidFunction);
  }
  out = registers;
}

void HostDosServices::FindFirst(RegisterBlock& registers) {
  if (registers.ds != segment_.number() || !TransferAreaUsable()) {
    Fail(registers, dos::kInvalidAddress);
    return;
  }
  const auto [directory, pattern] = SplitDirectory(segment_.ReadTerminated(registers.dx));
  // Without a working directory to resolve in, no host directory is selected and the call ends in
  // path not found.
  const std::optional<std::string> cwd =
      DirectoryToResolveIn(directory, [this] { return directories_.WorkingDirectory(); });
  const std::optional<std::string> host_directory =
      cwd ? HostDirectoryOf(directory, *cwd, directories_) : std::nullopt;
  auto entries = host_directory ? ListShortEntries(*host_directory, directories_) : std::nullopt;
  if (!entries) {
    Fail(registers, dos::kPathNotFound);
    return;
  }
  SearchState state;
  state.pattern = PatternFields(pattern);
  state.mask = static_cast<std::uint8_t>(registers.cx & 0xFF);
  // The state keeps the slot, not the entries, so the list has to be stored before Deliver runs.
  state.slot = Relist(*host_directory, std::move(*entries));
  Deliver(registers, state);
}

void HostDosServices::FindNext(RegisterBlock& registers) {
  if (!TransferAreaUsable()) {
    Fail(registers, dos::kInvalidAddress);
    return;
  }
  const std::string bytes = segment_.Read(transfer_offset_, kStateLength);
  SearchState state;
  state.slot = TakeNumber(bytes, kStateSlot, 2);
  // The mark tells a begun search from other bytes: FSEARCH's fresh area holds a blank here and
  // ends as no more files. The slot is checked because it comes from memory the caller can write.
  if (bytes[kStateMark] != kSearchUnderWay || state.slot >= listings_.size()) {
    Fail(registers, dos::kNoMoreFiles);
    return;
  }
  std::copy_n(bytes.begin() + kStatePattern, state.pattern.size(), state.pattern.begin());
  state.mask = static_cast<std::uint8_t>(bytes[kStateMask]);
  state.next = TakeNumber(bytes, kStateNext, 4);
  Deliver(registers, state);
}

void HostDosServices::Deliver(RegisterBlock& registers, SearchState state) {
  const Listing& listing = listings_[state.slot];
  while (state.next < listing.entries.size()) {
    // Moves on before the tests below, so skipped entries are passed for good and the saved index
    // points behind the delivered one.
    const HostEntry& entry = listing.entries[state.next++];
    if (!FieldsMatch(state.pattern, EntryFields(entry.dos_name))) {
      continue;
    }
    // The attribute is asked for at delivery, not when listing; an entry that has none by now is
    // skipped.
    const std::optional<std::uint8_t> attribute =
        directories_.AttributeOf(HostPathIn(listing.host_directory, entry.host_name));
    // Directories only when the mask asks for them.
    if (!attribute || (*attribute & kDirectoryAttribute & ~state.mask) != 0) {
      continue;
    }
    std::string area(kEntryLength, '\0');
    area[kStateMark] = kSearchUnderWay;
    std::copy(state.pattern.begin(), state.pattern.end(), area.begin() + kStatePattern);
    area[kStateMask] = static_cast<char>(state.mask);
    PutNumber(area, kStateSlot, 2, static_cast<std::uint32_t>(state.slot));
    PutNumber(area, kStateNext, 4, state.next);
    area[kEntryAttribute] = static_cast<char>(*attribute);
    // ListShortEntries lets only 8.3 names through, at most 12 characters, so a zero from the
    // filled area remains after the name.
    area.replace(kEntryName, entry.dos_name.size(), entry.dos_name);
    segment_.Write(transfer_offset_, area);
    Succeed(registers);
    return;
  }
  Fail(registers, dos::kNoMoreFiles);
}

// Keeps one slot per host directory, so repeated searches do not add listings. Replacing the
// entries also changes the list for a search already using that slot.
std::size_t HostDosServices::Relist(const std::string& host_directory,
                                    std::vector<HostEntry> entries) {
  for (std::size_t slot = 0; slot < listings_.size(); ++slot) {
    if (listings_[slot].host_directory == host_directory) {
      listings_[slot].entries = std::move(entries);
      return slot;
    }
  }
  listings_.push_back({host_directory, std::move(entries)});
  return listings_.size() - 1;
}

// Finds call this before they read or write the area, so that a bad address is answered with an
// error code.
bool HostDosServices::TransferAreaUsable() const {
  return transfer_segment_ == segment_.number() && segment_.Fits(transfer_offset_, kEntryLength);
}

}  // namespace zembrax
