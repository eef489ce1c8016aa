#include "channels/undo_ledger.h"

#include <algorithm>

namespace zembrax {
namespace {

// FNV-1a's prime, here over whole words.
constexpr std::uint64_t kChecksumPrime = 0x100000001b3ULL;

constexpr std::size_t kCheckBufferSize = 4096;

// The word at bytes, first byte lowest, as a partial word is filled: the
// sum is the same on every host, however the bytes are cut into pieces.
// (Compilers make this one load, byte-swapped on a big-endian host.)
std::uint64_t LittleEndianWord(const std::uint8_t* bytes) noexcept {
  std::uint64_t word = 0;
  for (unsigned i = 0; i < sizeof word; ++i) {
    word |= std::uint64_t{bytes[i]} << (8 * i);
  }
  return word;
}

// What another program appends while the undo runs is followed for at most
// this many rounds and bytes, so that the undo ends whatever it does.
constexpr int kMostFollowRounds = 64;
constexpr std::int64_t kMostFollowedBytes = std::int64_t{16} << 20;

// Copies the bytes from from up to until down to to (to < from), piece by
// piece from the front, so no byte is overwritten before it was copied.
// False when the file ended first (another program cut it) or failed.
bool MoveDown(UndoFile& file, std::int64_t from, std::int64_t until, std::int64_t to) noexcept {
  while (from < until) {
    const std::int64_t copied = file.CopyDown(from, to, until - from);
    if (copied <= 0) {
      return false;
    }
    from += copied;
    to += copied;
  }
  return true;
}

}  // namespace

void UndoLedger::Checksum::Carry(std::span<const std::uint8_t> bytes) noexcept {
  constexpr unsigned kWord = sizeof(std::uint64_t);
  std::size_t at = 0;
  while (at < bytes.size()) {
    if (partial_count == 0 && bytes.size() - at >= kWord) {
      value = (value ^ LittleEndianWord(bytes.data() + at)) * kChecksumPrime;
      at += kWord;
      continue;
    }
    partial |= std::uint64_t{bytes[at++]} << (8 * partial_count);
    if (++partial_count == kWord) {
      value = (value ^ partial) * kChecksumPrime;
      partial = 0;
      partial_count = 0;
    }
  }
}

void UndoLedger::Start(std::int64_t position, std::span<const std::uint8_t> overwritten) noexcept {
  position_ = position;
  overwritten_size_ = std::min(overwritten.size(), overwritten_.size());
  std::copy_n(overwritten.begin(), overwritten_size_, overwritten_.begin());
  ranges_.clear();
  written_to_ = position;
}

void UndoLedger::MakeRoomForOneMore() {
  // Doubling keeps the allocations few however often another program
  // writes between the run's pieces.
  constexpr std::size_t kFirstRoom = 16;
  if (ranges_.size() == ranges_.capacity()) {
    ranges_.reserve(std::max(kFirstRoom, 2 * ranges_.capacity()));
  }
}

void UndoLedger::Written(std::int64_t offset, std::span<const std::uint8_t> bytes) noexcept {
  if (bytes.empty()) {
    return;
  }
  if (offset < written_to_) {
    // The file was cut to offset or less: nothing of the run's is left past it.
    while (!ranges_.empty() && ranges_.back().start >= offset) {
      ranges_.pop_back();
    }
    if (!ranges_.empty() && ranges_.back().end > offset) {
      ranges_.back().end = offset;
      ranges_.back().whole = false;
    }
  }
  const auto end = offset + static_cast<std::int64_t>(bytes.size());
  written_to_ = end;
  if (!ranges_.empty()) {
    Range& last = ranges_.back();
    if (last.whole && last.end == offset) {
      last.end = end;
      last.checksum.Carry(bytes);
      return;
    }
  }
  Range& added = ranges_.emplace_back(Range{offset, end, Checksum{}, true, false});
  added.checksum.Carry(bytes);
}

bool UndoLedger::StillHolds(UndoFile& file, const Range& range, std::int64_t size) const noexcept {
  if (!range.whole || range.end > size) {
    return false;
  }
  std::array<std::uint8_t, kCheckBufferSize> buffer{};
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

// Marks the ranges that still hold the run's bytes for removal; after a
// Ctrl-Z the front of the range written from the mark on gets the
// overwritten bytes back instead. False when that write failed.
bool UndoLedger::MarkRemoved(UndoFile& file, std::int64_t size) noexcept {
  for (Range& range : ranges_) {
    range.removed = StillHolds(file, range, size);
  }
  Range& first = ranges_.front();
  if (overwritten_size_ == 0 || first.start != position_ || !first.removed) {
    return true;
  }
  const auto restored =
      std::min<std::int64_t>(static_cast<std::int64_t>(overwritten_size_), first.end - first.start);
  if (!file.WriteAt(first.start,
                    std::span(overwritten_.data(), static_cast<std::size_t>(restored)))) {
    return false;
  }
  first.start += restored;
  first.removed = first.start < first.end;
  return true;
}

// What lies between the removed ranges moves down over them, in file
// order. Answers where the next kept byte goes and the first byte not yet
// moved, or nothing when nothing is removed or a move failed.
std::optional<UndoLedger::Moved> UndoLedger::MoveKeptBytesDown(UndoFile& file) const noexcept {
  std::optional<Moved> moved;
  for (const Range& range : ranges_) {
    if (!range.removed) {
      continue;
    }
    if (moved) {
      if (!MoveDown(file, moved->from, range.start, moved->to)) {
        return std::nullopt;
      }
      moved->to += range.start - moved->from;
    } else {
      moved = Moved{range.start, range.start};
    }
    moved->from = range.end;
  }
  return moved;
}

// Then what follows the last removed range up to end, and again whatever
// another program appended while the bytes were moving, until nothing more
// came or for a bounded number of rounds; then the file is cut after the
// kept bytes. After the last round it is cut without another look: what a
// writer that never stops appended during that round is lost.
void UndoLedger::FollowAndCut(UndoFile& file, Moved moved, std::int64_t end) noexcept {
  std::int64_t followed = 0;
  for (int round = 1;; ++round) {
    if (!MoveDown(file, moved.from, end, moved.to)) {
      return;
    }
    moved.to += end - moved.from;
    moved.from = end;
    if (round == kMostFollowRounds || followed > kMostFollowedBytes) {
      break;
    }
    const std::int64_t now = file.Size();
    if (now < 0) {
      return;
    }
    if (now <= end) {
      end = now;
      break;
    }
    followed += now - end;
    end = now;
  }
  // A file cut meanwhile below the kept bytes is never made longer.
  if (moved.to < end) {
    file.Truncate(moved.to);
  }
}

void UndoLedger::PutBack(UndoFile& file) noexcept {
  const std::int64_t size = file.Size();
  if (size < 0 || ranges_.empty() || !MarkRemoved(file, size)) {
    return;
  }
  if (const std::optional<Moved> moved = MoveKeptBytesDown(file)) {
    FollowAndCut(file, *moved, size);
  }
}

}  // namespace zembrax
