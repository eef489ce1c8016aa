// The DATA line writer: every byte of the input becomes a BASIC hexadecimal
// constant, twenty to a DATA line.
#pragma once

#include <cstdint>

#include "channels/channels.h"

namespace zembrax {

// The channels CONVERT reads from and appends to; the caller opens them.
struct ConversionChannels {
  int input;
  int output;
};

// Appends every byte of the input channel to the output channel as DATA
// lines; item_counter (0 on entry) counts the items already on the current line.
// Kept: the item counter is 16 bits wide, the width the tool has always given its counters.
void CONVERT(Channels& channels, ConversionChannels numbers, std::int16_t& item_counter);

}  // namespace zembrax
