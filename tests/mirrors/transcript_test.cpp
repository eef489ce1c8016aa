// Whole runs drawn on the stream side with keys from a script: the output
// reads as a transcript, each row once, as it stood when the cursor left it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "channels/channels.h"
#include "channels/interruption_undo.h"
#include "channels/posix_file_host.h"
#include "console/console.h"
#include "console/scan_codes.h"
#include "lookup/fsearch.h"
#include "lookup/host_dos_services.h"
#include "run/run.h"
#include "support/directories_in_dir.h"
#include "support/run_screens.h"
#include "support/scripted_keys.h"
#include "support/string_sink.h"
#include "support/temp_dir.h"
#include "terminal/drawing/stream_mirror.h"

namespace zembrax::testing {
namespace {

const std::string kProg("\xB4\x09\xCD\x21\xC3", 5);
const std::string kEsc = "\x1b";
const std::string kLeftKey = ScanKey(kLeft);
const std::string kDeleteKey = ScanKey(kDelete);
const std::string kBackspace = "\b";

// The whole output of a run without a command line that reads the keys.
std::string Transcript(const std::vector<std::string>& keys, int start_row) {
  TempDir dir;
  dir.Write("PROG.COM", kProg);
  dir.Write("PROGCOM1.COM", kProg);
  ScriptedKeys scripted(keys);
  StringSink sink;
  StreamMirror mirror(sink);
  Console console(scripted, &mirror, {.row = start_row});
  PosixInterruptionUndo undo;
  PosixFileHost files(undo);
  testing::DirectoriesInDir directories(dir.path());
  Channels channels(files, undo, directories);
  HostDosServices dos(directories);
  DirectorySearch search(dos);
  Run("", console, channels, search);
  console.Close();
  return sink.text();
}

std::vector<std::string> Join(const std::vector<std::vector<std::string>>& parts) {
  std::vector<std::string> keys;
  for (const auto& part : parts) {
    keys.insert(keys.end(), part.begin(), part.end());
  }
  return keys;
}

TEST(StreamTranscript, PromptsAnsweredWithEditingKeys) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;
    int start_row;       // where the run begins; 22 puts the first prompt on row 25
    std::string output;  // after the banner
  };
  const std::vector<Case> cases = {
      {"typing", Typed("prog\r\r"), 1,
       ".COM file:prog\n.BAS file[PROG.BAS]:\n" + ConversionLines("PROG.BAS", kProg.size())},
      // The blanks that took the erased characters' places only erased.
      {"Backspace", Join({Typed("progx"), {kBackspace}, Typed("\r\r")}), 1,
       ".COM file:prog\n.BAS file[PROG.BAS]:\n" + ConversionLines("PROG.BAS", kProg.size())},
      {"Backspace twice", Join({Typed("progxy"), {kBackspace, kBackspace}, Typed("\r\r")}), 1,
       ".COM file:prog\n.BAS file[PROG.BAS]:\n" + ConversionLines("PROG.BAS", kProg.size())},
      {"Delete", Join({Typed("progx"), {kLeftKey, kDeleteKey}, Typed("\r\r")}), 1,
       ".COM file:prog\n.BAS file[PROG.BAS]:\n" + ConversionLines("PROG.BAS", kProg.size())},
      // Esc blanks the whole field of 65 characters, none of them text.
      {"Esc", Join({Typed("junk"), {kEsc}, Typed("prog\r\r")}), 1,
       ".COM file:prog\n.BAS file[PROG.BAS]:\n" + ConversionLines("PROG.BAS", kProg.size())},
      {"Esc on an empty answer", Join({{kEsc}, Typed("prog\r"), {kEsc}, Typed("\r")}), 1,
       ".COM file:prog\n.BAS file[PROG.BAS]:\n" + ConversionLines("PROG.BAS", kProg.size())},
      {"Left, then a character inserted",
       Join({Typed("pog"), {kLeftKey, kLeftKey}, Typed("r\r\r")}), 1,
       ".COM file:prog\n.BAS file[PROG.BAS]:\n" + ConversionLines("PROG.BAS", kProg.size())},
      {"an answer edited at the second prompt",
       Join({Typed("prog\routx"), {kBackspace, kLeftKey}, Typed("_\r")}), 1,
       ".COM file:prog\n.BAS file[PROG.BAS]:ou_t\n" + ConversionLines("ou_t", kProg.size())},
      // Both prompts land on row 25 and are moved up a row by a line end.
      {"the prompts on the bottom row", Typed("prog\r\r"), 22,
       ".COM file:prog\n.BAS file[PROG.BAS]:\n" + ConversionLines("PROG.BAS", kProg.size())},
      {"the input ends at the first prompt", {}, 1, ".COM file:\n"},
      {"the input ends in the first answer", Join({Typed("prx"), {kBackspace}}), 1,
       ".COM file:pr\n"},
      {"the input ends in the second answer", Typed("prog\rou"), 1,
       ".COM file:prog\n.BAS file[PROG.BAS]:ou\n"},
      {"the input ends in an answer on the bottom row", Typed("pr"), 22, ".COM file:pr\n"},
      {"a failure message after the first prompt", Typed("nothing\r"), 1,
       ".COM file:nothing\n.COM File not found !\n"},
      {"a failure message after an empty answer", Typed("\r"), 1, ".COM file:\nno .COM file !\n"},
      {"a failure message after the second prompt", Typed("progcom12\r\r"), 1,
       ".COM file:progcom12\n.BAS file[.BAS]:\nincorrect .BAS file !\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BannerLines() + c.output, Transcript(c.keys, c.start_row));
  }
}

}  // namespace
}  // namespace zembrax::testing
