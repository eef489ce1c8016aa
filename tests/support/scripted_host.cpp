/*
 * Passes calls on to the real host unless the test has set an answer for them, and logs many of
 * them for the test to check. Open notes the path under the handle's number, and NameOf turns the
 * number back into the file name by which the read, cut, write and close faults are found. Most
 * forced answers return before the real call, leaving the file untouched.
 */
#include "support/scripted_host.h"

#include <new>

#include <filesystem>

namespace zembrax::testing {

namespace fs = std::filesystem;

// "/tmp/x/A.BAS" gives "A.BAS", so files of one name in different folders share their faults. An
// unknown handle gives an empty name.
std::string ScriptedHost::NameOf(int handle) const {
  const auto path = paths_.find(handle);
  return path == paths_.end() ? "" : fs::path(path->second).filename().string();
}

HostAnswer ScriptedHost::Open(const std::string& host_path, HostAccess access) {
  accesses.push_back(access);
  if (auto forced = open_answers.find(access); forced != open_answers.end()) {
    // A forced kNone falls through to the real open.
    if (forced->second != HostCondition::kNone) {
      return {0, forced->second};
    }
  }
  HostAnswer answer = PosixFileHost::Open(host_path, access);
  if (answer.ok()) {
    ++open_handles;
    paths_[static_cast<int>(answer.value)] = host_path;
  }
  return answer;
}

HostAnswer ScriptedHost::Lock(int handle) {
  if (lock_answer) {
    return {0, *lock_answer};
  }
  return PosixFileHost::Lock(handle);
}

HostAnswer ScriptedHost::Create(const std::string& host_path) {
  if (create_answer) {
    return {0, *create_answer};
  }
  return PosixFileHost::Create(host_path);
}

HostAnswer ScriptedHost::ReadAt(int handle, std::int64_t offset, std::span<std::uint8_t> bytes) {
  const std::string name = NameOf(handle);
  // Only a read starting exactly at the offset fails: a fault at 512 is not met by a longer read
  // from 0.
  if (auto fault = read_faults.find(name); fault != read_faults.end() && fault->second == offset) {
    return {.condition = HostCondition::kIoError};
  }
  // The file is cut before the real read, which therefore already meets the shorter file.
  if (auto cut = cuts.find(name); cut != cuts.end() && cut->second.at == offset) {
    fs::resize_file(paths_[handle], cut->second.cut_to);
  }
  return PosixFileHost::ReadAt(handle, offset, bytes);
}

void ScriptedHost::ReadEachAt(int handle, std::int64_t first, std::int64_t last,
                              std::span<std::uint8_t> bytes, PositionedReads& reads) {
  for (std::int64_t offset = first; offset <= last; ++offset) {
    reads.Take(offset, ReadAt(handle, offset, bytes));
  }
}

HostAnswer ScriptedHost::Write(int handle, std::span<const std::uint8_t> bytes) {
  // Noted before any fault, so the size of the list is this write's number, counted from 1, and
  // failed writes count too.
  write_sizes.push_back(bytes.size());
  if (out_of_memory_at_write == write_sizes.size()) {
    throw std::bad_alloc();
  }
  if (write_answer) {
    return {0, *write_answer};
  }
  if (auto fault = write_faults.find(NameOf(handle)); fault != write_faults.end()) {
    const HostCondition condition = fault->second;
    // Erased so that the next write to this file goes through; the condition is copied first
    // because erasing ends the entry.
    write_faults.erase(fault);
    return {0, condition};
  }
  return PosixFileHost::Write(handle, bytes);
}

void CountingUndo::KeepOnInterruption() {
  ++keeps;
  PosixInterruptionUndo::KeepOnInterruption();
}

HostAnswer ScriptedHost::Sync(int handle) {
  endings.emplace_back("sync");
  if (sync_answer) {
    return {0, *sync_answer};
  }
  return PosixFileHost::Sync(handle);
}

HostAnswer ScriptedHost::Close(int handle) {
  endings.emplace_back("close");
  --open_handles;
  const std::string name = NameOf(handle);
  // The real close runs even when a fault is set, so the descriptor is released and only the
  // answer changes.
  const HostAnswer answer = PosixFileHost::Close(handle);
  if (auto fault = close_faults.find(name); fault != close_faults.end()) {
    return {0, fault->second};
  }
  return answer;
}

}  // namespace zembrax::testing
