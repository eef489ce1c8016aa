// Names the host refuses: an output that is a directory, a path through a
// file, an output marked read-only, an input the user may not read. Each
// ends in its step's message, and the input is never changed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The owner's write bit clear marks a file read-only for every user, root
// too, as DOS's read-only attribute bound every program; a file the user may
// not write for another reason is refused as well.
TEST(RefusedPaths, OutputMarkedReadOnly) {
  const std::string input = RandomBytes(30, 7);
  const std::string existing = "10 END\r\n";
  const std::string refused = BannerLines() + "incorrect .BAS file !\n";
  const bool root = geteuid() == 0;
  struct Case {
    const char* what;
    mode_t mode;
    bool owner_may_write;
  };
  const Case cases[] = {
      {"read-only for all", 0444, false},
      {"read-only and executable", 0555, false},
      {"the group may write, the owner not", 0464, false},
      {"the owner may write", 0644, true},
  };
  // Without root rights the file is not the user's: only its owner may write it.
  for (const bool drop_root : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (drop_root ? ", without root rights" : ""));
      testing::TempDir dir;
      dir.Write("IN.COM", input);
      dir.Write("OUT.BAS", existing);
      ASSERT_EQ(chmod((dir / "OUT.BAS").c_str(), c.mode), 0);
      const bool appended = c.owner_may_write && !(drop_root && root);

      const auto run = RunZembrax({"in", "out.bas"}, dir.path(),
                                  {.drop_root = drop_root, .file_size_limit = {}});

      EXPECT_EQ(run.exit_code, appended ? 0 : 1);
      EXPECT_EQ(run.output,
                appended ? Converting("OUT.BAS") + testing::ReportLine(input.size()) : refused);
      EXPECT_EQ(dir.Read("OUT.BAS"), appended ? existing + DataLinesOf(input) : existing);
      EXPECT_EQ(dir.Listing(), "IN.COM OUT.BAS");
    }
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
      // The input is opened for reading only, so it is refused at its open.
      {"write-only", 0222, Converting("OUT.BAS") + StagedFailureLines("error in .COM file !", 75)},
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
