// A 10 MiB input converted whole, every item read back from the file and
// compared with its byte. The run's time is recorded as a test property for
// the record, a measurement and not a check.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <string>

#include "faults/fault_run.h"
#include "support/temp_dir.h"

namespace zembrax::faults {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

// Reads the DATA lines back into bytes, failing the test at the first
// place that breaks the line format; returns what was read up to there.
std::string BytesOfDataLines(const std::string& lines) {
  std::string bytes;
  std::size_t at = 0;
  while (at < lines.size()) {
    if (lines.compare(at, 5, "DATA ") != 0) {
      ADD_FAILURE() << "no DATA at offset " << at;
      return bytes;
    }
    at += 5;
    for (int item = 1;; ++item) {
      if (lines.compare(at, 2, "&H") != 0 || at + 4 > lines.size() || HexDigit(lines[at + 2]) < 0 ||
          HexDigit(lines[at + 3]) < 0) {
        ADD_FAILURE() << "bad item at offset " << at;
        return bytes;
      }
      bytes.push_back(static_cast<char>(HexDigit(lines[at + 2]) * 16 + HexDigit(lines[at + 3])));
      at += 4;
      if (lines.compare(at, 2, "\r\n") == 0) {
        at += 2;
        // Only the last line may be short.
        if (item != 20 && at != lines.size()) {
          ADD_FAILURE() << "short line before offset " << at;
        }
        break;
      }
      if (item == 20 || lines.compare(at, 1, ",") != 0) {
        ADD_FAILURE() << "line does not end after item " << item << " at offset " << at;
        return bytes;
      }
      at += 1;
    }
  }
  return bytes;
}

TEST(Scale, TenMebibytesConvertedWhole) {
  constexpr std::size_t kLength = std::size_t{10} * 1024 * 1024;
  const std::string input = RandomBytes(kLength, 10);
  testing::TempDir dir;
  dir.Write("IN.COM", input);

  const auto start = std::chrono::steady_clock::now();
  const auto run = RunZembrax({"in", "out.bas"}, dir.path());
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  RecordProperty("seconds", std::to_string(elapsed.count()));

  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.output, Converting("OUT.BAS") + "data transfer correct terminated (10485760).\n");
  const std::string lines = dir.Read("OUT.BAS");
  EXPECT_EQ(lines.size(), 5 * kLength + 6 * ((kLength + 19) / 20));
  const std::string read_back = BytesOfDataLines(lines);
  ASSERT_EQ(read_back.size(), kLength);
  for (std::size_t i = 0; i < kLength; ++i) {
    if (read_back[i] != input[i]) {
      ADD_FAILURE() << "item " << i + 1 << " differs from its byte";
      break;
    }
  }
  EXPECT_EQ(dir.Read("IN.COM"), input);
}

}  // namespace
}  // namespace zembrax::faults
