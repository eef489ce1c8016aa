/*
 * Runs the probe on streams instead of a terminal and compares its exact output bytes and exit
 * code.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "probe_dump.h"
#include "support/child.h"
#include "support/temp_dir.h"

namespace zembrax::testing {
namespace {

TEST(StreamSide, OutputIsThePrintedBytesWithLf) {
  TempDir dir;
  const ProgramResult result = RunProgram(
      CONSOLE_PROBE,
      {dir / "dump", "start", "line=banner", "line=", "text=ecode:", "number=53",
       "place=10,70,1,11,12", "window=3,9", "text=\\xb0\\x01x", "line=" + std::string(100, 'w'),
       "text=" + std::string(75, 'a'), "text=0123456789"},
      dir.path());
  EXPECT_EQ(0, result.exit_code);
  // The place and window steps show only as the line end after "53 ". The 100 w's break at 80, but
  // the digits move whole to a new line, since 75 + 10 exceeds 80.
  EXPECT_EQ("banner\n\necode: 53 \n\xb0\x01x\n" + std::string(80, 'w') + "\n" +
                std::string(20, 'w') + "\n" + std::string(75, 'a') + "\n0123456789\n",
            result.output);
  EXPECT_EQ(std::string::npos, result.output.find('\x1b'));
}

TEST(StreamSide, RedirectedInputGivesOneCharacterPerByteThenEndsTheRun) {
  TempDir dir;
  // Without a "q" the keys step reads until EndOfInput, which main catches and returns 0, skipping
  // the last step.
  const ProgramResult result = RunProgram(CONSOLE_PROBE, {dir / "dump", "keys", "line=not reached"},
                                          dir.path(), "a\r\x1b[A\x7f\n");
  EXPECT_EQ(0, result.exit_code);
  EXPECT_EQ("97\n13\n27\n91\n65\n127\n13\n", result.output);
}

}  // namespace
}  // namespace zembrax::testing
