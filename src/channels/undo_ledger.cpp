/*
 * Keeps the byte ranges a run wrote to a file, each with a checksum, so that they can be taken out
 * again. Start empties the list and saves the overwritten bytes, Written extends or adds ranges as
 * writes land, and PutBack rereads the ranges and removes those that still match. Bytes between
 * and after the removed ranges slide down to close the gaps. Nothing here allocates, since PutBack
 * is called from a signal handler.
 */
#include "channels/undo_ledger.h"

#include <algorithm>
#include <cstring>

namespace zembrax {
namespace {

// FNV-1a's prime, here over whole words.
constexpr std::uint64_t kChecksumPrime = 0x100000001b3ULL;

// The buffers of this size live on the stack; longer stretches take several rounds.
constexpr std::size_t kMoveBufferSize = 4096;

// Copies the bytes from from up to until down to to (to < from), piece by
// piece from the front, so no byte is overwritten before it was copied.
bool MoveDown(UndoFile& file, std::int64_t from, std::int64_t until, std::int64_t to) noexcept {
  std::array<std::uint8_t, kMoveBufferSize> buffer{};
  while (from < until) {
    const auto want = static_cast<std::size_t>(
        std::min<std::int64_t>(until - from, static_cast<std::int64_t>(buffer.size())));
    const std::int64_t read = file.ReadAt(from, std::span(buffer.data(), want));
    if (read <= 0 || !file.WriteAt(to, std::span(buffer.data(), static_cast<std::size_t>(read)))) {
      return false;
    }
    from += read;
    to += read;
  }
  return true;
}

}  // namespace

// The result does not depend on how the bytes are split between calls, so writes and rereads may
// use different pieces. On a little-endian host, 3 bytes and then 13 give the same two words as 16
// at once: held takes 5 more to fill up, and the last 8 go in as one word.
void UndoLedger::Checksum::Carry(std::span<const std::uint8_t> bytes) noexcept {
  constexpr unsigned kWord = sizeof(std::uint64_t);
  std::size_t at = 0;
  while (at < bytes.size()) {
    if (held_count == 0 && bytes.size() - at >= kWord) {
      std::uint64_t word = 0;
      std::memcpy(&word, bytes.data() + at, kWord);
      value = (value ^ word) * kChecksumPrime;
      at += kWord;
      continue;
    }
    held |= std::uint64_t{bytes[at++]} << (8 * held_count);
    if (++held_count == kWord) {
      value = (value ^ held) * kChecksumPrime;
      held = 0;
      held_count = 0;
    }
  }
}

void UndoLedger::Start(std::int64_t position, std::span<const std::uint8_t> overwritten) noexcept {
  position_ = position;
  overwritten_size_ = std::min(overwritten.size(), overwritten_.size());
  std::copy_n(overwritten.begin(), overwritten_size_, overwritten_.begin());
  range_count_ = 0;
  // A first write at or beyond position is then not mistaken for one after a cut.
  written_to_ = position;
}

void UndoLedger::Written(std::int64_t offset, std::span<const std::uint8_t> bytes) noexcept {
  if (bytes.empty()) {
    return;
  }
  if (offset < written_to_) {
    // The file was cut to offset or less: nothing of the run's is left past it.
    while (range_count_ > 0 && ranges_[range_count_ - 1].start >= offset) {
      --range_count_;
    }
    if (range_count_ > 0 && ranges_[range_count_ - 1].end > offset) {
      ranges_[range_count_ - 1].end = offset;
      // The checksum still covers the bytes that were cut, so it can no longer be compared. With
      // ranges 100-200 and 250-300, a write at 150 drops the second and leaves the first as
      // 100-150, not whole.
      ranges_[range_count_ - 1].whole = false;
    }
  }
  const auto end = offset + static_cast<std::int64_t>(bytes.size());
  written_to_ = end;
  if (range_count_ > 0) {
    Range& last = ranges_[range_count_ - 1];
    // Only a write that begins exactly where the last range ends joins it; a gap means the bytes
    // between are not the run's.
    if (last.whole && last.end == offset) {
      last.end = end;
      last.checksum.Carry(bytes);
      return;
    }
  }
  // When the table is full the write goes unrecorded, and PutBack leaves its bytes in the file.
  if (range_count_ < ranges_.size()) {
    Range& added = ranges_[range_count_++];
    added = Range{offset, end, Checksum{}, true};
    added.checksum.Carry(bytes);
  }
}

bool UndoLedger::StillHolds(UndoFile& file, const Range& range, std::int64_t size) const noexcept {
  if (!range.whole || range.end > size) {
    return false;
  }
  std::array<std::uint8_t, kMoveBufferSize> buffer{};
  Checksum checksum;
  for (std::int64_t at = range.start; at < range.end;) {
    const auto want = static_cast<std::size_t>(
        std::min<std::int64_t>(range.end - at, static_cast<std::int64_t>(buffer.size())));
    const std::int64_t read = file.ReadAt(at, std::span(buffer.data(), want));
    if (read <= 0) {
      return false;
    }
    checksum.Carry(std::span(buffer.data(), static_cast<std::size_t>(read)));
    at += read;
  }
  return checksum == range.checksum;
}

void UndoLedger::PutBack(UndoFile& file) const noexcept {
  const std::int64_t size = file.Size();
  if (size < 0 || range_count_ == 0) {
    return;
  }
  // The ranges to remove, in file order; after a Ctrl-Z the run wrote one
  // range from the mark on, whose front gets the overwritten bytes back.
  std::array<Range, kMostRanges> removed{};
  std::size_t removed_count = 0;
  if (overwritten_size_ > 0) {
    const Range& range = ranges_[0];
    // Unless the run's output is one unchanged range from position on, the file is left untouched.
    if (range_count_ != 1 || range.start != position_ || !StillHolds(file, range, size)) {
      return;
    }
    const auto restored = std::min<std::int64_t>(static_cast<std::int64_t>(overwritten_size_),
                                                 range.end - range.start);
    if (!file.WriteAt(range.start,
                      std::span(overwritten_.data(), static_cast<std::size_t>(restored)))) {
      return;
    }
    // With 3 bytes saved and a range of 500-620, 500-503 is restored and 503-620 removed.
    if (range.start + restored < range.end) {
      removed[removed_count++] = Range{range.start + restored, range.end, Checksum{}, true};
    }
  } else {
    for (std::size_t i = 0; i < range_count_; ++i) {
      if (StillHolds(file, ranges_[i], size)) {
        removed[removed_count++] = ranges_[i];
      }
    }
  }
  if (removed_count == 0) {
    return;
  }
  // For a size of 500 and removed ranges 100-150 and 200-260, 150-200 moves to 100, then 260-500
  // moves to 150, and the file is cut to 390.
  std::int64_t to = removed[0].start;
  for (std::size_t i = 0; i < removed_count; ++i) {
    const std::int64_t until = i + 1 < removed_count ? removed[i + 1].start : size;
    if (!MoveDown(file, removed[i].end, until, to)) {
      return;
    }
    to += until - removed[i].end;
  }
  // The cut comes last, since until every move has succeeded the tail may hold the only copy of
  // bytes to keep.
  file.Truncate(to);
}

}  // namespace zembrax
