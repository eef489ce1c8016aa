// The disk fills up while the first or a middle 512-byte buffer of DATA
// lines is written (made real with a cap on file size): the run reports
// error 61 in the transfer, and the file holds exactly what the disk took,
// nothing written twice and nothing of the old content lost.
#include <gtest/gtest.h>

#include <string>

#include "faults/fault_run.h"
#include "support/temp_dir.h"

namespace zembrax::faults {
namespace {

TEST(DiskFull, DuringABufferWriteKeepsWhatTheDiskTook) {
  // 300 input bytes make 1590 bytes of DATA lines: three full buffers and 54
  // bytes left for the close.
  const std::string input = RandomBytes(300, 7);
  const std::string data = DataLinesOf(input);
  ASSERT_EQ(data.size(), 1590U);

  struct Case {
    const char* what;
    std::string existing;  // the output's content before the run
    rlim_t file_size_limit;
  };
  const Case cases[] = {
      {"first buffer refused whole", "", 0},
      {"first buffer stored in part", "", 100},
      {"middle buffer stored in part", "", 1100},
      {"after an existing program", "10 REM KEEP ME\r\n20 END\r\n", 300},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    dir.Write("IN.COM", input);
    if (!c.existing.empty()) {
      dir.Write("OUT.BAS", c.existing);
    }

    const auto run =
        RunZembrax({"in", "out.bas"}, dir.path(), {.file_size_limit = c.file_size_limit});

    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.output,
              Converting("OUT.BAS") + StagedFailureLines("error by data transfer !", 61));
    const std::string stored =
        (c.existing + data).substr(0, static_cast<std::size_t>(c.file_size_limit));
    EXPECT_EQ(dir.Read("OUT.BAS"), stored);
    EXPECT_EQ(dir.Read("IN.COM"), input);
    EXPECT_EQ(dir.Listing(), "IN.COM OUT.BAS");
  }
}

}  // namespace
}  // namespace zembrax::faults
