// Whole runs with names beyond ASCII: on a UTF-8 locale a name is CP437
// inside and UTF-8 on the host; on any other locale its bytes pass as they
// are. Redirected output holds the screen's bytes, CP437, as printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "support/child.h"
#include "support/run_screens.h"
#include "support/temp_dir.h"
#include "support/test_name.h"
#include "support/tmux.h"
#include "text/dos_text.h"

namespace zembrax {
namespace {

using testing::BannerLines;
using testing::ConversionLines;
using testing::DataLinesOf;
using testing::ProgressLines;
using testing::RunProgram;
using testing::StagedFailureLines;
using testing::TempDir;

constexpr const char* kUtf8 = "C.UTF-8";
constexpr const char* kPlain = "C";

// int 20h, nop: three bytes, so a converted run reports 3.
const std::string kProg("\xCD\x20\x90", 3);

struct NameCase {
  const char* situation;
  const char* locale;                   // LC_ALL for the run
  std::vector<std::string> host_files;  // made beforehand, each holding kProg
  std::vector<std::string> arguments;
  std::string keys;  // standard input
  int exit_code;
  std::string output;   // after the banner
  std::string listing;  // the folder afterwards
  std::string data_in;  // the host file the output went to, if any: DATA lines when converted
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.situation; }

const NameCase kNameCases[] = {
    // A UTF-8 locale: Ç is CP437 80h inside, "Ç" on the host.
    {"utf8: a name beyond ASCII from the command line",
     kUtf8,
     {"\u00C7.COM"},
     {"\u00C7"},
     "",
     0,
     ConversionLines("\x80.BAS", kProg.size()),
     "\u00C7.BAS \u00C7.COM",
     "\u00C7.BAS"},
    {"utf8: a name beyond ASCII typed at the prompt",
     kUtf8,
     {"\u00C7.COM"},
     {},
     "\x80\r\r",
     0,
     ".COM file:\x80\n.BAS file[\x80.BAS]:\n" + ConversionLines("\x80.BAS", kProg.size()),
     "\u00C7.BAS \u00C7.COM",
     "\u00C7.BAS"},
    {"utf8: a typed output name gets a UTF-8 host name",
     kUtf8,
     {"P.COM"},
     {},
     "p\r\x82\r",
     0,
     ".COM file:p\n.BAS file[P.BAS]:\x82\n" + ConversionLines("\x82", kProg.size()),
     "P.COM \u00E9",
     "\u00E9"},
    {"utf8: only a to z change case, the host name is found without regard to it",
     kUtf8,
     {"\u00E7o.com"},
     {"\u00E7o"},
     "",
     0,
     ConversionLines("\x87O.BAS", kProg.size()),
     "\u00E7O.BAS \u00E7o.com",
     "\u00E7O.BAS"},
    {"utf8: a capital C cedilla does not find a small one, as only a to z change case",
     kUtf8,
     {"\u00E7.COM"},
     {"\u00C7"},
     "",
     1,
     ".COM File not found !\n",
     "\u00E7.COM",
     ""},
    {"utf8: eight characters are an 8.3 name however many bytes they take",
     kUtf8,
     {"caf\u00E9caf\u00E9.com"},
     {"caf\u00E9caf\u00E9"},
     "",
     0,
     ConversionLines("CAF\x82"
                     "CAF\x82.BAS",
                     kProg.size()),
     "CAF\u00E9CAF\u00E9.BAS caf\u00E9caf\u00E9.com",
     "CAF\u00E9CAF\u00E9.BAS"},
    {"utf8: an input name with a character outside CP437",
     kUtf8,
     {"PROG.COM"},
     {"\u65E5\u672C"},
     "",
     1,
     ".COM File not found !\n",
     "PROG.COM",
     ""},
    {"utf8: an output name with a character outside CP437",
     kUtf8,
     {"PROG.COM"},
     {"prog", "\u65E5\u672C.bas"},
     "",
     1,
     "incorrect .BAS file !\n",
     "PROG.COM",
     ""},
    {"utf8: an argument that is no UTF-8",
     kUtf8,
     {"\x80.COM"},
     {"\x80"},
     "",
     1,
     ".COM File not found !\n",
     "\x80.COM",
     ""},
    // The only CP437 name matches; the other one is not seen, so the
    // wildcard counts one file and the channel then refuses the wildcard.
    {"utf8: the search does not see a host name outside CP437",
     kUtf8,
     {"\u00C7.COM", "\u65E5\u672C.COM"},
     {"*.com", "out.bas"},
     "",
     1,
     ProgressLines("OUT.BAS") + StagedFailureLines("error in .COM file !", 64),
     "OUT.BAS \u00C7.COM \u65E5\u672C.COM",
     "OUT.BAS"},
    // Any other locale: the bytes as they are, on the host and on the screen.
    {"plain: the same search sees both names",
     kPlain,
     {"\u00C7.COM", "\u65E5\u672C.COM"},
     {"*.com", "out.bas"},
     "",
     1,
     ".COM File not found !\n",
     "\u00C7.COM \u65E5\u672C.COM",
     ""},
    {"plain: UTF-8 bytes on the command line pass as they are",
     kPlain,
     {"\u00C7.COM"},
     {"\u00C7"},
     "",
     0,
     ConversionLines("\u00C7.BAS", kProg.size()),
     "\u00C7.BAS \u00C7.COM",
     "\u00C7.BAS"},
    {"plain: a name of CJK bytes is a name like any other",
     kPlain,
     {"PROG.COM"},
     {"prog", "\u65E5\u672C.bas"},
     "",
     0,
     ConversionLines("\u65E5\u672C.BAS", kProg.size()),
     "PROG.COM \u65E5\u672C.BAS",
     "\u65E5\u672C.BAS"},
    {"plain: a typed byte names the host file of that byte",
     kPlain,
     {"\x80.COM"},
     {},
     "\x80\r\r",
     0,
     ".COM file:\x80\n.BAS file[\x80.BAS]:\n" + ConversionLines("\x80.BAS", kProg.size()),
     "\x80.BAS \x80.COM",
     "\x80.BAS"},
    {"plain: ten bytes are too long for an 8.3 name",
     kPlain,
     {"caf\u00E9caf\u00E9.com"},
     {"caf\u00E9caf\u00E9"},
     "",
     1,
     ".COM File not found !\n",
     "caf\u00E9caf\u00E9.com",
     ""},
};

class NamesBeyondAscii : public ::testing::TestWithParam<NameCase> {};

TEST_P(NamesBeyondAscii, OutputAndFilesLeft) {
  const NameCase& c = GetParam();
  TempDir dir;
  for (const auto& name : c.host_files) {
    dir.Write(name, kProg);
  }
  std::vector<std::string> arguments = {std::string("LC_ALL=") + c.locale, ZEMBRAX_BINARY};
  arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
  const auto result = RunProgram("/usr/bin/env", arguments, dir.path(), c.keys);
  EXPECT_EQ(c.exit_code, result.exit_code);
  EXPECT_EQ(BannerLines() + c.output, result.output);
  EXPECT_EQ(c.listing, dir.Listing());
  if (!c.data_in.empty()) {
    EXPECT_EQ(c.exit_code == 0 ? DataLinesOf(kProg) : "", dir.Read(c.data_in));
  }
  for (const auto& name : c.host_files) {
    EXPECT_EQ(kProg, dir.Read(name)) << "the input stays as it was";
  }
}

INSTANTIATE_TEST_SUITE_P(Situations, NamesBeyondAscii, ::testing::ValuesIn(kNameCases),
                         [](const auto& case_info) {
                           return testing::TestName(case_info.param.situation);
                         });

// A working directory is taken as the host spells it: on a UTF-8 locale a
// folder that code page 437 cannot spell still holds what relative names
// reach, while a name that itself holds such a character is a bad name.
TEST(NamesBeyondAsciiWorkingDirectory, IsTakenAsTheHostSpellsIt) {
  TempDir dir;
  const std::string japan = "\u65E5\u672C";
  const std::string work = japan + "/work";
  dir.Write(work + "/PROG.COM", kProg);
  dir.Write(japan + "/X.COM", kProg);
  dir.Write("ok/PROG.COM", kProg);
  const std::string ok = dir / "ok";
  struct Case {
    const char* locale;
    std::vector<std::string> arguments;
    int exit_code;
    std::string output;          // after the banner
    std::string converted_into;  // below the temporary folder, or nothing
  };
  const std::vector<Case> cases = {
      {kUtf8, {"prog"}, 0, ConversionLines("PROG.BAS", kProg.size()), work + "/PROG.BAS"},
      {kUtf8,
       {"..\\x.com", "..\\x.bas"},
       0,
       ConversionLines("..\\X.BAS", kProg.size()),
       japan + "/X.BAS"},
      {kUtf8, {"..\\..\\" + japan + "\\work\\prog"}, 1, ".COM File not found !\n", ""},
      {kUtf8, {"prog", "..\\" + japan + ".bas"}, 1, "incorrect .BAS file !\n", ""},
      {kUtf8,
       {ok + "/prog", ok + "/out.bas"},
       0,
       ConversionLines(UpperCase(ok + "/out.bas"), kProg.size()),
       "ok/OUT.BAS"},
      {kPlain, {"prog"}, 0, ConversionLines("PROG.BAS", kProg.size()), work + "/PROG.BAS"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + " " + c.arguments.back());
    std::vector<std::string> arguments = {std::string("LC_ALL=") + c.locale, ZEMBRAX_BINARY};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const auto result = RunProgram("/usr/bin/env", arguments, dir / work);
    EXPECT_EQ(c.exit_code, result.exit_code);
    EXPECT_EQ(BannerLines() + c.output, result.output);
    if (!c.converted_into.empty()) {
      EXPECT_EQ(DataLinesOf(kProg), dir.Read(c.converted_into));
      std::filesystem::remove(dir / c.converted_into);
    }
    EXPECT_EQ("PROG.COM", dir.Listing(work));
    EXPECT_EQ("X.COM work", dir.Listing(japan));
    EXPECT_EQ("PROG.COM", dir.Listing("ok"));
  }
}

// On a UTF-8 terminal each CP437 byte shows as its glyph: the name typed or
// given as Ç reads Ç on the prompt row and in the progress line.
TEST(NamesBeyondAsciiOnTerminal, ShowAsTyped) {
  struct Case {
    const char* how;
    std::string arguments;
    std::string typed;  // at the first prompt, then Enter twice
    std::vector<std::string> rows;
  };
  const std::vector<Case> cases = {
      {"on the command line",
       "\u00C7",
       "",
       {"translating in file \u00C7.BAS...", "", "data transfer correct terminated (3)."}},
      {"at the prompts",
       "",
       "\u00C7",
       {".COM file:\u00C7", ".BAS file[\u00C7.BAS]:", "translating in file \u00C7.BAS...", "",
        "data transfer correct terminated (3)."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    TempDir dir;
    dir.Write("\u00C7.COM", kProg);
    testing::TmuxSession tmux(80, 25, dir.path(),
                              testing::ShellQuoted(ZEMBRAX_BINARY) + " " + c.arguments);
    if (!c.typed.empty()) {
      ASSERT_TRUE(tmux.WaitFor([](const testing::ScreenLines& lines) {
        return testing::RowReads(lines, 4, ".COM file:");
      })) << testing::Show(tmux.last_screen());
      tmux.SendText(c.typed);
      ASSERT_TRUE(tmux.WaitFor([&](const testing::ScreenLines& lines) {
        return testing::RowReads(lines, 4, ".COM file:" + c.typed);
      })) << testing::Show(tmux.last_screen());
      tmux.SendKeys({"Enter"});
      ASSERT_TRUE(tmux.WaitFor([](const testing::ScreenLines& lines) {
        return lines.size() >= 5 && lines[4].rfind(".BAS file[", 0) == 0;
      })) << testing::Show(tmux.last_screen());
      tmux.SendKeys({"Enter"});
    }
    ASSERT_EQ(0, tmux.WaitForExit());
    testing::ScreenLines shown = tmux.Screen();
    shown.erase(shown.begin(), shown.begin() + std::min<std::ptrdiff_t>(3, std::ssize(shown)));
    shown.resize(c.rows.size());
    EXPECT_EQ(c.rows, shown) << testing::Show(tmux.last_screen());
    EXPECT_EQ(DataLinesOf(kProg), dir.Read("\u00C7.BAS"));
  }
}

}  // namespace
}  // namespace zembrax
