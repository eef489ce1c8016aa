// The name a find delivered, read from the area's bytes as a DOS program
// reads its transfer area: from offset 30 up to the zero. The search itself
// reads only the attribute; the tests read the name to tell entries apart.
#pragma once

#include <array>
#include <cstring>
#include <string>
#include <type_traits>

#include "lookup/transfer_area.h"

namespace zembrax::testing {

inline std::string FoundName(const TransferArea& area) {
  static_assert(std::is_trivially_copyable_v<TransferArea> &&
                sizeof(TransferArea) == TransferArea::kSize);
  std::array<char, TransferArea::kSize> bytes{};
  std::memcpy(bytes.data(), &area, bytes.size());
  return {&bytes[30]};
}

}  // namespace zembrax::testing
