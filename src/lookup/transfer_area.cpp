#include "lookup/transfer_area.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "names/dos_names.h"

namespace zembrax {
namespace {

// The layout as a find leaves it. The state's bytes are DOS's own, read by
// nothing but the next find.
constexpr std::size_t kStateMark = 0;
constexpr std::size_t kState = 1;
constexpr std::size_t kAttribute = 21;
constexpr std::size_t kName = 30;
// 8.3, its dot and a zero.
constexpr std::size_t kNameBytes = kNameLength + 1 + kExtensionLength + 1;
constexpr std::size_t kEntryEnd = kName + kNameBytes;
static_assert(std::is_trivially_copyable_v<SearchState>);
static_assert(kState + sizeof(SearchState) <= kAttribute);
static_assert(kEntryEnd <= TransferArea::kSize);

// Marks an area that holds a search a find began.
constexpr char kSearchUnderWay = '\x01';

}  // namespace

TransferArea::TransferArea() {
  bytes_.fill(' ');
  bytes_.back() = '\0';
}

std::optional<SearchState> TransferArea::search() const {
  if (bytes_[kStateMark] != kSearchUnderWay) {
    return std::nullopt;
  }
  SearchState state;
  std::memcpy(&state, &bytes_[kState], sizeof state);
  return state;
}

void TransferArea::Deliver(const SearchState& search, std::uint8_t attribute,
                           const std::string& dos_name) {
  std::fill(bytes_.begin(), bytes_.begin() + kEntryEnd, '\0');
  bytes_[kStateMark] = kSearchUnderWay;
  std::memcpy(&bytes_[kState], &search, sizeof search);
  bytes_[kAttribute] = static_cast<char>(attribute);
  std::copy_n(dos_name.begin(), std::min(dos_name.size(), kNameBytes - 1), &bytes_[kName]);
}

std::uint8_t TransferArea::found_attribute() const {
  return static_cast<std::uint8_t>(bytes_[kAttribute]);
}

}  // namespace zembrax
