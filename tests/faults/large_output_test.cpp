// Outputs just below and past the 2 GiB and 4 GiB marks (sparse files, so
// they cost no disk): the lines go on at the file's end as in any file, and
// an interrupted run takes back exactly its own, whatever the offsets.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "faults/fault_run.h"
#include "support/temp_dir.h"

namespace zembrax::faults {
namespace {

constexpr std::int64_t kTwoGiB = std::int64_t{1} << 31;

// Makes the file at path length bytes long, a hole but for tail at its end;
// answers why not when the file system here refuses such a file or does not
// keep it sparse (nothing is left then).
std::string MakeSparse(const std::string& path, std::int64_t length, const std::string& tail) {
  const int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
  if (fd < 0) {
    return std::string("cannot create ") + path + ": " + std::strerror(errno);
  }
  // A megabyte of 512-byte blocks: far less than a file written in full.
  constexpr blkcnt_t kMostBlocksOfASparseFile = 2048;
  std::string refused;
  struct stat status {};
  const auto tail_size = static_cast<std::int64_t>(tail.size());
  if (ftruncate(fd, length) != 0) {
    refused = std::string("the file system refuses a file of ") + std::to_string(length) +
              " bytes: " + std::strerror(errno);
  } else if (pwrite(fd, tail.data(), tail.size(), length - tail_size) != tail_size ||
             fstat(fd, &status) != 0) {
    refused = std::string("cannot write the file's tail: ") + std::strerror(errno);
  } else if (status.st_blocks > kMostBlocksOfASparseFile) {
    refused = "the file system does not keep files sparse (" + std::to_string(status.st_blocks) +
              " blocks of 512 bytes for a hole)";
  }
  close(fd);
  if (!refused.empty()) {
    unlink(path.c_str());
  }
  return refused;
}

struct Sparse {
  std::int64_t length = 0;
  std::string bytes;  // from offset on
};

// The file's length and its bytes from offset to its end.
Sparse ReadFrom(const std::string& path, std::int64_t offset) {
  Sparse read_back;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat status {};
  if (fd < 0 || fstat(fd, &status) != 0) {
    ADD_FAILURE() << "cannot read " << path << ": " << std::strerror(errno);
    return read_back;
  }
  read_back.length = status.st_size;
  read_back.bytes.resize(
      static_cast<std::size_t>(std::max<std::int64_t>(0, status.st_size - offset)));
  if (pread(fd, read_back.bytes.data(), read_back.bytes.size(), offset) !=
      static_cast<ssize_t>(read_back.bytes.size())) {
    ADD_FAILURE() << "short read of " << path;
  }
  close(fd);
  return read_back;
}

struct Existing {
  const char* what;
  std::int64_t length;
  std::string tail;  // the file's last bytes, a hole before them
  std::size_t kept;  // how much of the tail the new lines leave before them
};

const Existing kExisting[] = {
    // The lines cross the 2 GiB mark.
    {"2 GiB less one byte", kTwoGiB - 1, "10 END\r\n", 8},
    // The lines overwrite from a Ctrl-Z past the 4 GiB mark, where a 32-bit
    // offset would wrap to the file's first bytes.
    {"4 GiB and 5 bytes, a Ctrl-Z 3 bytes before its end", (std::int64_t{1} << 32) + 5,
     "10 END\r\n\x1A"
     "ab",
     8},
};

TEST(LargeOutput, LinesGoOnAtTheEndOfTheFile) {
  const std::string input = RandomBytes(100, 31);
  const std::string data = DataLinesOf(input);
  for (const auto& existing : kExisting) {
    SCOPED_TRACE(existing.what);
    testing::TempDir dir;
    dir.Write("IN.COM", input);
    const std::string refused = MakeSparse(dir / "OUT.BAS", existing.length, existing.tail);
    if (!refused.empty()) {
      GTEST_SKIP() << refused;
    }

    const auto run = RunZembrax({"in", "out.bas"}, dir.path());

    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.output, Converting("OUT.BAS") + testing::ReportLine(input.size()));
    const std::int64_t tail_start =
        existing.length - static_cast<std::int64_t>(existing.tail.size());
    const Sparse left = ReadFrom(dir / "OUT.BAS", tail_start);
    EXPECT_EQ(left.length, tail_start + static_cast<std::int64_t>(existing.kept + data.size()));
    EXPECT_TRUE(left.bytes == existing.tail.substr(0, existing.kept) + data)
        << left.bytes.size() << " bytes from the old tail on";
  }
}

TEST(LargeOutput, AnInterruptedRunTakesBackItsLines) {
  const std::string input = RandomBytes(1 << 20, 32);
  for (const auto& existing : kExisting) {
    SCOPED_TRACE(existing.what);
    testing::TempDir dir;
    dir.Write("BIG.COM", input);
    const std::string refused = MakeSparse(dir / "OUT.BAS", existing.length, existing.tail);
    if (!refused.empty()) {
      GTEST_SKIP() << refused;
    }

    ZembraxInBackground run({"big", "out.bas"}, dir.path());
    // Stopped once the file grew, so the signal surely comes mid-conversion
    // (the length as a 64-bit number, past what a 32-bit size_t holds).
    const bool grown = WaitWhileRunning(run, [&] {
      struct stat status {};
      return stat((dir / "OUT.BAS").c_str(), &status) == 0 && status.st_size > existing.length &&
             kill(run.pid(), SIGSTOP) == 0;
    });
    ASSERT_TRUE(grown) << "the run ended before the file grew";
    kill(run.pid(), SIGTERM);
    kill(run.pid(), SIGCONT);
    const auto result = run.Finish();

    EXPECT_EQ(result.exit_code, 128 + SIGTERM);
    const std::int64_t tail_start =
        existing.length - static_cast<std::int64_t>(existing.tail.size());
    const Sparse left = ReadFrom(dir / "OUT.BAS", tail_start);
    EXPECT_EQ(left.length, existing.length);
    EXPECT_EQ(left.bytes, existing.tail);
  }
}

}  // namespace
}  // namespace zembrax::faults
