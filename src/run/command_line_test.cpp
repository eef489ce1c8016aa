#include "run/command_line.h"

#include <gtest/gtest.h>

namespace zembrax {
namespace {

TEST(CommandLine, ArgumentsAreJoinedWithOneBlank) {
  const char* argv[] = {"zembrax", "prog", "", "c:\\tmp\\out.txt"};
  EXPECT_EQ("prog  c:\\tmp\\out.txt", CommandLineText(4, argv, HostEncoding::kBytes));
  const char* alone[] = {"zembrax"};
  EXPECT_EQ("", CommandLineText(1, alone, HostEncoding::kBytes));
}

TEST(CommandLine, Utf8ArgumentsArriveInCp437) {
  const char* argv[] = {"zembrax", "\u00C7", "\u65E5\u672C.bas", "caf\xE9"};
  // Each character without a CP437 form, and each byte that is no UTF-8, as SUB.
  EXPECT_EQ("\x80 \x1A\x1A.bas caf\x1A", CommandLineText(4, argv, HostEncoding::kUtf8));
  // Any other locale: the bytes as they are.
  EXPECT_EQ("\u00C7 \u65E5\u672C.bas caf\xE9", CommandLineText(4, argv, HostEncoding::kBytes));
}

TEST(CommandLine, ReadingRules) {
  struct Case {
    std::string text;
    std::string read;
  } cases[] = {
      {"", ""},
      {"    ", ""},                      // blanks only: an empty command line
      {"  prog out ", "PROG OUT "},      // trailing blanks stay
      {"\tprog", "\tPROG"},              // a tab is not a blank
      {"prog\rout", "PROG"},             // ends before CR
      {std::string("pr\0og", 5), "PR"},  // and before a zero byte
      {"caf\x82 \x81"
       "ber",
       "CAF\x82 \x81"
       "BER"},                       // only a-z change
      {"--help ", "--HELP "},        // a name: only the exact text asks for help
      {" --help", "--HELP"},         // the blank is removed after the check
      {"-h", "-H"},                  // a name
      {"--HELP.COM", "--HELP.COM"},  // a name
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.read, ReadCommandLine(c.text)) << c.text;
  }
}

TEST(CommandLine, OnlyTheExactTextAsksForHelpOrTheVersion) {
  EXPECT_TRUE(AsksForHelp("--help"));
  for (const char* text : {"", "--HELP", "--help ", " --help", "--help out", "-h", "/?"}) {
    EXPECT_FALSE(AsksForHelp(text)) << text;
  }
  EXPECT_TRUE(AsksForVersion("--version"));
  for (const char* text : {"", "--VERSION", "--version ", " --version", "--version x", "-v"}) {
    EXPECT_FALSE(AsksForVersion(text)) << text;
  }
}

}  // namespace
}  // namespace zembrax
