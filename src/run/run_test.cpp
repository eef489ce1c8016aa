// The run with the names asked for at the prompts, on the in-memory screen
// with scripted keys, over a real temporary directory.
#include "run/run.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "channels/channels.h"
#include "channels/interruption_undo.h"
#include "channels/posix_file_host.h"
#include "console/console.h"
#include "console/scan_codes.h"
#include "lookup/fsearch.h"
#include "lookup/host_dos_services.h"
#include "support/directories_in_dir.h"
#include "support/run_screens.h"
#include "support/screen_text.h"
#include "support/scripted_host.h"
#include "support/scripted_keys.h"
#include "support/temp_dir.h"
#include "support/test_name.h"

namespace zembrax {
namespace {

using testing::DataLinesOf;
using testing::TempDir;

const std::string kProg("\xB4\x09\xCD\x21\xC3", 5);

struct PromptCase {
  const char* situation;
  int exit_status;                    // what the run returns
  const char* why;                    // and what it says went wrong
  std::string keys;                   // all that is typed, CR for Enter
  std::vector<std::string> rows;      // screen rows from row 4 on, trailing blanks cut
  const char* listing;                // the folder afterwards
  const char* second_file = nullptr;  // besides PROG.COM
};

// Failure messages name the case by its words, not by its bytes.
void PrintTo(const PromptCase& c, std::ostream* os) { *os << c.situation; }

const PromptCase kPromptCases[] = {
    {"the default output on an empty answer",
     0,
     "",
     "prog\r\r",
     {".COM file:prog", ".BAS file[PROG.BAS]:", "translating in file PROG.BAS...", "",
      "data transfer correct terminated (5)."},
     "PROG.BAS PROG.COM"},
    {"blanks only also take the default",
     0,
     "",
     "prog\r   \r",
     {".COM file:prog", ".BAS file[PROG.BAS]:", "translating in file PROG.BAS...", "",
      "data transfer correct terminated (5)."},
     "PROG.BAS PROG.COM"},
    {"an answer in lower case is used as typed",
     0,
     "",
     "prog\rout.bas\r",
     {".COM file:prog", ".BAS file[PROG.BAS]:out.bas", "translating in file out.bas...", "",
      "data transfer correct terminated (5)."},
     "OUT.BAS PROG.COM"},
    {"an empty first answer",
     1,
     "no .COM file !",
     "\r",
     {".COM file:", "no .COM file !"},
     "PROG.COM"},
    {"a name matching nothing asks no more",
     1,
     ".COM File not found !",
     "nothing\r\r",
     {".COM file:nothing", ".COM File not found !", ""},
     "PROG.COM"},
    {"an empty base name",
     1,
     "incorrect .BAS file !",
     "progcom12\r\r",
     {".COM file:progcom12", ".BAS file[.BAS]:", "incorrect .BAS file !"},
     "PROG.COM PROGCOM1.COM",
     "PROGCOM1.COM"},
    // Blanks fill the field after the name, which they end; an x taken past
    // the field's end would spoil the name.
    {"the second field after hello holds 54 characters and refuses the 55th",
     0,
     "",
     "hello\rout.bas" + std::string(47, ' ') + "x\r",
     {".COM file:hello", ".BAS file[HELLO.BAS]:out.bas",
      "translating in file out.bas" + std::string(47, ' ') + "...", "",
      "data transfer correct terminated (5)."},
     "HELLO.COM OUT.BAS PROG.COM",
     "HELLO.COM"},
    {"the input ends at a prompt",
     1,
     "the input ended at a prompt",
     "prog\r",
     {".COM file:prog", ".BAS file[PROG.BAS]:", ""},
     "PROG.COM"},
};

// The screen's rows from row 4 on, below the banner, are the given texts.
void ExpectRowsFromRow4(const Console& console, const std::vector<std::string>& rows) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int row = static_cast<int>(i) + 4;
    EXPECT_EQ(rows[i], testing::ShownText(console.model(), row)) << "row " << row;
  }
}

// The channels and the directory search of a run over dir, with files as
// the host and undo as the output's undo.
struct RunLayers {
  RunLayers(FileHost& files, OutputUndo& undo, const TempDir& dir)
      : directories(dir.path()),
        channels(files, undo, directories),
        dos(directories),
        search(dos) {}
  RunEnd Run(const std::string& command_line, Console& console) {
    return zembrax::Run(command_line, console, channels, search);
  }

  testing::DirectoriesInDir directories;
  Channels channels;
  HostDosServices dos;
  DirectorySearch search;
};

// A whole run over dir with the keys given, on the in-memory screen.
struct PromptRun {
  PromptRun(const TempDir& dir, std::vector<std::string> typed)
      : keys(std::move(typed)),
        console(keys),
        layers(files, undo, dir),
        end(layers.Run("", console)) {}

  ScriptedKeys keys;
  Console console;
  PosixInterruptionUndo undo;
  PosixFileHost files{undo};
  RunLayers layers;
  RunEnd end;
};

class RunAtPrompts : public ::testing::TestWithParam<PromptCase> {};

