// A 10 MiB input converted whole, every item read back from the file and
// compared with its byte. The run's time is recorded as a test property for
// the record, a measurement and not a check.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <string>

#include "faults/fault_run.h"
#include "support/data_lines.h"
#include "support/temp_dir.h"

namespace zembrax::faults {
namespace {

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
  const std::string read_back = testing::BytesOfDataLines(lines);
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
