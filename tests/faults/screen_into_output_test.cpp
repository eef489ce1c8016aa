// The output or the input named is the file that standard output or
// standard error already writes to: it is refused before any line is
// written, as a file open twice is, and holds only what the redirection and
// the screen put there.
#include <gtest/gtest.h>

#include <string>

#include "faults/fault_run.h"
#include "support/coverage_reports.h"
#include "support/temp_dir.h"

namespace zembrax::faults {
namespace {

TEST(ScreenIntoOutput, IsRefusedByThePreCheck) {
  const std::string input = RandomBytes(100, 13);
  const std::string refused = BannerLines() + "incorrect .BAS file !\n";
  // Standard error, a file of its own, is told why.
  const std::string told = "zembrax: incorrect .BAS file !\n";
  struct Case {
    const char* what;
    std::string command;          // run by the shell, the program as $0
    std::string existing;         // H.BAS before the run, when not empty
    std::string expected_output;  // what the pipe got
    std::string expected_file;    // H.BAS after the run
  };
  const Case cases[] = {
      {"the default output is standard output", "exec \"$0\" h > H.BAS", "", told, refused},
      {"standard output appended to", "exec \"$0\" h >> H.BAS", "10 END\r\n", told,
       "10 END\r\n" + refused},
      {"/dev/stdout named", "exec \"$0\" h /dev/stdout > H.BAS", "", told, refused},
      {"a link to standard output's file", "ln -s H.BAS L.BAS && exec \"$0\" h l.bas > H.BAS", "",
       told, refused},
      {"standard error", "exec \"$0\" h h.bas 2> H.BAS", "", refused, told},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    dir.Write("H.COM", input);
    if (!c.existing.empty()) {
      dir.Write("H.BAS", c.existing);
    }

    const auto run = testing::RunProgram("/bin/sh", {"-c", c.command, ZEMBRAX_BINARY}, dir.path());

    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.output, c.expected_output);
    EXPECT_EQ(testing::WithoutCoverageReports(dir.Read("H.BAS")), c.expected_file);
    EXPECT_EQ(dir.Read("H.COM"), input);
  }
}

// Read as the program, the screen's own bytes would become its lines.
TEST(ScreenIntoOutput, TheInputIsRefusedAtItsOpen) {
  const std::string screen = Converting("K.BAS") + StagedFailureLines("error in .COM file !", 55);
  // Standard error, a file of its own, is told why.
  const std::string told = "zembrax: error in .COM file ! ecode: 55\n";
  struct Case {
    const char* what;
    std::string command;          // run by the shell, the program as $0
    std::string existing;         // K.COM before the run
    std::string expected_output;  // what the pipe got
    std::string expected_input;   // K.COM after the run
  };
  const Case cases[] = {
      {"standard output appended to", "exec \"$0\" k >> K.COM", "\xB4\x09\xCD", told,
       "\xB4\x09\xCD" + screen},
      {"standard output written anew", "exec \"$0\" k > K.COM", "\xB4\x09\xCD", told, screen},
      {"standard error", "exec \"$0\" k 2>> K.COM", "\xB4\x09\xCD", screen, "\xB4\x09\xCD" + told},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    dir.Write("K.COM", c.existing);

    const auto run = testing::RunProgram("/bin/sh", {"-c", c.command, ZEMBRAX_BINARY}, dir.path());

    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.output, c.expected_output);
    EXPECT_EQ(testing::WithoutCoverageReports(dir.Read("K.COM")), c.expected_input);
    // The pre-check made the output, and no line reached it.
    EXPECT_EQ(dir.Read("K.BAS"), "");
    EXPECT_EQ(dir.Listing(), "K.BAS K.COM");
  }
}

TEST(ScreenIntoOutput, ADeviceOnBothSidesStillTakesTheLines) {
  testing::TempDir dir;
  dir.Write("H.COM", RandomBytes(100, 13));

  const auto run = testing::RunProgram(
      "/bin/sh", {"-c", "exec \"$0\" h /dev/null > /dev/null", ZEMBRAX_BINARY}, dir.path());

  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.output, "");
}

}  // namespace
}  // namespace zembrax::faults
