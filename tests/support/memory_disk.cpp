/*
 * Keeps a disk in two maps under the same absolute paths: the directory tree holds each entry's
 * attribute, files_ the bytes and inode. Put fills both, so a file from AddFile or Create is there
 * for the directory search and for Open alike. Open gives out a number for a Handle with its own
 * access and position; later calls look it up with Find and reach the bytes by path, so two
 * handles on one file see each other's writes.
 */
#include "support/memory_disk.h"

#include <algorithm>
#include <cstddef>

namespace zembrax::testing {
namespace {

HostAnswer Failed(HostCondition condition) { return {0, condition}; }

// "/work/A.BAS" gives "/work". "/A.BAS" gives "/", since cutting at slash 0 would leave an empty
// path.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

}  // namespace

void MemoryDisk::AddFile(const std::string& host_path, std::string_view bytes,
                         std::uint8_t attribute) {
  Put(Absolute(host_path), bytes, attribute);
}

// path must already be absolute, as files_ is searched by the exact string. Putting a path again
// replaces its bytes and gives it a new inode.
void MemoryDisk::Put(const std::string& path, std::string_view bytes, std::uint8_t attribute) {
  MemoryDirectories::AddFile(path, attribute);
  files_[path] = File{std::string(bytes), next_inode_++};
}

std::optional<std::string> MemoryDisk::Contents(const std::string& host_path) const {
  const auto file = files_.find(Absolute(host_path));
  return file == files_.end() ? std::nullopt : std::optional(file->second.bytes);
}

// Null for a number not open. The pointer holds until that handle is closed, since a map's other
// insertions and erasures leave it valid.
MemoryDisk::Handle* MemoryDisk::Find(int handle) {
  const auto open = handles_.find(handle);
  return open == handles_.end() ? nullptr : &open->second;
}

HostAnswer MemoryDisk::Open(const std::string& host_path, HostAccess access) {
  const std::optional<std::uint8_t> attribute = AttributeOf(host_path);
  if (!attribute) {
    // Only an exact directory attribute counts as a folder, so a missing folder or a file in its
    // place gives kPathMissing.
    return Failed(AttributeOf(FolderOf(host_path)) == kDirectoryAttribute
                      ? HostCondition::kFileMissing
                      : HostCondition::kPathMissing);
  }
  const bool read_only = (*attribute & kReadOnlyAttribute) != 0;
  // An entry with an attribute but no bytes in files_ is refused for every access; the read-only
  // attribute matters only when writing is asked.
  if (!files_.contains(host_path) || (access != HostAccess::kReadOnly && read_only)) {
    return Failed(HostCondition::kAccessRefused);
  }
  if (access == HostAccess::kReadOnly) {
    files_read.push_back(host_path);
  }
  // Numbers are not used again, so a closed handle stays unknown to Find.
  const int handle = next_handle_++;
  handles_[handle] = Handle{.path = host_path, .access = access};
  return {handle, HostCondition::kNone};
}

// Checks the handle but records no lock, so a second handle on the same file is granted one too.
HostAnswer MemoryDisk::Lock(int handle) {
  return Find(handle) == nullptr ? Failed(HostCondition::kOther) : HostAnswer{};
}

// Made in a folder that is missing fails as the host's exclusive create does.
HostAnswer MemoryDisk::Create(const std::string& host_path) {
  // Whatever is already there is left as it is and stays out of files_made.
  if (Exists(host_path)) {
    return {};
  }
  const std::optional<std::uint8_t> folder = AttributeOf(FolderOf(host_path));
  if (folder != kDirectoryAttribute) {
    return Failed(folder ? HostCondition::kPathMissing : HostCondition::kFileMissing);
  }
  Put(host_path, "", kArchiveAttribute);
  files_made.push_back(host_path);
  return {};
}

HostAnswer MemoryDisk::Close(int handle) {
  return handles_.erase(handle) == 0 ? Failed(HostCondition::kOther) : HostAnswer{};
}

HostAnswer MemoryDisk::Sync(int handle) { return Lock(handle); }

HostAnswer MemoryDisk::SizeOf(int handle) {
  const Handle* open = Find(handle);
  if (open == nullptr) {
    return Failed(HostCondition::kOther);
  }
  return {static_cast<std::int64_t>(FileOf(*open).bytes.size()), HostCondition::kNone};
}

// Leaves the handle's position alone; only Seek and Write move it.
HostAnswer MemoryDisk::ReadAt(int handle, std::int64_t offset, std::span<std::uint8_t> bytes) {
  const Handle* open = Find(handle);
  if (open == nullptr || open->access == HostAccess::kWriteOnly || offset < 0) {
    return Failed(HostCondition::kOther);
  }
  const std::string& stored = FileOf(*open).bytes;
  // Holding the start to the size keeps the subtraction below from wrapping. With 10 bytes stored
  // and room for 4, offset 8 reads 2 bytes and offset 12 reads 0, which is no error.
  const auto from = std::min(static_cast<std::size_t>(offset), stored.size());
  const std::size_t count = std::min(bytes.size(), stored.size() - from);
  std::copy_n(stored.begin() + static_cast<std::ptrdiff_t>(from), count, bytes.begin());
  return {static_cast<std::int64_t>(count), HostCondition::kNone};
}

void MemoryDisk::ReadEachAt(int handle, std::int64_t first, std::int64_t last,
                            std::span<std::uint8_t> bytes, PositionedReads& reads) {
  // last is included: 0 to 2 makes three reads. Each one overwrites bytes, and a failed one is
  // handed to reads without ending the loop.
  for (std::int64_t offset = first; offset <= last; ++offset) {
    reads.Take(offset, ReadAt(handle, offset, bytes));
  }
}

HostAnswer MemoryDisk::Seek(int handle, std::int64_t offset) {
  Handle* open = Find(handle);
  if (open == nullptr || offset < 0) {
    return Failed(HostCondition::kOther);
  }
  open->position = offset;
  return {};
}

HostAnswer MemoryDisk::WriteAtEnd(int handle) {
  Handle* open = Find(handle);
  if (open == nullptr) {
    return Failed(HostCondition::kOther);
  }
  open->at_end = true;
  return {};
}

HostAnswer MemoryDisk::Write(int handle, std::span<const std::uint8_t> bytes) {
  Handle* open = Find(handle);
  if (open == nullptr || open->access == HostAccess::kReadOnly) {
    return Failed(HostCondition::kOther);
  }
  std::string& stored = FileOf(*open).bytes;
  // The end is looked up at each write, so appending follows what other handles added and
  // overrides an earlier Seek.
  if (open->at_end) {
    open->position = static_cast<std::int64_t>(stored.size());
  }
  const auto from = static_cast<std::size_t>(open->position);
  // Grows the file but never shortens it: 5 bytes stored and 2 written at position 8 make 10, with
  // zeros at 5 to 7.
  if (stored.size() < from + bytes.size()) {
    stored.resize(from + bytes.size(), '\0');
  }
  std::copy(bytes.begin(), bytes.end(), stored.begin() + static_cast<std::ptrdiff_t>(from));
  open->position += static_cast<std::int64_t>(bytes.size());
  return {static_cast<std::int64_t>(bytes.size()), HostCondition::kNone};
}

std::optional<FileIdentity> MemoryDisk::IdentityOf(int handle) {
  const Handle* open = Find(handle);
  if (open == nullptr) {
    return std::nullopt;
  }
  return FileIdentity{.device = 1, .inode = FileOf(*open).inode};
}

}  // namespace zembrax::testing
