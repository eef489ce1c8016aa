// Names the host refuses: an output that is a directory, a path through a
// file, an input the user may not read. Each ends in its step's message,
// and the input is never changed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "faults/fault_run.h"
#include "support/temp_dir.h"

namespace zembrax::faults {
namespace {

TEST(RefusedPaths, EndInTheirStepsMessage) {
  const std::string input = RandomBytes(30, 5);
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::string extra_dir;  // made before the run, besides IN.COM
    std::string expected_output;
    std::string expected_listing;
  };
  const Case cases[] = {
      {"output is a directory",
       {"in", "out.bas"},
       "out.bas",
       BannerLines() + "incorrect .BAS file !\n",
       "IN.COM out.bas"},
      {"default output is a directory",
       {"in"},
       "IN.BAS",
       BannerLines() + "incorrect .BAS file !\n",
       "IN.BAS IN.COM"},
      {"output path runs through a file",
       {"in", "in.com\\out.bas"},
       "",
       BannerLines() + "incorrect .BAS file !\n",
       "IN.COM"},
      {"input path runs through a file",
       {"in.com/in", "out.bas"},
       "",
       BannerLines() + ".COM File not found !\n",
       "IN.COM"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    dir.Write("IN.COM", input);
    if (!c.extra_dir.empty()) {
      dir.MakeDir(c.extra_dir);
    }

    const auto run = RunZembrax(c.arguments, dir.path());

    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.output, c.expected_output);
    EXPECT_EQ(dir.Listing(), c.expected_listing);
    if (!c.extra_dir.empty()) {
      EXPECT_EQ(dir.Listing(c.extra_dir), "");
    }
    EXPECT_EQ(dir.Read("IN.COM"), input);
  }
}

// Run without root rights, which would read any file.
TEST(RefusedPaths, UnreadableInput) {
  const std::string input = RandomBytes(30, 6);
  struct Case {
    const char* what;
    mode_t mode;
    std::string expected_output;
  };
  const Case cases[] = {
      {"no access at all", 0000,
       Converting("OUT.BAS") + StagedFailureLines("error in .COM file !", 75)},
      // Opened for writing only, as the binary open falls back to; the first
      // read is refused and nothing is ever written to it.
      {"write-only", 0222,
       Converting("OUT.BAS") + StagedFailureLines("error by data transfer !", 75)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    dir.Write("IN.COM", input);
    ASSERT_EQ(chmod((dir / "IN.COM").c_str(), c.mode), 0);

    const auto run =
        RunZembrax({"in", "out.bas"}, dir.path(), {.drop_root = true, .file_size_limit = {}});

    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.output, c.expected_output);
    EXPECT_EQ(dir.Listing(), "IN.COM OUT.BAS");
    EXPECT_EQ(dir.Read("OUT.BAS"), "");
    ASSERT_EQ(chmod((dir / "IN.COM").c_str(), 0644), 0);
    EXPECT_EQ(dir.Read("IN.COM"), input);
  }
}

}  // namespace
}  // namespace zembrax::faults
