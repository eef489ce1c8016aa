// The bits of a DOS directory entry's attribute byte that the host's entries
// are given.
#pragma once

#include <cstdint>

namespace zembrax {

inline constexpr std::uint8_t kReadOnlyAttribute = 0x01;
inline constexpr std::uint8_t kDirectoryAttribute = 0x10;
inline constexpr std::uint8_t kArchiveAttribute = 0x20;

}  // namespace zembrax
