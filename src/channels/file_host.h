// The host's file services as the channel layer needs them: plain calls on
// host paths and handles that answer with a value or the condition that
// stopped them, so the layer can choose the error number by what it was
// doing. Which host path a DOS name means is the host directories' answer.
#pragma once

#include <sys/types.h>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zembrax {

// Why a host call failed.
enum class HostCondition {
  kNone,
  kFileMissing,    // the file does not exist, its directory does
  kPathMissing,    // a directory on the path does not exist
  kAccessRefused,  // permissions, a directory where a file was wanted, and the like
  kLocked,         // a sharing or lock violation, or a read-only file system
  kNoRoom,         // a full disk or quota, or the file size limit
  kIoError,        // a hardware input/output error
  kNameTooLong,    // a name the host cannot take
  kNoDevice,       // a device the host does not know
  kOther,          // too many open files and everything else
};

// A host call's answer: a value (handle, byte count, size) when it worked.
struct HostAnswer {
  std::int64_t value = 0;
  HostCondition condition = HostCondition::kNone;

  bool ok() const { return condition == HostCondition::kNone; }
};

enum class HostAccess { kReadWrite, kWriteOnly, kReadOnly };

// What makes two names the same file on the host.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;

  bool operator==(const FileIdentity&) const = default;
};

// Takes the answers of FileHost::ReadEachAt, one read at a time.
class PositionedReads {
 public:
  virtual ~PositionedReads() = default;
  // The read at offset answered read; its bytes are in the buffer given.
  virtual void Take(std::int64_t offset, HostAnswer read) = 0;
};

class FileHost {
 public:
  virtual ~FileHost() = default;

  // Opens an existing file without waiting for anything; answers its handle.
  // Directories, FIFOs, sockets and block devices are refused, before
  // anything opens them for writing, and so is writing to a file whose
  // owner may not write it (read-only for everyone).
  virtual HostAnswer Open(const std::string& host_path, HostAccess access) = 0;
  // Takes the open regular file's exclusive lock, waiting a bounded time
  // while another holds it (then kLocked); the close gives it up. A lock that
  // an inherited descriptor of the process holds on the file is taken as the
  // run's own; a device is not locked.
  virtual HostAnswer Lock(int handle) = 0;
  // Creates a missing file empty and closes it again, its folder synced so
  // that the new entry is stored; an existing file is left as it is.
  virtual HostAnswer Create(const std::string& host_path) = 0;
  virtual HostAnswer Close(int handle) = 0;
  // Forces what was written to the open file onto stable storage; a file
  // that has nothing to force (a device) answers success.
  virtual HostAnswer Sync(int handle) = 0;
  // The file's size in bytes.
  virtual HostAnswer SizeOf(int handle) = 0;
  // One positioned read; answers the bytes read, fewer at the end of the file.
  virtual HostAnswer ReadAt(int handle, std::int64_t offset, std::span<std::uint8_t> bytes) = 0;
  // ReadAt at each offset from first to last in turn, each answer handed to
  // reads before the next read; an exception from reads ends them. The loop
  // is the host's so that nothing stands between it and the system call:
  // where the kernel clears the return predictions at each call, every
  // frame left on the way back costs a misprediction per read.
  virtual void ReadEachAt(int handle, std::int64_t first, std::int64_t last,
                          std::span<std::uint8_t> bytes, PositionedReads& reads) = 0;
  // Moves the handle's file position, where the next Write goes.
  virtual HostAnswer Seek(int handle, std::int64_t offset) = 0;
  // From now on every Write lands at the file's end as it is at that moment.
  virtual HostAnswer WriteAtEnd(int handle) = 0;
  // One write at the handle's position; answers the bytes stored.
  virtual HostAnswer Write(int handle, std::span<const std::uint8_t> bytes) = 0;
  // The identity of the open file.
  virtual std::optional<FileIdentity> IdentityOf(int handle) = 0;
  // The files that standard output and standard error write to.
  virtual std::vector<FileIdentity> StandardOutputFiles() = 0;
};

}  // namespace zembrax
