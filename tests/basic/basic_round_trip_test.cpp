// Converts inputs with the built program, appends a BASIC program that READs
// every value back, runs it with bwbasic and compares the values with the
// input bytes.
#include <gtest/gtest.h>

#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

#include "support/child.h"
#include "support/example_program.h"
#include "support/run_screens.h"
#include "support/temp_dir.h"

namespace zembrax {
namespace {

using testing::RunProgram;
using testing::TempDir;

// READs count values and writes one a line to VALUES.TXT; a file is used
// because the interpreter prints its own banner on the screen.
std::string ReaderProgram(std::size_t count) {
  return "OPEN \"VALUES.TXT\" FOR OUTPUT AS #1\r\n"
         "FOR I = 1 TO " +
         std::to_string(count) +
         "\r\n"
         "READ V\r\n"
         "PRINT #1, V\r\n"
         "NEXT I\r\n"
         "CLOSE #1\r\n"
         "SYSTEM\r\n";
}

std::string ReportOf(const std::string& output_name, std::size_t length) {
  return testing::BannerLines() + testing::ProgressLines(output_name) + testing::ReportLine(length);
}

// Runs the BASIC file with bwbasic in dir and returns the values it wrote.
// The interpreter waits at its own prompt after an error, so it runs under
// a time limit; its values are then missing and the comparison fails.
std::vector<int> ValuesReadBack(const TempDir& dir, const std::string& basic_file) {
  const auto run = RunProgram("/usr/bin/timeout", {"20", ZEMBRAX_BWBASIC, basic_file}, dir.path());
  EXPECT_EQ(run.exit_code, 0) << run.output;
  std::vector<int> values;
  if (!dir.Exists("VALUES.TXT")) {
    return values;
  }
  std::istringstream text(dir.Read("VALUES.TXT"));
  int value = 0;
  while (text >> value) {
    values.push_back(value);
  }
  return values;
}

std::vector<int> ValuesOf(const std::string& bytes) {
  std::vector<int> values;
  for (const char byte : bytes) {
    values.push_back(static_cast<unsigned char>(byte));
  }
  return values;
}

std::size_t DataLinesLength(std::size_t items) { return 5 * items + 6 * ((items + 19) / 20); }

class BasicRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string(ZEMBRAX_BWBASIC).empty()) {
      GTEST_SKIP() << "bwbasic is not installed";
    }
  }
};

TEST_F(BasicRoundTrip, ValuesReadBackEqualTheInputBytes) {
  struct Case {
    std::size_t size;
    // An existing program that ends in Ctrl-Z, as DOS editors leave it; the
    // DATA lines must replace the Ctrl-Z or the interpreter stumbles on it.
    bool append_to_program;
  };
  const Case cases[] = {
      {1, false}, {19, false}, {20, false}, {21, false}, {257, false}, {5000, false}, {257, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("size " + std::to_string(c.size) +
                 (c.append_to_program ? ", after a program" : ""));
    TempDir dir;
    const std::string input = testing::RandomBytes(c.size, static_cast<unsigned>(c.size));
    dir.Write("IN.COM", input);
    const std::string program = ReaderProgram(c.size);
    const std::string existing = c.append_to_program ? program + "\x1A" : "";
    if (c.append_to_program) {
      dir.Write("OUT.BAS", existing);
    }

    const auto run = RunProgram(ZEMBRAX_BINARY, {"in", "out.bas"}, dir.path());
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.output, ReportOf("OUT.BAS", c.size));
    const std::string converted = dir.Read("OUT.BAS");
    const std::size_t kept = c.append_to_program ? program.size() : 0;
    ASSERT_EQ(converted.size(), kept + DataLinesLength(c.size));

    if (!c.append_to_program) {
      dir.Write("OUT.BAS", converted + program);
    }
    EXPECT_EQ(ValuesReadBack(dir, "OUT.BAS"), ValuesOf(input));
    EXPECT_EQ(dir.Read("IN.COM"), input);
  }
}

// The example program converts to the DATA lines given beside it, and a
// BASIC program reads its bytes back from them.
TEST_F(BasicRoundTrip, ExampleProgram) {
  const std::string hello = testing::ExampleProgram();
  ASSERT_EQ(hello.size(), 32U);
  TempDir dir;
  dir.Write("HELLO.COM", hello);

  const auto run = RunProgram(ZEMBRAX_BINARY, {"hello"}, dir.path());
  EXPECT_EQ(run.output, ReportOf("HELLO.BAS", hello.size()));
  const std::string data_lines = dir.Read("HELLO.BAS");
  ASSERT_EQ(data_lines, testing::ExampleDataLines());

  dir.Write("HELLO.BAS", data_lines + ReaderProgram(hello.size()));
  EXPECT_EQ(ValuesReadBack(dir, "HELLO.BAS"), ValuesOf(hello));
}

}  // namespace
}  // namespace zembrax
