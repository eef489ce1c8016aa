// Inputs whose length does not fit the signed 32-bit length count (sparse
// files, so they cost no disk): the run must refuse them in the first
// stage instead of converting a negative or wrapped length.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "faults/fault_run.h"
#include "support/temp_dir.h"

namespace zembrax::faults {
namespace {

// Bad record number: the length cannot be counted.
constexpr int kTooLongError = 63;

TEST(LargeInput, LengthBeyondTheCountIsRefused) {
  const std::string head = "\xB4\x09\xCD\x21";
  const std::int64_t lengths[] = {
      std::int64_t{1} << 31,        // the first length that does not fit
      (std::int64_t{1} << 31) + 5,  // would be negative
      (std::int64_t{1} << 32) + 5,  // would wrap to 5
  };
  for (const auto length : lengths) {
    SCOPED_TRACE("length " + std::to_string(length));
    testing::TempDir dir;
    const std::string path = dir / "IN.COM";
    const int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, length), 0);
    ASSERT_EQ(pwrite(fd, head.data(), head.size(), 0), static_cast<ssize_t>(head.size()));
    close(fd);
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);

    const auto run = RunZembrax({"in", "out.bas"}, dir.path());

    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.output,
              Converting("OUT.BAS") + StagedFailureLines("error in .COM file !", kTooLongError));
    EXPECT_EQ(dir.Read("OUT.BAS"), "");
    struct stat after {};
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_size, length);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    char first[4] = {};
    const int in = open(path.c_str(), O_RDONLY);
    ASSERT_GE(in, 0);
    EXPECT_EQ(pread(in, first, sizeof first, 0), 4);
    close(in);
    EXPECT_EQ(std::string(first, 4), head);
  }
}

}  // namespace
}  // namespace zembrax::faults
