// Which step of the conversion is under way: set by the run flow before
// each step, read by the staged trap to say what failed.
#pragma once

#include <cstdint>

namespace zembrax {

// Kept: 16 bits wide, the width the tool has always given its counters.
using Stage = std::int16_t;

namespace stage {
inline constexpr Stage kBeforeConversion = 0;
inline constexpr Stage kOpenInput = 1;    // open the input, take its length
inline constexpr Stage kOpenOutput = 2;   // open the output for appending
inline constexpr Stage kTransfer = 3;     // the DATA lines written
inline constexpr Stage kCloseOutput = 4;  // its buffered lines written out
inline constexpr Stage kCloseInput = 5;
}  // namespace stage

}  // namespace zembrax
