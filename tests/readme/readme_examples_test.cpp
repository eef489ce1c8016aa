// The commands the README shows, run in a scratch folder, and what they
// print and write compared with what the README says they do.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/child.h"
#include "support/run_screens.h"
#include "support/temp_dir.h"
#include "support/tmux.h"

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
  return RunProgram("/bin/sh", {"-c", "PATH=" + ShellQuoted(bin.path()) + ":$PATH; " + command},
                    dir.path());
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
  dir.Write("Makefile", Block("make", ".DELETE_ON_ERROR:"));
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

// A run that fails halfway leaves part of the lines; the rule deletes them,
// so the next make runs it again rather than find the target up to date.
TEST(ReadmeExamples, TheMakeRuleDeletesAPartialTargetSoTheNextMakeMakesItAgain) {
  if (std::string(ZEMBRAX_MAKE).empty()) {
    GTEST_SKIP() << "make is not installed";
  }
  TempDir dir;
  dir.Write("Makefile", Block("make", ".DELETE_ON_ERROR:"));
  // Over 1590 bytes of lines: more than a file size limit of one block
  // lets through, in the shell's blocks of 512 or 1024 bytes.
  const std::string program = RandomBytes(300, 5);
  dir.Write("PROG.COM", program);

  const ProgramResult failed = RunShell(dir, "ulimit -f 1 && LC_ALL=C make PROG.BAS");
  EXPECT_NE(0, failed.exit_code) << failed.output;
  EXPECT_NE(std::string::npos, failed.output.find("Deleting file 'PROG.BAS'")) << failed.output;
  EXPECT_EQ("Makefile PROG.COM", dir.Listing());

  const ProgramResult retried = RunShell(dir, "make PROG.BAS");
  EXPECT_EQ(0, retried.exit_code) << retried.output;
  EXPECT_EQ(DataLinesOf(program), dir.Read("PROG.BAS"));
}

// A path as one word of a shell line, written as a replacement of
// std::regex_replace, to which "$" is special. The clone may be anywhere,
// blanks in its path included.
std::string ShellWordReplacement(const std::string& path) {
  return std::regex_replace(ShellQuoted(path), std::regex("\\$"), "$$$$");
}

// The README's line of a block that starts with start, made to work on
// places of the test's: no sudo, prefix for /usr/local, the build folder
// of this build for build/.
std::string AdaptedLine(const std::string& start, const std::string& prefix) {
  for (const auto& block : FencedBlocks()) {
    std::istringstream lines(block.text);
    for (std::string line; std::getline(lines, line);) {
      if (line.starts_with(start)) {
        line = std::regex_replace(line, std::regex("sudo "), "");
        line = std::regex_replace(line, std::regex("/usr/local"), ShellWordReplacement(prefix));
        return std::regex_replace(line, std::regex(" build([ /])"),
                                  " " + ShellWordReplacement(ZEMBRAX_BUILD_DIR) + "$1");
      }
    }
  }
  ADD_FAILURE() << "the README has no line starting with \"" << start << "\"";
  return "false";
}

// The regular files (or the folders) below a folder, by their paths in it,
// sorted.
std::string FilesBelow(const std::string& folder, bool folders = false) {
  std::vector<std::string> paths;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (folders ? entry.is_directory() : entry.is_regular_file()) {
      paths.push_back(std::filesystem::relative(entry.path(), folder).string());
    }
  }
  std::sort(paths.begin(), paths.end());
  std::string listing;
  for (const auto& path : paths) {
    listing += path + "\n";
  }
  return listing;
}

// Installed, then installed elsewhere from the same build folder, then
// removed: the removal takes the first install's files and the folders it
// made, and nothing else.
TEST(ReadmeExamples, TheUninstallRemovesItsOwnInstallAndNothingElse) {
  TempDir dir;
  const std::string ours = dir / "usr/local";
  const std::string other = dir / "elsewhere";
  dir.Write("usr/local/bin/other-tool", "kept");
  dir.MakeDir("usr/local/share/man");  // empty, as Debian has it
  const std::string installed =
      "bin/other-tool\n"
      "bin/zembrax\n"
      "share/bash-completion/completions/zembrax\n"
      "share/doc/zembrax/changelog.gz\n"
      "share/doc/zembrax/copyright\n"
      "share/doc/zembrax/installed-files\n"
      "share/man/man1/zembrax.1.gz\n";

  const ProgramResult install = RunShell(dir, AdaptedLine("sudo cmake --install", ours));
  ASSERT_EQ(0, install.exit_code) << install.output;
  EXPECT_EQ(installed, FilesBelow(ours));
  EXPECT_LT(std::filesystem::file_size(ours + "/bin/zembrax"),
            std::filesystem::file_size(ZEMBRAX_BINARY))
      << "installed stripped of its debug information";
  const ProgramResult elsewhere = RunShell(
      dir, "cmake --install " + ShellQuoted(ZEMBRAX_BUILD_DIR) + " --prefix " + ShellQuoted(other));
  ASSERT_EQ(0, elsewhere.exit_code) << elsewhere.output;

  const ProgramResult removal = RunShell(dir, AdaptedLine("sudo xargs", ours));
  EXPECT_EQ(0, removal.exit_code) << removal.output;
  EXPECT_EQ("bin/other-tool\n", FilesBelow(ours));
  EXPECT_EQ("bin\nshare\nshare/man\n", FilesBelow(ours, true));
  EXPECT_NE(std::string::npos, FilesBelow(other).find("bin/zembrax\n")) << FilesBelow(other);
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
