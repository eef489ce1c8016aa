// The DOS find calls of interrupt 21h as the search makes them and the
// host's stand-in serves them: set the transfer area (1Ah), find first (4Eh)
// and find next (4Fh).
#pragma once

#include <cstdint>
#include <string>

namespace zembrax {

class TransferArea;

// In a scope of their own: DOS's codes are not the tool's error numbers.
namespace dos {

// What a find answers in ax: an entry found, or why none was.
enum class FindCode : std::uint16_t {
  kFound = 0,
  kPathNotFound = 3,
  kNoMoreFiles = 18,
};

// The find-first attribute mask that excludes no entry.
inline constexpr std::uint8_t kEveryAttribute = 0xFF;

}  // namespace dos

class DosFindCalls {
 public:
  virtual ~DosFindCalls() = default;

  // The finds from now on write into area, which must outlive them.
  virtual void SetTransferArea(TransferArea& area) = 0;
  // Begins a search for the entries that the zero-terminated name selects,
  // directories only when attribute_mask has their bit; when one is found,
  // the transfer area holds it and the search's state.
  virtual dos::FindCode FindFirst(const std::string& name, std::uint8_t attribute_mask) = 0;
  // Goes on with the search whose state the transfer area holds.
  virtual dos::FindCode FindNext() = 0;
};

}  // namespace zembrax
