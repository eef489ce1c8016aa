// A run whose working directory was removed before it started: names from
// the root are found, searched and created all the same; only a relative
// name has nowhere to go.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "faults/fault_run.h"
#include "support/temp_dir.h"
#include "text/dos_text.h"

namespace zembrax::faults {
namespace {

// The shell leaves the program in a directory that no longer exists.
testing::ProgramResult RunInRemovedDirectory(const std::vector<std::string>& arguments,
                                             const std::string& dir) {
  std::vector<std::string> shell = {"-c", "mkdir g && cd g && rmdir ../g && exec \"$0\" \"$@\"",
                                    ZEMBRAX_BINARY};
  shell.insert(shell.end(), arguments.begin(), arguments.end());
  return testing::RunProgram("/bin/sh", shell, dir);
}

TEST(VanishedWorkingDirectory, NamesFromTheRootStillWork) {
  const std::string input = RandomBytes(45, 10);
  testing::TempDir dir;
  const std::string abs = dir / "abs";
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    int exit_code;
    std::string output;
    std::string listing;  // of abs afterwards
  };
  const Case cases[] = {
      {"both names from the root",
       {abs + "/s.com", abs + "/x.bas"},
       0,
       Converting(UpperCase(abs + "/x.bas")) + testing::ReportLine(45),
       "S.COM X.BAS"},
      {"both with the drive and backslashes",
       {"c:" + WithBackslashes(abs) + "\\s", "C:" + WithBackslashes(abs) + "\\x.bas"},
       0,
       Converting(UpperCase("C:" + WithBackslashes(abs) + "\\x.bas")) + testing::ReportLine(45),
       "S.COM X.BAS"},
      {"a relative input",
       {"s.com", abs + "/x.bas"},
       1,
       BannerLines() + ".COM File not found !\n",
       "S.COM"},
      {"a relative output",
       {abs + "/s.com", "x.bas"},
       1,
       BannerLines() + "incorrect .BAS file !\n",
       "S.COM"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(abs);
    dir.Write("abs/S.COM", input);

    const auto run = RunInRemovedDirectory(c.arguments, dir.path());

    EXPECT_EQ(c.exit_code, run.exit_code);
    EXPECT_EQ(c.output, run.output);
    EXPECT_EQ(c.listing, dir.Listing("abs"));
    EXPECT_EQ("abs", dir.Listing()) << "the removed directory stays removed";
    EXPECT_EQ(input, dir.Read("abs/S.COM"));
    if (c.exit_code == 0) {
      EXPECT_EQ(DataLinesOf(input), dir.Read("abs/X.BAS"));
    }
  }
}

}  // namespace
}  // namespace zembrax::faults