TEST_P(RunAtPrompts, ScreenAndFiles) {
  const PromptCase& c = GetParam();
  TempDir dir;
  dir.Write("PROG.COM", kProg);
  if (c.second_file != nullptr) {
    dir.Write(c.second_file, kProg);
  }
  const PromptRun run(dir, Typed(c.keys));
  const Console& console = run.console;

  const std::string banner = testing::BannerRows()[0];
  EXPECT_EQ(banner, console.model().Row(1).substr(0, banner.size()));
  ExpectRowsFromRow4(console, c.rows);
  EXPECT_EQ(c.listing, dir.Listing());
  EXPECT_EQ(c.exit_status, run.end.exit_status);
  EXPECT_EQ(c.why, run.end.why);
}

INSTANTIATE_TEST_SUITE_P(Answers, RunAtPrompts, ::testing::ValuesIn(kPromptCases),
                         [](const auto& case_info) {
                           return testing::TestName(case_info.param.situation);
                         });

// The second field's limit, 59 less the base name, has no lower bound: after
// a base name of sixty letters the field takes no character and Right does
// not move the cursor, as it would at a limit of 0.
TEST(RunAtPrompts, ABaseNameOfSixtyLeavesTheSecondFieldALimitBelowZero) {
  TempDir dir;
  // The find cuts the typed name to its 8.3 fields, so this file answers it.
  dir.Write("AAAAAAAA.COM", kProg);
  const std::string base(60, 'A');
  std::vector<std::string> typed = Typed(base + ".com\rx");
  typed.push_back(ScanKey(kRight));
  const PromptRun run(dir, typed);
  EXPECT_EQ(1, run.end.exit_status);

  const std::string prompt = ".BAS file[" + base + ".BAS]:";
  ExpectRowsFromRow4(run.console, {".COM file:" + base + ".com", prompt, ""});
  EXPECT_EQ(5, run.console.model().CursorRow());
  EXPECT_EQ(static_cast<int>(prompt.size()) + 1, run.console.model().CursorColumn());
}

TEST(RunAtPrompts, ConvertsWhatTheFirstAnswerNames) {
  TempDir dir;
  dir.Write("PROG.COM", kProg);
  const PromptRun run(dir, Typed("prog\r\r"));
  EXPECT_EQ("DATA &HB4,&H09,&HCD,&H21,&HC3\r\n", dir.Read("PROG.BAS"));
}

TEST(RunEnding, ItemsConvertedBeforeAReadFailureAreWrittenAtTheEnd) {
  std::string input;
  for (int value = 0; value < 40; ++value) {
    input += static_cast<char>(value);
  }
  // Items of bytes 1 to 29: a full line, then nine items each with its comma.
  std::string converted = DataLinesOf(input.substr(0, 29));
  converted.replace(converted.size() - 2, 2, ",");
  struct Case {
    const char* what;
    bool writes_fail;
    const char* why;                // what the run says went wrong
    std::vector<std::string> rows;  // from the row of the progress line on
    std::string output;
  } cases[] = {
      {"the buffered items reach the file",
       false,
       "error by data transfer ! ecode: 57",
       {"translating in file PROG.BAS...", "", "error by data transfer !", "ecode: 57", ""},
       converted},
      {"a write that fails at the end is still reported",
       true,
       "error by closing files ! ecode: 61",
       {"translating in file PROG.BAS...", "", "error by data transfer !", "ecode: 57",
        "error by closing files !", "ecode: 61", ""},
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.Write("PROG.COM", input);
    ScriptedKeys keys{};
    Console console(keys);
    // The conversion's read of byte 30 meets a hardware error and, when
    // asked, every write finds the disk full.
    PosixInterruptionUndo undo;
    testing::ScriptedHost files{undo};
    files.read_faults["PROG.COM"] = 29;
    if (c.writes_fail) {
      files.write_answer = HostCondition::kNoRoom;
    }
    RunLayers layers(files, undo, dir);
    const RunEnd end = layers.Run("prog", console);
    EXPECT_EQ(1, end.exit_status);
    EXPECT_EQ(c.why, end.why);

    ExpectRowsFromRow4(console, c.rows);
    EXPECT_EQ(c.output, dir.Read("PROG.BAS"));
    EXPECT_EQ(input, dir.Read("PROG.COM"));
  }
}

// Memory runs out while a piece of the lines is being noted for the undo:
// the run reports it, and the lines written until then stay, also if an
// ending signal came now, so the output is not forced onto the disk as a
// conversion's would be.
TEST(RunEnding, OutOfMemoryDuringTheConversionKeepsTheLinesWritten) {
  constexpr std::size_t kPiece = 512;  // the bytes of one write
  const std::string input = testing::RandomBytes(2000, 46);
  TempDir dir;
  dir.Write("PROG.COM", input);
  ScriptedKeys keys{};
  Console console(keys);
  testing::CountingUndo undo;
  testing::ScriptedHost files{undo};
  files.out_of_memory_at_write = 5;
  RunLayers layers(files, undo, dir);
  const RunEnd end = layers.Run("prog", console);

  EXPECT_EQ(1, end.exit_status);
  EXPECT_EQ("error by data transfer ! ecode: 7", end.why);
  EXPECT_EQ(1, undo.keeps);
  // The pre-check's output, the output, the input: closed, none synced.
  EXPECT_EQ((std::vector<std::string>{"close", "close", "close"}), files.endings);
  EXPECT_EQ(DataLinesOf(input).substr(0, 4 * kPiece), dir.Read("PROG.BAS"));
}

}  // namespace
}  // namespace zembrax
