// The program's data segment: 64 KiB of bytes addressed by 16-bit offsets,
// in which the program places what it hands to DOS by address (ds:dx).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zembrax {

class DataSegment {
 public:
  // Bytes below this offset are the program's prefix, never handed out; its
  // upper half is where DOS puts found entries until a program sets its own.
  static constexpr std::uint16_t kPrefixSize = 0x100;
  static constexpr std::uint16_t kDefaultTransferArea = 0x80;
  static constexpr std::size_t kSize = 0x10000;

  // A reserved stretch of the segment, given back when the block goes.
  class Block {
   public:
    ~Block();
    // The moved-from block gives nothing back.
    Block(Block&& other) noexcept;
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    Block& operator=(Block&&) = delete;

    // Where the block starts in the segment.
    std::uint16_t offset() const { return offset_; }

   private:
    friend class DataSegment;
    Block(DataSegment& segment, std::uint16_t offset);

    DataSegment& segment_;
    std::uint16_t offset_;
    bool owned_ = true;
  };

  // A zero-filled segment that DS holds as number.
  explicit DataSegment(std::uint16_t number);

  // The value of DS that addresses this segment.
  std::uint16_t number() const { return number_; }

  // Reserves room for bytes and copies them there. Throws Failure 14 when the
  // segment has no free stretch that long.
  Block Place(std::string_view bytes);

  // Length bytes from offset; false when they would run past the segment's end.
  bool Fits(std::uint16_t offset, std::size_t length) const;
  // The bytes at offset. Throws Failure 5 when they do not fit.
  std::string Read(std::uint16_t offset, std::size_t length) const;
  // Overwrites bytes at offset. Throws Failure 5 when they do not fit.
  void Write(std::uint16_t offset, std::string_view bytes);
  // The zero-terminated text at offset, without its zero (up to the segment's
  // end when no zero follows).
  std::string ReadTerminated(std::uint16_t offset) const;

 private:
  void Release(std::uint16_t offset);

  std::uint16_t number_;
  std::vector<char> bytes_;
  std::map<std::size_t, std::size_t> reserved_;  // offset -> length
};

}  // namespace zembrax
