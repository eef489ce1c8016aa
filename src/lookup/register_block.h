// The processor registers as a record, handed to the software-interrupt
// routine: what goes into an interrupt and what comes out of it.
#pragma once

#include <cstdint>

namespace zembrax {

struct RegisterBlock {
  std::uint16_t ax = 0;
  std::uint16_t bx = 0;
  std::uint16_t cx = 0;
  std::uint16_t dx = 0;
  std::uint16_t bp = 0;
  std::uint16_t si = 0;
  std::uint16_t di = 0;
  std::uint16_t flags = 0;
  std::uint16_t ds = 0;
  std::uint16_t es = 0;
};

// The carry bit of flags, set by a DOS call that failed.
inline constexpr std::uint16_t kCarryFlag = 0x0001;

}  // namespace zembrax
