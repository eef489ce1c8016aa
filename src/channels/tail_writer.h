// Kept: where an append channel's output goes, as DOS editors expect: from the
// first Ctrl-Z among the file's last 128 bytes on, over the old tail, else
// at the end.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "channels/file_host.h"
#include "channels/output_undo.h"

namespace zembrax {

class TailWriter {
 public:
  // Finds where the output into the file open as handle starts (the file
  // locked, so that no other run's lines land after it meanwhile) and
  // leaves the handle there; throws the Failure of a host call that failed.
  // host must outlive the writer.
  TailWriter(FileHost& host, int handle);

  // Where the output starts, and the old bytes from there to the end that
  // it writes over; both change only when the file was cut below the old
  // tail before the first write.
  std::int64_t start() const { return start_; }
  std::span<const std::uint8_t> overwritten() const { return overwritten_; }

  // Writes bytes where the output goes next. undoing: the undo armed on
  // the output, if any, which starts over when the file was cut before the
  // first write. Answers the failure's number, or 0: a write that stores less
  // than bytes means the disk is full.
  int Write(std::span<const std::uint8_t> bytes, OutputUndo* undoing);

 private:
  int WriteOverTheTail(std::span<const std::uint8_t>& bytes, OutputUndo* undoing);
  int KeepWhatIsLeftOfTheTail(std::int64_t size, OutputUndo* undoing);
  int WriteWhole(std::span<const std::uint8_t> bytes);
  std::int64_t TailEnd() const { return start_ + static_cast<std::int64_t>(overwritten_.size()); }

  FileHost& host_;
  int handle_;
  std::int64_t start_ = 0;
  std::vector<std::uint8_t> overwritten_;
  // After a Ctrl-Z only: the output still goes over the old tail, at write_position_.
  bool positioned_ = false;
  std::int64_t write_position_ = 0;
};

}  // namespace zembrax
