// The Disk Transfer Area into which a find writes: DOS's own state of the
// search in its first 21 bytes, then the entry found, its attribute byte at
// offset 21.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "names/find_pattern.h"

namespace zembrax {

// Where a find next goes on.
struct SearchState {
  NameFields pattern{};
  std::uint8_t attribute_mask = 0;
  // Which directory's listing, as DOS names a directory by its first cluster.
  std::uint16_t listing = 0;
  // How many of the listing's entries come before the next one to look at.
  std::uint32_t next_entry = 0;
};

class TransferArea {
 public:
  static constexpr std::size_t kSize = 127;

  // 126 blanks and a zero byte, as the search makes it.
  TransferArea();

  // The state a find left here; none before a find delivered an entry.
  std::optional<SearchState> search() const;
  // What a find writes when it found an entry: the state to go on from and
  // the entry's attribute byte and DOS name; time, date and size stay zero.
  void Deliver(const SearchState& search, std::uint8_t attribute, const std::string& dos_name);

  // The found entry's attribute byte.
  std::uint8_t found_attribute() const;

 private:
  std::array<char, kSize> bytes_;
};

}  // namespace zembrax
