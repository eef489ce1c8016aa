// The DOS find calls of interrupt 21h, as the search makes them and the
// host's stand-in serves them.
#pragma once

#include <cstdint>

// In a scope of their own: DOS's error codes are not the tool's error numbers.
namespace zembrax::dos {

// Function numbers, in ah (al stays 0).
inline constexpr std::uint8_t kSetTransferArea = 0x1A;
inline constexpr std::uint8_t kFindFirst = 0x4E;
inline constexpr std::uint8_t kFindNext = 0x4F;

// Where a find puts the found entry's attribute byte in the transfer area;
// the bytes before it hold the search's own state.
inline constexpr std::uint16_t kFoundAttributeOffset = 21;

// The find-first attribute mask that excludes no entry.
inline constexpr std::uint16_t kEveryAttribute = 0x00FF;

// DOS error codes, returned in ax.
inline constexpr std::uint16_t kInvalidFunction = 1;
inline constexpr std::uint16_t kPathNotFound = 3;
inline constexpr std::uint16_t kInvalidAddress = 9;
inline constexpr std::uint16_t kNoMoreFiles = 18;

}  // namespace zembrax::dos
