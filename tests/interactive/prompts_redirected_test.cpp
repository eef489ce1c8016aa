/*
 * Feeds the converter its prompt answers as a fixed input string instead of typed keys, and judges
 * each run by its exit code, its captured output and the files left in a fresh directory.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/child.h"
#include "support/example_program.h"
#include "support/temp_dir.h"

namespace zembrax::testing {
namespace {

TEST(RedirectedPrompts, NameAndTwoCarriageReturnsConvertTheProgram) {
  TempDir dir;
  dir.Write("PROG.COM", ExampleProgram());
  // The first return ends the name; the second is an empty answer, which takes the default
  // PROG.BAS.
  const ProgramResult run = RunProgram(ZEMBRAX_BINARY, {}, dir.path(), "prog\r\r");
  EXPECT_EQ(0, run.exit_code);
  EXPECT_EQ(ExampleDataLines(), dir.Read("PROG.BAS"));
  EXPECT_NE(std::string::npos, run.output.find(".BAS file[PROG.BAS]:")) << run.output;
  EXPECT_NE(std::string::npos, run.output.find("translating in file PROG.BAS...")) << run.output;
  EXPECT_NE(std::string::npos, run.output.find("data transfer correct terminated (32)."))
      << run.output;
}

TEST(RedirectedPrompts, EndOfInputAtAPromptEndsTheRunQuietly) {
  struct Case {
    const char* what;
    std::string input;
    bool second_prompt;
  };
  // PROG.COM exists, so an end of input taken for Enter would show as a second prompt or an output
  // file. After "prog\r\n", a line feed counted as another Enter would accept the default and
  // convert.
  const std::vector<Case> cases = {
      {"nothing at all", "", false},
      {"a name without Enter", "prog", false},
      {"a line feed ends the first answer", "prog\n", true},
      {"CR LF ends the first answer once", "prog\r\n", true},
      {"at the second prompt", "prog\r", true},
      {"a default being typed", "prog\rout", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.Write("PROG.COM", ExampleProgram());
    const ProgramResult run = RunProgram(ZEMBRAX_BINARY, {}, dir.path(), c.input);
    EXPECT_EQ(1, run.exit_code) << "nothing was converted";
    EXPECT_EQ("PROG.COM", dir.Listing()) << "no output file is made";
    EXPECT_NE(std::string::npos, run.output.find(".COM file:")) << run.output;
    EXPECT_EQ(c.second_prompt, run.output.find(".BAS file[PROG.BAS]:") != std::string::npos)
        << run.output;
    // Messages such as ".COM File not found !" end this way.
    EXPECT_EQ(std::string::npos, run.output.find(" !")) << "no failure is reported\n" << run.output;
  }
}

}  // namespace
}  // namespace zembrax::testing
