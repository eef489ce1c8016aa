#include "channels/posix_file_host.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include <charconv>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>

#include "channels/interruption_undo.h"
#include "channels/posix_host_condition.h"
#include "directories/posix_host_directories.h"
#include "signals/retry_interrupted.h"

namespace zembrax {
namespace {

// The build asks for the 64-bit file interface on every architecture
// (CMakeLists.txt): with a 32-bit one a file of 2 GiB or more, or one whose
// inode number is wider, fails every stat and open with EOVERFLOW.
static_assert(sizeof(off_t) == 8 && sizeof(ino_t) == 8, "64-bit file offsets and inode numbers");

HostAnswer Failed(HostCondition condition) { return {0, condition}; }

// Turns on the file status flags in add and off those in drop.
bool ChangeStatusFlags(int handle, int add, int drop) {
  const int flags = fcntl(handle, F_GETFL);
  return flags >= 0 && fcntl(handle, F_SETFL, (flags | add) & ~drop) == 0;
}

HostAnswer FromErrno() { return Failed(HostConditionOf(errno)); }

// ENOENT names either the file or a directory on its path; only the
// directory's existence tells them apart.
HostCondition MissingWhat(const std::string& host_path) {
  struct stat status {};
  const std::string parent = std::filesystem::path(host_path).parent_path().string();
  if (stat(parent.empty() ? "." : parent.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
    return HostCondition::kFileMissing;
  }
  return HostCondition::kPathMissing;
}

// Long enough for the runs started together into one file to follow one
// another; a lock held longer is a program that will not let go.
constexpr auto kLockWait = std::chrono::seconds(5);
constexpr int kLockRetryMilliseconds = 10;

// Neither is a file: reading or writing one waits on another program.
bool IsPipeOrSocket(mode_t mode) { return S_ISFIFO(mode) || S_ISSOCK(mode); }

// None of these holds a file's bytes to read or append to: a folder, a disk
// or partition (whose tail the append position would write over), a FIFO or
// a socket.
bool IsNotAFile(mode_t mode) { return S_ISDIR(mode) || S_ISBLK(mode) || IsPipeOrSocket(mode); }

// Whether another descriptor of this process, one it inherited, holds the
// exclusive flock of the file that handle is open on: the caller took the
// lock for the run (flock FILE zembrax ..., 9>>FILE), so it is the run's own.
// The kernel lists the flock a descriptor's open file description holds in
// /proc/self/fdinfo; asking there takes and changes no lock, where a trial
// flock on the inherited descriptor could take one that the parent never
// held and leave it on the description the parent still shares.
bool HeldThroughInheritedDescriptor(int handle) {
  struct stat own {};
  if (fstat(handle, &own) != 0) {
    return false;
  }
  std::error_code error;
  for (std::filesystem::directory_iterator it("/proc/self/fdinfo", error), end; it != end;
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    int descriptor = -1;
    const auto [rest, parsed] = std::from_chars(name.data(), name.data() + name.size(), descriptor);
    struct stat other {};
    if (parsed != std::errc{} || rest != name.data() + name.size() || descriptor == handle ||
        fstat(descriptor, &other) != 0 || other.st_dev != own.st_dev ||
        other.st_ino != own.st_ino) {
      continue;
    }
    std::ifstream info(it->path());
    for (std::string line; std::getline(info, line);) {
      // lock:\t1: FLOCK  ADVISORY  WRITE <pid> <dev>:<inode> 0 EOF
      std::istringstream fields(line);
      std::string tag;
      std::string id;
      std::string kind;
      std::string advice;
      std::string access;
      fields >> tag >> id >> kind >> advice >> access;
      if (tag == "lock:" && kind == "FLOCK" && access == "WRITE") {
        return true;
      }
    }
  }
  return false;
}

using Deadline = std::chrono::steady_clock::time_point;

// The file's exclusive flock, or the one the caller took for the run.
HostAnswer TakeFileLock(int handle, Deadline deadline) {
  bool asked_inherited = false;
  while (RetryInterrupted([&] { return flock(handle, LOCK_EX | LOCK_NB); }) != 0) {
    if (errno != EWOULDBLOCK) {
      return FromErrno();
    }
    // Asked once: a caller's lock is there from the start, not later.
    if (!std::exchange(asked_inherited, true) && HeldThroughInheritedDescriptor(handle)) {
      return {};
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      return Failed(HostCondition::kLocked);
    }
    poll(nullptr, 0, kLockRetryMilliseconds);
  }
  return {};
}

// A whole-file write lock of the open file description (fcntl), which the
// caller's flock does not conflict with: runs that all take the caller's
// lock as their own still write one after another. It goes with the
// description, as the flock does, so the undo's own descriptor keeps it.
HostAnswer TakeOfdLock(int handle, Deadline deadline) {
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  while (RetryInterrupted([&] { return fcntl(handle, F_OFD_SETLK, &whole); }) != 0) {
    if (errno != EAGAIN && errno != EACCES) {
      return FromErrno();
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      return Failed(HostCondition::kLocked);
    }
    poll(nullptr, 0, kLockRetryMilliseconds);
  }
  return {};
}

int FlagsOf(HostAccess access) {
  switch (access) {
    case HostAccess::kReadWrite:
      return O_RDWR;
    case HostAccess::kWriteOnly:
      return O_WRONLY;
    case HostAccess::kReadOnly:
      return O_RDONLY;
  }
  return O_RDONLY;
}

}  // namespace

HostAnswer PosixFileHost::Open(const std::string& host_path, HostAccess access) {
  // A block device that was open for writing is read anew by the system when
  // it is closed, so what is not a file is refused before such an open.
  struct stat target {};
  if (access != HostAccess::kReadOnly && stat(host_path.c_str(), &target) == 0 &&
      IsNotAFile(target.st_mode)) {
    return Failed(HostCondition::kAccessRefused);
  }
  // Non-blocking, so a FIFO without its other end cannot hold the open up.
  const int handle = open(host_path.c_str(), FlagsOf(access) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (handle < 0) {
    const int error = errno;
    struct stat status {};
    if (error == ENOENT) {
      return Failed(MissingWhat(host_path));
    }
    // A FIFO without a reader and a socket answer "no such device".
    if (error == ENXIO && stat(host_path.c_str(), &status) == 0 && IsPipeOrSocket(status.st_mode)) {
      return Failed(HostCondition::kAccessRefused);
    }
    return Failed(HostConditionOf(error));
  }
  struct stat status {};
  if (fstat(handle, &status) != 0) {
    const HostAnswer failed = FromErrno();
    close(handle);
    return failed;
  }
  const bool read_only_file = S_ISREG(status.st_mode) && IsMarkedReadOnly(status.st_mode);
  // None of these is a file to read or append to, whatever its permissions.
  if (IsNotAFile(status.st_mode) || (access != HostAccess::kReadOnly && read_only_file)) {
    close(handle);
    return Failed(HostCondition::kAccessRefused);
  }
  // The file itself is read and written as usual: a device may make the run wait.
  if (!ChangeStatusFlags(handle, 0, O_NONBLOCK)) {
    const HostAnswer failed = FromErrno();
    close(handle);
    return failed;
  }
  return {handle, HostCondition::kNone};
}

HostAnswer PosixFileHost::Lock(int handle) {
  struct stat status {};
  if (fstat(handle, &status) != 0) {
    return FromErrno();
  }
  // A device has no lines of its own to keep apart: runs share it freely.
  if (!S_ISREG(status.st_mode)) {
    return {};
  }
  const auto deadline = std::chrono::steady_clock::now() + kLockWait;
  if (const HostAnswer locked = TakeFileLock(handle, deadline); !locked.ok()) {
    return locked;
  }
  return TakeOfdLock(handle, deadline);
}

// A new file's entry is stored only once its folder is synced: until then
// a power loss can lose the file however well its bytes were synced.
HostAnswer SyncFolderOf(const std::string& host_path) {
  const std::string parent = std::filesystem::path(host_path).parent_path().string();
  const int folder =
      open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) {
    return FromErrno();
  }
  HostAnswer answer{};
  // A folder that keeps nothing of its own to force (some file systems) needs nothing.
  if (RetryInterrupted([&] { return fsync(folder); }) != 0 && errno != EINVAL && errno != EROFS) {
    answer = FromErrno();
  }
  close(folder);
  return answer;
}

HostAnswer PosixFileHost::Create(const std::string& host_path) {
  // Exclusive, so a file that appeared meanwhile is never emptied.
  const int handle = open(host_path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
  if (handle < 0) {
    if (errno == EEXIST) {
      return {};
    }
    return FromErrno();
  }
  if (close(handle) != 0) {
    return FromErrno();
  }
  return SyncFolderOf(host_path);
}

HostAnswer PosixFileHost::Close(int handle) {
  undo_.HandleClosing(handle);
  if (close(handle) != 0) {
    return FromErrno();
  }
  return {};
}

HostAnswer PosixFileHost::Sync(int handle) {
  if (RetryInterrupted([&] { return fsync(handle); }) != 0) {
    // The file does not keep data of its own to force (a device, a pipe).
    if (errno == EINVAL || errno == EROFS) {
      return {};
    }
    return FromErrno();
  }
  return {};
}

HostAnswer PosixFileHost::SizeOf(int handle) {
  struct stat status {};
  if (fstat(handle, &status) != 0) {
    return FromErrno();
  }
  return {status.st_size, HostCondition::kNone};
}

// The reads are made once, with no retry: the input is a regular file or a
// seekable device, whose reads a signal does not break off (only one that
// ends the process does).
HostAnswer PosixFileHost::ReadAt(int handle, std::int64_t offset, std::span<std::uint8_t> bytes) {
  const ssize_t read = pread(handle, bytes.data(), bytes.size(), offset);
  if (read < 0) {
    return FromErrno();
  }
  return {read, HostCondition::kNone};
}

void PosixFileHost::ReadEachAt(int handle, std::int64_t first, std::int64_t last,
                               std::span<std::uint8_t> bytes, PositionedReads& reads) {
  for (std::int64_t offset = first; offset <= last; ++offset) {
    const ssize_t read = pread(handle, bytes.data(), bytes.size(), offset);
    reads.Take(offset, read < 0 ? FromErrno() : HostAnswer{read, HostCondition::kNone});
  }
}

HostAnswer PosixFileHost::Seek(int handle, std::int64_t offset) {
  if (lseek(handle, offset, SEEK_SET) < 0) {
    return FromErrno();
  }
  return {};
}

HostAnswer PosixFileHost::WriteAtEnd(int handle) {
  if (!ChangeStatusFlags(handle, O_APPEND, 0)) {
    return FromErrno();
  }
  return {};
}

HostAnswer PosixFileHost::Write(int handle, std::span<const std::uint8_t> bytes) {
  // The ending signals' handlers are installed without SA_RESTART, and once
  // the lines are kept one returns, ignoring its signal: a write to a
  // device (a terminal that takes no more for a while) that it breaks off
  // is made again.
  const ssize_t written = RetryInterrupted([&] { return undo_.Write(handle, bytes); });
  if (written < 0) {
    return FromErrno();
  }
  return {written, HostCondition::kNone};
}

std::optional<FileIdentity> PosixFileHost::IdentityOf(int handle) {
  struct stat status {};
  if (fstat(handle, &status) != 0) {
    return std::nullopt;
  }
  return FileIdentity{status.st_dev, status.st_ino};
}

std::vector<FileIdentity> PosixFileHost::StandardOutputFiles() {
  std::vector<FileIdentity> files;
  for (const int fd : {STDOUT_FILENO, STDERR_FILENO}) {
    // Only a regular file has positions the screen's bytes and the lines
    // would both write over; a terminal or /dev/null takes both unharmed.
    struct stat status {};
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
      files.push_back(FileIdentity{status.st_dev, status.st_ino});
    }
  }
  return files;
}

}  // namespace zembrax
