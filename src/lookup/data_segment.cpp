/*
 * Manages a byte array as a segment in which blocks are reserved and given back. Place takes the
 * lowest gap that is long enough, notes it in the reservation map and copies the bytes in; the
 * Block's destructor removes the entry again. Released bytes keep their contents.
 */
#include "lookup/data_segment.h"

#include <algorithm>

#include "errors/error_table.h"
#include "errors/failure.h"

namespace zembrax {

DataSegment::Block::Block(DataSegment& segment, std::uint16_t offset)
    : segment_(segment), offset_(offset) {}

DataSegment::Block::~Block() {
  if (owned_) {
    segment_.Release(offset_);
  }
}

DataSegment::Block::Block(Block&& other) noexcept
    : segment_(other.segment_), offset_(other.offset_) {
  other.owned_ = false;
}

DataSegment::DataSegment(std::uint16_t number) : number_(number), bytes_(kSize, '\0') {}

DataSegment::Block DataSegment::Place(std::string_view bytes) {
  // Even an empty text gets a byte of its own, so every block has its own offset.
  const std::size_t length = std::max<std::size_t>(bytes.size(), 1);
  std::size_t start = kPrefixSize;
  // The map runs in offset order, so start never passes offset. With blocks at 0x100 (length 4)
  // and 0x110, start moves to 0x104 and a text of up to 12 bytes fits before the second.
  for (const auto& [offset, reserved_length] : reserved_) {
    if (offset - start >= length) {
      break;
    }
    start = offset + reserved_length;
  }
  if (start + length > kSize) {
    throw Failure(kOutOfStringSpace);
  }
  reserved_.emplace(start, length);
  const auto offset = static_cast<std::uint16_t>(start);
  Write(offset, bytes);
  return Block(*this, offset);
}

bool DataSegment::Fits(std::uint16_t offset, std::size_t length) const {
  // Subtracting on this side cannot wrap, since a 16-bit offset is always below kSize.
  return length <= kSize - offset;
}

std::string DataSegment::Read(std::uint16_t offset, std::size_t length) const {
  if (!Fits(offset, length)) {
    throw Failure(kIllegalFunctionCall);
  }
  return {bytes_.data() + offset, length};
}

void DataSegment::Write(std::uint16_t offset, std::string_view bytes) {
  if (!Fits(offset, bytes.size())) {
    throw Failure(kIllegalFunctionCall);
  }
  std::copy(bytes.begin(), bytes.end(), bytes_.begin() + offset);
}

std::string DataSegment::ReadTerminated(std::uint16_t offset) const {
  const auto begin = bytes_.begin() + offset;
  return {begin, std::find(begin, bytes_.end(), '\0')};
}

void DataSegment::Release(std::uint16_t offset) { reserved_.erase(offset); }

}  // namespace zembrax
