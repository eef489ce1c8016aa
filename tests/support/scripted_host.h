// The real file host, with answers forced where a test needs a failure that
// real files cannot give on demand. Files are named by
// the last component of their host path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "channels/interruption_undo.h"
#include "channels/posix_file_host.h"

namespace zembrax::testing {

// The real undo, counting how often ending signals were told to leave the
// files as they are.
class CountingUndo : public PosixInterruptionUndo {
 public:
  int keeps = 0;

  void KeepOnInterruption() override;
};

class ScriptedHost : public PosixFileHost {
 public:
  using PosixFileHost::PosixFileHost;

  // A file cut to cut_to bytes as a read of it at offset at starts.
  struct Cut {
    std::int64_t at;
    std::uintmax_t cut_to;
  };

  std::map<HostAccess, HostCondition> open_answers;
  std::optional<HostCondition> create_answer;
  std::optional<HostCondition> lock_answer;
  std::map<std::string, std::int64_t> read_faults;    // by file name: a read at that offset
  std::map<std::string, Cut> cuts;                    // by file name
  std::map<std::string, HostCondition> write_faults;  // by file name, once
  std::optional<HostCondition> write_answer;          // every write
  std::map<std::string, HostCondition> close_faults;  // by file name
  std::optional<HostCondition> sync_answer;
  std::vector<std::string> endings;  // "sync" and "close", in the order asked
  int open_handles = 0;
  std::vector<std::size_t> write_sizes;  // every write asked of the host, in order
  std::vector<HostAccess> accesses;      // every open asked of the host, in order
  // The write (counted from 1) that finds no memory, as noting it for the undo can.
  std::optional<std::size_t> out_of_memory_at_write;

  HostAnswer Open(const std::string& host_path, HostAccess access) override;
  HostAnswer Lock(int handle) override;
  HostAnswer Create(const std::string& host_path) override;
  HostAnswer ReadAt(int handle, std::int64_t offset, std::span<std::uint8_t> bytes) override;
  // One scripted ReadAt after another.
  void ReadEachAt(int handle, std::int64_t first, std::int64_t last, std::span<std::uint8_t> bytes,
                  PositionedReads& reads) override;
  HostAnswer Write(int handle, std::span<const std::uint8_t> bytes) override;
  HostAnswer Sync(int handle) override;
  HostAnswer Close(int handle) override;

 private:
  std::map<int, std::string> paths_;  // the host path of each open handle
  std::string NameOf(int handle) const;
};

}  // namespace zembrax::testing
