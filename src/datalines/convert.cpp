#include "datalines/convert.h"

#include <array>
#include <cstdint>
#include <string>

namespace zembrax {
namespace {

constexpr std::int16_t kItemsPerLine = 20;

// "&H" and the byte in two upper-case hexadecimal digits.
std::string ItemOf(std::uint8_t value) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string item = "&H";
  item += kDigits[value >> 4];
  item += kDigits[value & 0x0F];
  return item;
}

}  // namespace

void CONVERT(Channels& channels, ConversionChannels numbers, std::int16_t& item_counter) {
  const std::int32_t length = channels.LengthOf(numbers.input);
  for (std::int32_t position = 1; position <= length; ++position) {
    // Kept: four bytes are read for each byte of the input, and only the first is used.
    std::array<std::uint8_t, 4> value{};
    channels.ReadAt(numbers.input, position, value);
    const std::string item = ItemOf(value[0]);
    const bool last = position == length;

    // Kept: 0, or 20 and more, opens a line; a line closed by its 20th item leaves 20.
    if (item_counter == 0 || item_counter >= kItemsPerLine) {
      if (last) {
        channels.WriteLine(numbers.output, "DATA " + item);
      } else {
        channels.WriteText(numbers.output, "DATA " + item + ",");
      }
      item_counter = 0;
    } else if (item_counter == kItemsPerLine - 1 || last) {
      channels.WriteLine(numbers.output, item);
    } else {
      channels.WriteText(numbers.output, item + ",");
    }
    ++item_counter;

    // Stops before the count could run past the largest 32-bit position.
    if (last) {
      break;
    }
  }
}

}  // namespace zembrax
