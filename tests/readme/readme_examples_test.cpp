// The commands the README shows, run in a scratch folder, and what they
// print and write compared with what the README says they do.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/child.h"
#include "support/run_screens.h"
#include "support/temp_dir.h"

namespace zembrax::testing {
namespace {

std::string ReadSourceFile(const std::string& relative) {
  std::ifstream file(std::string(ZEMBRAX_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  EXPECT_TRUE(file.good()) << "cannot read " << relative;
  return text.str();
}

struct FencedBlock {
  std::string info;  // the word after the opening fence: sh, make, or nothing
  std::string text;  // its lines, each ended by LF
};

// The README's blocks fenced at the start of a line, in order.
std::vector<FencedBlock> FencedBlocks() {
  std::istringstream readme(ReadSourceFile("README.md"));
  std::vector<FencedBlock> blocks;
  bool inside = false;
  for (std::string line; std::getline(readme, line);) {
    if (line.starts_with("```")) {
      if (!inside) {
        blocks.push_back({line.substr(3), ""});
      }
      inside = !inside;
    } else if (inside) {
      blocks.back().text += line + "\n";
    }
  }
  return blocks;
}

// The first block with that info whose text starts with start; fails the
// test when there is none.
std::string Block(const std::string& info, const std::string& start) {
  for (const auto& block : FencedBlocks()) {
    if (block.info == info && block.text.starts_with(start)) {
      return block.text;
    }
  }
  ADD_FAILURE() << "the README has no ```" << info << " block starting with \"" << start << "\"";
  return "";
}

// The DATA lines the README shows for the example, as the file holds them.
std::string ShownDataLines() {
  std::string lines = std::regex_replace(Block("", "DATA "), std::regex("\n"), "\r\n");
  EXPECT_EQ(ReadSourceFile("examples/HELLO.BAS.expected"), lines);
  return lines;
}

// A shell command line run in dir, with zembrax found on the PATH.
ProgramResult RunShell(const TempDir& dir, const std::string& command) {
  const TempDir bin;
  EXPECT_EQ(0, symlink(ZEMBRAX_BINARY, (bin / "zembrax").c_str()));
  return RunProgram("/bin/sh", {"-c", "PATH=" + bin.path() + ":$PATH; " + command}, dir.path());
}

TEST(ReadmeExamples, TheFirstCommandWritesTheExamplesDataLines) {
  const std::string first = Block("sh", "scripts/install-deps.sh build");
  const std::string built = "cmake --build build && ";
  const auto at = first.find(built);
  ASSERT_NE(std::string::npos, at) << first;
  // What comes after the build, with the program already built.
  const std::string conversion = first.substr(at + built.size());
  TempDir dir;
  dir.MakeDir("build");
  ASSERT_EQ(0, symlink(ZEMBRAX_BINARY, (dir / "build/zembrax").c_str()));
  dir.Write("examples/HELLO.COM", ReadSourceFile("examples/HELLO.COM"));
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE("run " + std::to_string(run) + ": " + conversion);
    const ProgramResult result = RunShell(dir, conversion);
    EXPECT_EQ(0, result.exit_code) << result.output;
    EXPECT_EQ(ShownDataLines(), dir.Read("build/HELLO.BAS")) << "the lines once, each run";
    EXPECT_EQ("HELLO.COM", dir.Listing("examples")) << "nothing is written beside the input";
  }
}

TEST(ReadmeExamples, TheMakeRuleLeavesTheDataLinesOnceHoweverOftenItRuns) {
  if (std::string(ZEMBRAX_MAKE).empty()) {
    GTEST_SKIP() << "make is not installed";
  }
  TempDir dir;
  dir.Write("Makefile", Block("make", "%.BAS: %.COM"));
  dir.Write("PROG.COM", ReadSourceFile("examples/HELLO.COM"));
  // Made, found up to date, then made again as after a change of PROG.COM.
  for (const char* make : {"make PROG.BAS", "make PROG.BAS", "make -B PROG.BAS"}) {
    SCOPED_TRACE(make);
    const ProgramResult result = RunShell(dir, make);
    EXPECT_EQ(0, result.exit_code) << result.output;
    EXPECT_EQ(ShownDataLines(), dir.Read("PROG.BAS"));
  }
  EXPECT_EQ("Makefile PROG.BAS PROG.COM", dir.Listing());
}

TEST(ReadmeExamples, TheFindLineWritesABasBesideEachCom) {
  TempDir dir;
  const std::string other = RandomBytes(45, 7);
  dir.Write("PROG.COM", ReadSourceFile("examples/HELLO.COM"));
  dir.Write("sub/deep/TWO.COM", other);
  const ProgramResult result = RunShell(dir, Block("sh", "find "));
  EXPECT_EQ(0, result.exit_code) << result.output;
  EXPECT_EQ(ShownDataLines(), dir.Read("PROG.BAS"));
  EXPECT_EQ(DataLinesOf(other), dir.Read("sub/deep/TWO.BAS"));
  EXPECT_EQ("PROG.BAS PROG.COM sub", dir.Listing());
  EXPECT_EQ("TWO.BAS TWO.COM", dir.Listing("sub/deep"));
  // The form the README warns of fails as it says.
  const ProgramResult plain = RunShell(dir, "find . -name TWO.COM -exec zembrax {} \\;");
  EXPECT_NE(std::string::npos, plain.output.find("incorrect .BAS file !")) << plain.output;
}

TEST(ReadmeExamples, HelpPrintsWhatTheReadmeShows) {
  TempDir dir;
  const ProgramResult result = RunShell(dir, "zembrax --help");
  EXPECT_EQ(0, result.exit_code);
  EXPECT_EQ(Block("", "syntax: ZEMBRAX"), result.output);
  EXPECT_EQ("", dir.Listing());
}

TEST(ReadmeExamples, VersionPrintsWhatTheReadmeSays) {
  std::smatch said;
  const std::string readme = ReadSourceFile("README.md");
  ASSERT_TRUE(std::regex_search(readme, said, std::regex("exactly `--version` prints `([^`]+)`")));
  TempDir dir;
  const ProgramResult result = RunShell(dir, "zembrax --version");
  EXPECT_EQ(0, result.exit_code);
  EXPECT_EQ(said[1].str() + "\n", result.output);
}

}  // namespace
}  // namespace zembrax::testing
