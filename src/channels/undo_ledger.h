// What a run wrote into its output, noted piece by piece, so that an ending
// signal can take back exactly the run's own bytes: whatever other programs
// wrote into the file meanwhile stays, in its order. Only offsets and a
// checksum of each range are kept; the room for the next range is made
// before each write, so the taking back needs no allocation and works from
// a signal handler.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zembrax {

// The output file as the taking back needs it; every call async-signal-safe.
class UndoFile {
 public:
  virtual ~UndoFile() = default;
  // The file's length, or -1.
  virtual std::int64_t Size() noexcept = 0;
  // Reads up to bytes.size() bytes at offset; answers how many (0 at the end, -1 on failure).
  virtual std::int64_t ReadAt(std::int64_t offset, std::span<std::uint8_t> bytes) noexcept = 0;
  // Writes all of bytes at offset; false when that failed.
  virtual bool WriteAt(std::int64_t offset, std::span<const std::uint8_t> bytes) noexcept = 0;
  // Copies up to length bytes from from down to to (to < from), never
  // writing past the file's end as another program may have cut it
  // meanwhile; answers how many (0 when from is at or past the end, -1 on
  // failure).
  virtual std::int64_t CopyDown(std::int64_t from, std::int64_t to,
                                std::int64_t length) noexcept = 0;
  // Cuts the file to length; false when that failed.
  virtual bool Truncate(std::int64_t length) noexcept = 0;
};

class UndoLedger {
 public:
  // The most bytes a run overwrites from a Ctrl-Z on.
  static constexpr std::size_t kMostOverwritten = 128;

  // Starts over for output from position on, where overwritten were the
  // file's bytes from there to its end (none when appending).
  void Start(std::int64_t position, std::span<const std::uint8_t> overwritten) noexcept;
  // Makes sure the next Written needs no allocation; throws std::bad_alloc
  // (leaving everything noted as it was) when there is no memory for it.
  void MakeRoomForOneMore();
  // Notes that the run wrote bytes at offset; MakeRoomForOneMore came first.
  void Written(std::int64_t offset, std::span<const std::uint8_t> bytes) noexcept;
  // Takes the run's own bytes back out of file: the overwritten bytes go back
  // where they were, the appended ones are removed and what follows them,
  // also what another program appends while this runs (for a bounded
  // number of rounds, so that it ends), is moved down. A range that no
  // longer holds what the run wrote (another program cut or rewrote it)
  // stays as that program left it. The file never grows and gets no byte
  // that neither wrote; a read or write that fails leaves the rest as it is.
  void PutBack(UndoFile& file) noexcept;

 private:
  // A checksum over a range's bytes, carried on piece by piece eight bytes
  // at a time, the same however the bytes are cut into pieces.
  struct Checksum {
    std::uint64_t value = 0xcbf29ce484222325ULL;
    std::uint64_t partial = 0;  // the bytes of a word still to be filled
    unsigned partial_count = 0;

    void Carry(std::span<const std::uint8_t> bytes) noexcept;
    bool operator==(const Checksum&) const = default;
  };

  struct Range {
    std::int64_t start = 0;
    std::int64_t end = 0;
    Checksum checksum{};
    bool whole = true;     // false once another program cut the file inside it
    bool removed = false;  // set by PutBack: the range still holds the run's bytes
  };

  bool StillHolds(UndoFile& file, const Range& range, std::int64_t size) const noexcept;
  bool MarkRemoved(UndoFile& file, std::int64_t size) noexcept;

  // How far the moving down got: the kept bytes from from on go to to.
  struct Moved {
    std::int64_t to = 0;
    std::int64_t from = 0;
  };
  std::optional<Moved> MoveKeptBytesDown(UndoFile& file) const noexcept;
  static void FollowAndCut(UndoFile& file, Moved moved, std::int64_t end) noexcept;

  std::int64_t position_ = 0;
  std::array<std::uint8_t, kMostOverwritten> overwritten_{};
  std::size_t overwritten_size_ = 0;
  std::vector<Range> ranges_;
  // Where the run's last write ended: a later write that starts before it
  // shows that another program cut the file meanwhile.
  std::int64_t written_to_ = 0;
};

}  // namespace zembrax
