#include "channels/tail_writer.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "channels/host_error_numbers.h"
#include "errors/error_table.h"
#include "errors/failure.h"

namespace zembrax {
namespace {

constexpr std::int64_t kAppendSearchLength = 128;
constexpr std::uint8_t kCtrlZ = 0x1A;

}  // namespace

TailWriter::TailWriter(FileHost& host, int handle) : host_(host), handle_(handle) {
  const HostAnswer size = host_.SizeOf(handle_);
  if (!size.ok()) {
    throw Failure(ErrorNumberOf(size.condition));
  }
  const std::int64_t from = std::max<std::int64_t>(0, size.value - kAppendSearchLength);
  std::array<std::uint8_t, kAppendSearchLength> tail{};
  const HostAnswer read = host_.ReadAt(handle_, from, tail);
  if (!read.ok()) {
    throw Failure(ErrorNumberOf(read.condition));
  }
  const auto tail_end = tail.begin() + read.value;
  const auto ctrl_z = std::find(tail.begin(), tail_end, kCtrlZ);
  if (ctrl_z == tail_end) {
    // At the end as it is at each write, so what others append meanwhile stays.
    const HostAnswer at_end = host_.WriteAtEnd(handle_);
    if (!at_end.ok()) {
      throw Failure(ErrorNumberOf(at_end.condition));
    }
    start_ = size.value;
    write_position_ = start_;
    return;
  }
  start_ = from + (ctrl_z - tail.begin());
  if (!host_.Seek(handle_, start_).ok()) {
    throw Failure(kBadRecordNumber);
  }
  write_position_ = start_;
  overwritten_.assign(ctrl_z, tail_end);
  positioned_ = !overwritten_.empty();
}

int TailWriter::Write(std::span<const std::uint8_t> bytes, OutputUndo* undoing) {
  if (positioned_) {
    if (const int failure = WriteOverTheTail(bytes, undoing); failure != 0) {
      return failure;
    }
  }
  return bytes.empty() ? 0 : WriteWhole(bytes);
}

int TailWriter::WriteWhole(std::span<const std::uint8_t> bytes) {
  const HostAnswer written = host_.Write(handle_, bytes);
  if (!written.ok()) {
    return ErrorNumberOf(written.condition);
  }
  return static_cast<std::size_t>(written.value) < bytes.size() ? kDiskFull : 0;
}

// The output overwrites the old tail from the mark on only while its
// position is inside the file as it is at the write, though: a file that
// another program cut below it gets the output at its end, never a hole;
// and what goes past the old tail goes to the end like any run's output,
// so what another program appended meanwhile stays. Writes the part of
// bytes that goes over the tail and leaves the rest in bytes.
int TailWriter::WriteOverTheTail(std::span<const std::uint8_t>& bytes, OutputUndo* undoing) {
  const HostAnswer size = host_.SizeOf(handle_);
  if (!size.ok()) {
    return ErrorNumberOf(size.condition);
  }
  if (write_position_ == start_) {
    if (const int failure = KeepWhatIsLeftOfTheTail(size.value, undoing); failure != 0) {
      return failure;
    }
  }
  const std::int64_t tail_end = std::min(TailEnd(), size.value);
  if (write_position_ < tail_end) {
    const auto inside = static_cast<std::size_t>(
        std::min(tail_end - write_position_, static_cast<std::int64_t>(bytes.size())));
    if (const int failure = WriteWhole(bytes.first(inside)); failure != 0) {
      return failure;
    }
    write_position_ += static_cast<std::int64_t>(inside);
    bytes = bytes.subspan(inside);
    if (write_position_ < tail_end) {
      return 0;
    }
  }
  positioned_ = false;
  const HostAnswer at_end = host_.WriteAtEnd(handle_);
  return at_end.ok() ? 0 : ErrorNumberOf(at_end.condition);
}

// Before the first write: a file cut meanwhile to size keeps only that much
// of the tail to write over, and one cut below the mark none, the output
// then starting at its end. Answers the failure's number, or 0.
int TailWriter::KeepWhatIsLeftOfTheTail(std::int64_t size, OutputUndo* undoing) {
  if (size >= TailEnd()) {
    return 0;
  }
  if (size < start_) {
    start_ = size;
    write_position_ = size;
  }
  overwritten_.resize(static_cast<std::size_t>(size - start_));
  if (undoing == nullptr) {
    return 0;
  }
  const HostAnswer armed = undoing->UndoOnInterruption(handle_, start_, overwritten_);
  return armed.ok() ? 0 : ErrorNumberOf(armed.condition);
}

}  // namespace zembrax
