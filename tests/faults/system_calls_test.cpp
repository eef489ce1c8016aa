// The system calls of a conversion, as strace sees them: one positioned read
// of four bytes per input byte, in order; the lines appended in writes of
// 512 bytes; while the input is read, one other call at most for each write.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "faults/fault_run.h"
#include "support/temp_dir.h"

namespace zembrax::faults {
namespace {

namespace fs = std::filesystem;

// One line of strace -y -s 0: the call, the file its first argument is open
// on (if it is a descriptor) and, for a read or write, its size and offset.
struct Call {
  std::string name;
  std::string file;
  std::size_t size = 0;
  long long offset = -1;
};

std::vector<Call> CallsIn(const fs::path& trace) {
  // The data argument is shown as ""..., so a size and an offset end the line.
  static const std::regex kLine(R"(^(\w+)\((?:\d+<([^>]*)>)?(.*)\) += -?\d+.*$)");
  static const std::regex kSizeAndOffset(R"(, (\d+)(?:, (\d+))?$)");
  std::vector<Call> calls;
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) {
    std::smatch parts;
    if (!std::regex_match(line, parts, kLine)) {
      continue;
    }
    Call call{parts[1], parts[2]};
    const std::string arguments = parts[3];
    std::smatch numbers;
    if ((call.name == "pread64" || call.name == "write") &&
        std::regex_search(arguments, numbers, kSizeAndOffset)) {
      call.size = std::stoul(numbers[1]);
      if (numbers[2].matched) {
        call.offset = std::stoll(numbers[2]);
      }
    }
    calls.push_back(call);
  }
  return calls;
}

// Calls no file sees: memory management, and the pipes through which a
// sanitized build probes its memory.
bool IsNoFileCall(const Call& call) {
  return call.name == "mmap" || call.name == "munmap" || call.name == "brk" ||
         call.name == "mprotect" || call.name == "madvise" || call.name == "pipe2" ||
         call.file.starts_with("pipe:");
}

TEST(SystemCalls, OneReadPerByteTheLinesIn512ByteWritesAndOneCallBesideEach) {
  const std::optional<std::string> strace = StraceThatTraces();
  if (!strace) {
    GTEST_SKIP() << "strace is not installed or may not trace here (Debian package strace)";
  }
  testing::TempDir dir;
  const std::string input = RandomBytes(3001, 31);
  std::ofstream(dir / "PROG.COM", std::ios::binary) << input;
  const fs::path here = fs::canonical(dir.path());
  const std::string input_file = here / "PROG.COM";
  const std::string output_file = here / "OUT.BAS";

  const auto run =
      testing::RunProgram(*strace,
                          {"-y", "-s", "0", "-o", here / "trace", "-E", LeakCheckOffUnderTrace(),
                           ZEMBRAX_BINARY, "PROG.COM", "OUT.BAS"},
                          dir.path());
  ASSERT_EQ(run.exit_code, 0) << run.output;
  const std::vector<Call> calls = CallsIn(here / "trace");

  std::vector<long long> offsets;
  std::vector<std::size_t> writes;
  std::optional<std::size_t> first_read;
  std::size_t last_read = 0;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (calls[i].name == "pread64" && calls[i].file == input_file) {
      EXPECT_EQ(calls[i].size, 4U) << "read at " << calls[i].offset;
      offsets.push_back(calls[i].offset);
      first_read = first_read.value_or(i);
      last_read = i;
    } else if (calls[i].name == "write" && calls[i].file == output_file) {
      writes.push_back(calls[i].size);
    }
  }
  std::vector<long long> each_byte(input.size());
  for (std::size_t i = 0; i < each_byte.size(); ++i) {
    each_byte[i] = static_cast<long long>(i);
  }
  EXPECT_EQ(offsets, each_byte);

  const auto listing = static_cast<std::size_t>(fs::file_size(dir / "OUT.BAS"));
  ASSERT_FALSE(writes.empty());
  std::size_t written = 0;
  for (std::size_t i = 0; i < writes.size(); ++i) {
    if (i + 1 < writes.size()) {
      EXPECT_EQ(writes[i], 512U) << "write " << i;
    }
    written += writes[i];
  }
  EXPECT_EQ(written, listing);
  EXPECT_EQ(writes.size(), (listing + 511) / 512);

  // While the input is read, one other call at most for each write.
  ASSERT_TRUE(first_read);
  std::size_t others = 0;
  std::size_t writes_between = 0;
  for (std::size_t i = *first_read; i <= last_read; ++i) {
    const bool read = calls[i].name == "pread64" && calls[i].file == input_file;
    const bool write = calls[i].name == "write" && calls[i].file == output_file;
    writes_between += write ? 1 : 0;
    others += !read && !write && !IsNoFileCall(calls[i]) ? 1 : 0;
  }
  EXPECT_LE(others, writes_between);
}

// Every other write fails with EINTR before it wrote anything, as one that
// a signal whose handler returns breaks off (strace makes it so): each is
// made again, and the run converts as if nothing had happened.
TEST(SystemCalls, AWriteBrokenOffBeforeItWroteIsMadeAgain) {
  const std::optional<std::string> strace = StraceThatTraces();
  if (!strace) {
    GTEST_SKIP() << "strace is not installed or may not trace here (Debian package strace)";
  }
  testing::TempDir dir;
  const std::string input = RandomBytes(3001, 32);
  std::ofstream(dir / "PROG.COM", std::ios::binary) << input;
  const auto run = testing::RunProgram(
      *strace,
      {"-f", "-o", dir / "trace", "-E", LeakCheckOffUnderTrace(), "-e", "trace=write", "-e",
       "inject=write:error=EINTR:when=1+2", ZEMBRAX_BINARY, "PROG.COM", "OUT.BAS"},
      dir.path());
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(run.output, Converting("OUT.BAS") + testing::ReportLine(input.size()));
  EXPECT_TRUE(dir.Read("OUT.BAS") == DataLinesOf(input));
}

}  // namespace
}  // namespace zembrax::faults
