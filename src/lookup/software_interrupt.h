// The software-interrupt routine through which the program reaches DOS:
// registers go in and come out as records, and addresses point into the
// program's data segment.
#pragma once

#include <cstdint>

#include "lookup/data_segment.h"
#include "lookup/register_block.h"

namespace zembrax {

// Interrupt 21h, the DOS function call.
inline constexpr std::int16_t kDosInterrupt = 0x21;

class SoftwareInterrupt {
 public:
  virtual ~SoftwareInterrupt() = default;

  // The segment that ds addresses for the calls.
  virtual DataSegment& data_segment() = 0;

  // Executes interrupt number with the registers of in and stores the
  // registers as it left them into out; in and out may be the same record.
  virtual void Interrupt(std::int16_t& number, RegisterBlock& in, RegisterBlock& out) = 0;
};

}  // namespace zembrax
