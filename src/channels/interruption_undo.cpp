#include "channels/interruption_undo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <new>

#include "channels/posix_host_condition.h"
#include "channels/undo_ledger.h"
#include "signals/ending_signals.h"
#include "signals/retry_interrupted.h"
#include "signals/signal_handlers.h"

namespace zembrax {
namespace {

// The output file by its descriptor, as the signal handler reaches it.
class DescriptorFile : public UndoFile {
 public:
  // On Linux pwrite() appends whatever its offset while O_APPEND is set.
  explicit DescriptorFile(int fd) : fd_(fd) {
    const int flags = fcntl(fd_, F_GETFL);
    positioned_ =
        flags >= 0 && ((flags & O_APPEND) == 0 || fcntl(fd_, F_SETFL, flags & ~O_APPEND) == 0);
  }

  std::int64_t Size() noexcept override {
    struct stat status {};
    return fstat(fd_, &status) == 0 ? status.st_size : -1;
  }
  std::int64_t ReadAt(std::int64_t offset, std::span<std::uint8_t> bytes) noexcept override {
    return RetryInterrupted([&] { return pread(fd_, bytes.data(), bytes.size(), offset); });
  }
  bool WriteAt(std::int64_t offset, std::span<const std::uint8_t> bytes) noexcept override {
    if (!positioned_) {
      return false;
    }
    while (!bytes.empty()) {
      const ssize_t written =
          RetryInterrupted([&] { return pwrite(fd_, bytes.data(), bytes.size(), offset); });
      if (written <= 0) {
        return false;
      }
      bytes = bytes.subspan(static_cast<std::size_t>(written));
      offset += written;
    }
    return true;
  }
  bool Truncate(std::int64_t length) noexcept override {
    return RetryInterrupted([&] { return ftruncate(fd_, length); }) == 0;
  }
  // Copied in the kernel, which reads and writes in one call: another
  // program that cuts the file cannot come between the read and the write,
  // so the copy never lands past the file's end. Pieces no longer than the
  // distance, since the two ranges of one copy may not overlap.
  std::int64_t CopyDown(std::int64_t from, std::int64_t to, std::int64_t length) noexcept override {
    if (!positioned_) {
      return -1;
    }
    off64_t source = from;
    off64_t target = to;
    const auto piece = static_cast<std::size_t>(std::min(length, from - to));
    const ssize_t copied =
        RetryInterrupted([&] { return copy_file_range(fd_, &source, fd_, &target, piece, 0); });
    if (copied >= 0 || !CannotCopyInTheKernel(errno)) {
      return copied;
    }
    return CopyThroughBuffer(from, to, length);
  }

 private:
  static bool CannotCopyInTheKernel(int error) {
    return error == ENOSYS || error == EXDEV || error == EINVAL || error == EOPNOTSUPP;
  }

  // Where the kernel cannot copy (an old kernel, a file system without the
  // call): a read, then a write, then a look at the size. A write that
  // landed past the end of a file cut in between is cut off again and the
  // moving ends there; only a cut below the write's start, in that instant,
  // leaves zeros up to it.
  std::int64_t CopyThroughBuffer(std::int64_t from, std::int64_t to, std::int64_t length) noexcept {
    std::array<std::uint8_t, kCopyBufferSize> buffer{};
    const auto want =
        static_cast<std::size_t>(std::min(length, static_cast<std::int64_t>(buffer.size())));
    const std::int64_t read = ReadAt(from, std::span(buffer.data(), want));
    if (read <= 0) {
      return read;
    }
    if (!WriteAt(to, std::span(buffer.data(), static_cast<std::size_t>(read)))) {
      return -1;
    }
    if (const std::int64_t size = Size(); size >= 0 && size < from + read) {
      Truncate(std::min(size, to));
      return 0;
    }
    return read;
  }

  static constexpr std::size_t kCopyBufferSize = 4096;

