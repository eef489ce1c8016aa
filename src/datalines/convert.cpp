#include "datalines/convert.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace zembrax {
namespace {

constexpr std::int16_t kItemsPerLine = 20;
constexpr std::string_view kDigits = "0123456789ABCDEF";
constexpr std::string_view kLineStart = "DATA ";
// "DATA &H00" and CR LF.
constexpr std::size_t kLongestItem = 11;

// The byte as "&H" and two upper-case hexadecimal digits, after "DATA " when
// it opens a line, and then CR LF when it closes the line, else a comma;
// spelt in room.
std::string_view ItemText(std::uint8_t value, bool opens, bool closes,
                          std::array<char, kLongestItem>& room) {
  std::size_t size = 0;
  if (opens) {
    size = kLineStart.copy(room.data(), kLineStart.size());
  }
  room[size++] = '&';
  room[size++] = 'H';
  room[size++] = kDigits[value >> 4];
  room[size++] = kDigits[value & 0x0F];
  if (closes) {
    room[size++] = '\r';
    room[size++] = '\n';
  } else {
    room[size++] = ',';
  }
  return {room.data(), size};
}

// Appends the item of each byte read to the DATA lines, with one write each.
class ItemWriter final : public ChannelReads {
 public:
  ItemWriter(Channels& channels, int output, std::int32_t length, std::int16_t& item_counter)
      : channels_(channels),
        output_(output),
        length_(length),
        item_counter_(item_counter),
        count_(item_counter) {}
  // The count goes back however the conversion ended.
  ~ItemWriter() override { item_counter_ = count_; }
  ItemWriter(const ItemWriter&) = delete;
  ItemWriter& operator=(const ItemWriter&) = delete;

  void Take(std::int32_t position, std::span<const std::uint8_t> value) override {
    // Kept: 0, or 20 and more, opens a line; a line closed by its 20th item leaves 20.
    const bool opens = count_ == 0 || count_ >= kItemsPerLine;
    const bool closes = count_ == kItemsPerLine - 1 || position == length_;
    count_ = static_cast<std::int16_t>(opens ? 1 : count_ + 1);
    std::array<char, kLongestItem> room{};
    channels_.WriteText(output_, ItemText(value[0], opens, closes, room));
  }

 private:
  Channels& channels_;
  int output_;
  std::int32_t length_;
  std::int16_t& item_counter_;
  // The caller's count, kept here while the bytes are read: one place less
  // for each byte to reach after its system call.
  std::int16_t count_;
};

}  // namespace

void CONVERT(Channels& channels, ConversionChannels numbers, std::int16_t& item_counter) {
  const std::int32_t length = channels.LengthOf(numbers.input);
  // Kept: four bytes are read for each byte of the input, and only the first is used.
  std::array<std::uint8_t, 4> value{};
  ItemWriter writer(channels, numbers.output, length, item_counter);
  channels.ReadEach(numbers.input, 1, length, value, writer);
}

}  // namespace zembrax