  int fd_;
  bool positioned_ = false;
};

// A signal handler cannot carry an object: this is the one record of what
// to take back, filled before it is armed, changed by the writes while a
// signal waits for them, and read by the handler.
struct UndoRecord {
  volatile std::sig_atomic_t armed = 0;
  // The handle whose writes are noted, until it is closed.
  volatile std::sig_atomic_t fd = -1;
  // The undo's own descriptor of the file, so that it can still take the
  // lines back after their handle is closed, until the report is out.
  int own_fd = -1;
  bool regular = false;
  UndoLedger ledger;
  SignalHandlers handlers;
  // While a write and its note are under way, an ending signal only leaves
  // its number here; the write raises it again once the note is whole.
  volatile std::sig_atomic_t writing = 0;
  volatile std::sig_atomic_t waiting_signal = 0;
  // Once the run's lines are kept for good, an ending signal is ignored
  // instead of taking them back.
  volatile std::sig_atomic_t kept = 0;
};

UndoRecord record;

// A fault the process itself made cannot wait: returning from it runs the
// faulting instruction again. The same signal sent by another process
// (kill, whose si_code is SI_USER or another value below one) can.
bool IsRealFault(int signal_number, const siginfo_t* info) {
  const bool fault_signal = signal_number == SIGSEGV || signal_number == SIGBUS ||
                            signal_number == SIGILL || signal_number == SIGFPE ||
                            signal_number == SIGTRAP;
  return fault_signal && info != nullptr && info->si_code > 0;
}

void OnEndingSignal(int signal_number, siginfo_t* info, void* /*context*/) {
  if (!IsRealFault(signal_number, info)) {
    if (record.kept != 0) {
      return;
    }
    if (record.writing != 0) {
      if (record.waiting_signal == 0) {
        record.waiting_signal = signal_number;
      }
      return;
    }
  }
  const int saved_errno = errno;
  if (record.armed != 0 && record.kept == 0) {
    record.armed = 0;
    if (record.regular) {
      DescriptorFile file(record.own_fd);
      record.ledger.PutBack(file);
    }
  }
  // Blocked while this runs, the raised signal reaches the earlier action on return.
  record.handlers.HandOn(signal_number);
  errno = saved_errno;
}

// Ends a write's window: a signal that came meanwhile goes on now.
void EndWriting() {
  std::atomic_signal_fence(std::memory_order_seq_cst);
  record.writing = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (const int waiting = record.waiting_signal; waiting != 0) {
    record.waiting_signal = 0;
    raise(waiting);
  }
}

}  // namespace

HostAnswer PosixInterruptionUndo::UndoOnInterruption(int handle, std::int64_t position,
                                                     std::span<const std::uint8_t> overwritten) {
  // This undo's own disarming, not an override's: starting over keeps nothing.
  PosixInterruptionUndo::KeepOnInterruption();
  struct stat status {};
  record.regular = fstat(handle, &status) == 0 && S_ISREG(status.st_mode);
  if (record.regular) {
    record.own_fd = fcntl(handle, F_DUPFD_CLOEXEC, 0);
    if (record.own_fd < 0) {
      return {0, HostConditionOf(errno)};
    }
  }
  record.fd = handle;
  record.ledger.Start(position, overwritten);
  record.writing = 0;
  record.waiting_signal = 0;
  record.kept = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  record.armed = 1;
  record.handlers.Install(EndingSignals(), OnEndingSignal, 0, EndingSignalSet(),
                          SignalHandlers::Ignored::kStay);
  return {};
}

void PosixInterruptionUndo::HandleClosing(int fd) {
  if (fd == record.fd) {
    record.fd = -1;
  }
}

ssize_t PosixInterruptionUndo::Write(int fd, std::span<const std::uint8_t> bytes) {
  if (record.armed == 0 || !record.regular || fd != record.fd) {
    return write(fd, bytes.data(), bytes.size());
  }
  // Holding the signals off in the handler itself costs no system call per write.
  record.writing = 1;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  try {
    // Before the write, so that no byte is written that could not be noted.
    record.ledger.MakeRoomForOneMore();
  } catch (const std::bad_alloc&) {
    EndWriting();
    throw;
  }
  const ssize_t written = write(fd, bytes.data(), bytes.size());
  const int error = errno;
  if (written > 0) {
    // The position after the write is where it ended, wherever the end of
    // the file was when it began.
    const off_t end = lseek(fd, 0, SEEK_CUR);
    if (end >= written) {
      record.ledger.Written(end - written, bytes.first(static_cast<std::size_t>(written)));
    }
  }
  EndWriting();
  errno = error;
  return written;
}

void PosixInterruptionUndo::KeepForGood() {
  std::atomic_signal_fence(std::memory_order_seq_cst);
  record.kept = 1;
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

// The handlers go first: until each one's earlier action is back, a signal
// still finds the record as it was.
void PosixInterruptionUndo::KeepOnInterruption() {
  record.handlers.Remove();
  record.armed = 0;
  record.kept = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  record.fd = -1;
  if (record.own_fd >= 0) {
    close(record.own_fd);
    record.own_fd = -1;
  }
}

}  // namespace zembrax
