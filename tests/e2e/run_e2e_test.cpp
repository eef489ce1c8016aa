// Whole runs of the built program with its output redirected: the entire
// output, byte for byte, and every file left on disk.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/child.h"
#include "support/run_screens.h"
#include "support/temp_dir.h"
#include "support/test_name.h"
#include "text/dos_text.h"

namespace zembrax {
namespace {

using testing::BannerLines;
using testing::ChildLimits;
using testing::DataLinesOf;
using testing::ProgressLines;
using testing::ReportLine;
using testing::RunProgram;
using testing::TempDir;
using testing::WithBackslashes;

// Matched byte for byte, so wording, spacing and spelling must stay exactly what the program
// prints. A line with a ? shows it after the banner; --help shows it without one and adds a line
// of its own.
const std::string kHelp =
    "syntax: ZEMBRAX [.COM file] [.BAS file]\n"
    "info:   This converter translates .COM files into basic formated data lines.\n"
    "        You can append this lines on exsiting Quick Basic files or put it in\n"
    "        a new file.\n"
    "        For more help look command CALL ABSOLUTE in the QBasic Help.\n";

// Bytes 0, 7, 14, ... modulo 256: any 256 in a row take every value once.
std::string StepsOfSeven(std::size_t length) {
  // The string is sized first and then filled by index, so a length of 0 gives an empty string.
  std::string bytes(length, '\0');
  for (std::size_t i = 0; i < length; ++i) {
    // 7 shares no factor with 256, so the values repeat only after 256 steps: i = 36 gives 252 and
    // i = 37 gives 259 - 256 = 3. Neighbouring bytes always differ, which makes a lost or shifted
    // byte show in the DATA lines.
    bytes[i] = static_cast<char>(i * 7 % 256);
  }
  return bytes;
}

// A greeting program of 25 bytes: mov ah,9 / mov dx,010Ch / int 21h /
// mov ax,4C00h / int 21h, then its text.
const std::string kProg25("\xB4\x09\xBA\x0C\x01\xCD\x21\xB8\x00\x4C\xCD\x21Hi there!!\r\n$", 25);

// One row of the table that RunE2e walks through: prepare fills an empty folder, the program runs
// there on the arguments and typed input, then the exit status, the output and the folder are
// compared. The rows are positional, so a new field belongs at the end and needs a default.
struct RunCase {
  const char* situation;
  std::function<void(const TempDir&)> prepare;
  // The word PLACEHOLDER in an argument is replaced by the temporary folder's path just before the
  // run.
  std::vector<std::string> arguments;
  int exit_status;  // 0 after the report or the help text, 1 after a failure message
  // A function and not a plain string, because an absolute output name appears on the screen and
  // the folder's path is known only once the test runs.
  std::function<std::string(const TempDir&)> expected_output;  // after the banner
  // Checks on the files left behind; the listing is of the whole folder.
  std::function<void(const TempDir&)> check_disk;
  // A row that needs typed input but no limits must still write {} here to reach the next field.
  ChildLimits limits = {};
  // When left empty, the first prompt meets the end of the input at once, which is a failure of
  // its own and differs from an empty answer ended by Enter.
  std::string typed{};  // standard input, read at the prompts
};

// Failure messages name the case by its words, not by its bytes.
void PrintTo(const RunCase& c, std::ostream* os) { *os << c.situation; }

void WriteProg(const TempDir& dir) { dir.Write("PROG.COM", kProg25); }

// Serves the prompt cases, where the typed answer is the single letter p and the default offered
// is P.BAS.
void WriteP(const TempDir& dir) { dir.Write("P.COM", kProg25); }

// The permission bits of a file, in octal.
std::string ModeOf(const std::string& path) {
  // Zeroed first: if stat fails, the expectation below records it but does not return, and the
  // result is then 0000, which no case expects.
  struct stat status {};
  EXPECT_EQ(0, stat(path.c_str(), &status)) << path;
  char octal[8];
  // The mask drops the file type and keeps the permission bits: a regular file's 0100644 gives
  // 0644. At most four digits and the terminator are written, so the eight bytes are enough.
  std::snprintf(octal, sizeof octal, "%04o", status.st_mode & 07777U);
  return octal;
}

// Holds only for runs that convert kProg25, since the count is fixed at its 25 bytes. The name is
// the one shown on the screen, which can differ from the file's: an answer typed as out is shown
// as out, while the file is OUT.
std::string ConvertedProg(const std::string& output_name) {
  return ProgressLines(output_name) + ReportLine(25);
}

// Rows that end in a failure check the folder too, because what a refused run leaves or does not
// leave behind is part of the behaviour. Listings are compared as one string with capitals sorted
// before small letters, so Out.bas comes before PROG.COM and out.bas after it.
const RunCase kRunCases[] = {
    {"help for /?",
     WriteProg,
     {"/?"},
     0,
     [](auto&) { return kHelp; },
     [](const TempDir& dir) { EXPECT_EQ("PROG.COM", dir.Listing()); }},
    {"help for any ? on the line",
     WriteProg,
     {"PROG?", "OUT"},
     0,
     [](auto&) { return kHelp; },
     [](const TempDir& dir) { EXPECT_EQ("PROG.COM", dir.Listing()); }},
    {"--help with more words is a name",
     WriteProg,
     {"--help", "out"},
     1,
     [](auto&) { return std::string(".COM File not found !\n"); },
     [](const TempDir& dir) { EXPECT_EQ("PROG.COM", dir.Listing()); }},
    {"-h is a name",
     [](auto& dir) { dir.Write("-H.COM", kProg25); },
     {"-h"},
     0,
     [](auto&) { return ConvertedProg("-H.BAS"); },
     [](const TempDir& dir) { EXPECT_EQ(DataLinesOf(kProg25), dir.Read("-H.BAS")); }},
    {"--HELP.COM is a name",
     WriteProg,
     {"--HELP.COM"},
     1,
     [](auto&) { return std::string(".COM File not found !\n"); },
     [](const TempDir& dir) { EXPECT_EQ("PROG.COM", dir.Listing()); }},
    {"one name: the default output",
     WriteProg,
     {"prog"},
     0,
     [](auto&) { return ConvertedProg("PROG.BAS"); },
     [](const TempDir& dir) {
       EXPECT_EQ("PROG.BAS PROG.COM", dir.Listing());
       // Spelt out and not taken from DataLinesOf, so the format is pinned independently of that
       // helper: 20 values on a full line and the remaining 5 of the 25 on the next, each line
       // ended by CR LF.
       EXPECT_EQ(
           "DATA &HB4,&H09,&HBA,&H0C,&H01,&HCD,&H21,&HB8,&H00,&H4C,&HCD,&H21,&H48,&H69,&H20,"
           "&H74,&H68,&H65,&H72,&H65\r\nDATA &H21,&H21,&H0D,&H0A,&H24\r\n",
           dir.Read("PROG.BAS"));
       EXPECT_EQ(kProg25, dir.Read("PROG.COM"));
     }},
    {"a created output may be read and written by all the umask leaves",
     WriteProg,
     {"prog"},
     0,
     [](auto&) { return ConvertedProg("PROG.BAS"); },
     [](const TempDir& dir) { EXPECT_EQ("0644", ModeOf(dir / "PROG.BAS")); },
     {.umask = 022}},
    {"a created output under a umask that leaves only its owner",
     WriteProg,
     {"prog"},
     0,
     [](auto&) { return ConvertedProg("PROG.BAS"); },
     [](const TempDir& dir) { EXPECT_EQ("0600", ModeOf(dir / "PROG.BAS")); },
     {.umask = 077}},
    {"two names: the output has no extension added",
     WriteProg,
     {"prog", "out"},
     0,
     [](auto&) { return ConvertedProg("OUT"); },
     [](const TempDir& dir) {
       // Only a name derived from the input gets .BAS; a second name given without an extension
       // stays without one.
       EXPECT_EQ("OUT PROG.COM", dir.Listing());
       EXPECT_EQ(DataLinesOf(kProg25), dir.Read("OUT"));
     }},
    {"blanks between the names dropped, an absolute output found case-insensitively",
     WriteProg,
     {"prog", "", "", "c:PLACEHOLDER\\out.txt"},
     0,
     [](const TempDir& dir) {
       // Built from the same path that replaces PLACEHOLDER in the argument. The screen shows it
       // in capitals, while the folder on the host keeps its own spelling and must be found
       // regardless of case.
       return ConvertedProg("C:" + UpperCase(WithBackslashes(dir.path())) + "\\OUT.TXT");
     },
     [](const TempDir& dir) { EXPECT_EQ(DataLinesOf(kProg25), dir.Read("OUT.TXT")); }},
    {"a subdirectory given in lower case",
     [](auto& dir) { dir.Write("sub/prog.com", kProg25); },
     {"sub\\prog"},
     0,
     [](auto&) { return ConvertedProg("SUB\\PROG.BAS"); },
     [](const TempDir& dir) {
       // No second folder SUB may appear beside the one that was found.
       EXPECT_EQ("sub", dir.Listing());
       // The existing input keeps its small letters; the newly created output takes the capitals
       // of the name inside the program.
       EXPECT_EQ("PROG.BAS prog.com", dir.Listing("sub"));
       EXPECT_EQ(DataLinesOf(kProg25), dir.Read("sub/PROG.BAS"));
     }},
    {"an input stored in lower case is read, not created again",
     [](auto& dir) { dir.Write("prog.com", kProg25); },
     {"PROG.COM"},
     0,
     [](auto&) { return ConvertedProg("PROG.BAS"); },
     [](const TempDir& dir) {
       EXPECT_EQ("PROG.BAS prog.com", dir.Listing());
       EXPECT_EQ(DataLinesOf(kProg25), dir.Read("PROG.BAS"));
     }},
    {"an empty input gives no DATA line",
     [](auto& dir) { dir.Write("EMPTY.COM", ""); },
     {"empty"},
     0,
     [](auto&) { return ProgressLines("EMPTY.BAS") + ReportLine(0); },
     [](const TempDir& dir) { EXPECT_EQ("", dir.Read("EMPTY.BAS")); }},
    {"a trailing blank leaves the output name empty",
     WriteProg,
     {"prog", ""},
     1,
     [](auto&) { return std::string("incorrect .BAS file !\n"); },
     [](const TempDir& dir) { EXPECT_EQ("PROG.COM", dir.Listing()); }},
    {"the output names the input",
     WriteProg,
     {"prog", "prog.com"},
     1,
     [](auto&) { return ProgressLines("PROG.COM") + "error in .BAS file !\necode: 55 \n"; },
     [](const TempDir& dir) {
       EXPECT_EQ("PROG.COM", dir.Listing());
       // The run must fail without emptying the input or adding to it, although the same file was
       // named as the output.
       EXPECT_EQ(kProg25, dir.Read("PROG.COM"));
     }},
    {"a wildcard input matching one file, with an output name",
     [](auto& dir) {
       WriteProg(dir);
       // Does not match p*.com, so the wildcard still counts exactly one file.
       dir.Write("OTHER.EXE", "x");
     },
     {"p*.com", "out.bas"},
     1,
     [](auto&) { return ProgressLines("OUT.BAS") + "error in .COM file !\necode: 64 \n"; },
     [](const TempDir& dir) {
       EXPECT_EQ("OTHER.EXE OUT.BAS PROG.COM", dir.Listing());
       // The output is opened before the input is refused, so an empty OUT.BAS stays behind.
       // Swapping those two steps would change both this and the progress line expected above.
       EXPECT_EQ("", dir.Read("OUT.BAS"));
     }},
    {"a wildcard input matching one file, alone",
     WriteProg,
     {"p*.com"},
     1,
     [](auto&) { return std::string("incorrect .BAS file !\n"); },
     [](const TempDir& dir) { EXPECT_EQ("PROG.COM", dir.Listing()); }},
    {"an output in a missing directory",
     WriteProg,
     {"prog", "nodir\\out.bas"},
     1,
     [](auto&) { return std::string("incorrect .BAS file !\n"); },
     [](const TempDir& dir) { EXPECT_EQ("PROG.COM", dir.Listing()); }},
    {"a read-only output",
     [](auto& dir) {
       WriteProg(dir);
       dir.Write("PROG.BAS", "10 REM kept\r\n");
       // Root may write despite these bits, which is why this row also runs with drop_root.
       chmod((dir / "PROG.BAS").c_str(), 0444);
     },
     {"prog"},
     1,
     [](auto&) { return std::string("incorrect .BAS file !\n"); },
     [](const TempDir& dir) { EXPECT_EQ("10 REM kept\r\n", dir.Read("PROG.BAS")); },
     {.drop_root = true, .file_size_limit = std::nullopt}},
    {"a name of nine characters leaves the base name empty",
     [](auto& dir) { dir.Write("PROGRAM1.COM", kProg25); },
     {"program12"},
     1,
     [](auto&) { return std::string("incorrect .BAS file !\n"); },
     [](const TempDir& dir) { EXPECT_EQ("PROGRAM1.COM", dir.Listing()); }},
    {"a name matching nothing",
     WriteProg,
     {"nothing"},
     1,
     [](auto&) { return std::string(".COM File not found !\n"); },
     [](const TempDir& dir) { EXPECT_EQ("PROG.COM", dir.Listing()); }},
    {"a wildcard matching two files",
     [](auto& dir) {
       // Two matches give the same message as none, and the run stops before OUT.BAS is created.
       dir.Write("PA.COM", "a");
       dir.Write("PB.COM", "b");
     },
     {"p*.com", "out.bas"},
     1,
     [](auto&) { return std::string(".COM File not found !\n"); },
     [](const TempDir& dir) { EXPECT_EQ("PA.COM PB.COM", dir.Listing()); }},
    {"case twins of the input, none spelt exactly",
     [](auto& dir) {
       // The program looks for PROG.COM and finds three names that differ from it only in case. It
       // picks none of them.
       dir.Write("pRog.com", "a");
       dir.Write("Prog.com", "b");
       dir.Write("proG.COM", "c");
     },
     {"prog", "o.bas"},
     1,
     [](auto&) { return std::string(".COM File not found !\n"); },
     [](const TempDir& dir) { EXPECT_EQ("Prog.com pRog.com proG.COM", dir.Listing()); }},
    {"the input's exact spelling beside a case twin",
     [](auto& dir) {
       // For an input even the exact spelling does not win over a twin; for an output it does, as
       // the row with OUT.BAS, out.bas and Out.bas shows.
       WriteProg(dir);
       dir.Write("prog.com", "b");
     },
     {"prog", "o.bas"},
     1,
     [](auto&) { return std::string(".COM File not found !\n"); },
     [](const TempDir& dir) { EXPECT_EQ("PROG.COM prog.com", dir.Listing()); }},
    {"the input's folder spelt exactly beside a case twin",
     [](auto& dir) {
       // The same rule holds for a folder on the way to the input: SUB is spelt exactly, yet sub
       // beside it makes the name ambiguous.
       dir.Write("SUB/PROG.COM", kProg25);
       dir.Write("sub/PROG.COM", "b");
     },
     {"sub\\prog", "o.bas"},
     1,
     [](auto&) { return std::string(".COM File not found !\n"); },
     [](const TempDir& dir) { EXPECT_EQ("SUB sub", dir.Listing()); }},
    {"an input beside a case twin that links to a device",
     [](auto& dir) {
       dir.Write("prog.com", kProg25);
       // The link counts as a second spelling although it leads to no regular file. Choosing it
       // would mean reading from /dev/zero, which has no end.
       std::filesystem::create_symlink("/dev/zero", dir / "Prog.com");
     },
     {"prog", "o.bas"},
     1,
     [](auto&) { return std::string(".COM File not found !\n"); },
     [](const TempDir& dir) { EXPECT_EQ("Prog.com prog.com", dir.Listing()); }},
    {"case twins of the output, none spelt exactly",
     [](auto& dir) {
       // Neither twin is OUT.BAS, so the output is refused: both files must keep their line, and
       // no third spelling may be created.
       WriteProg(dir);
       dir.Write("out.bas", "10 REM a\r\n");
       dir.Write("Out.bas", "10 REM b\r\n");
     },
     {"prog", "out.bas"},
     1,
     [](auto&) { return std::string("incorrect .BAS file !\n"); },
     [](const TempDir& dir) {
       EXPECT_EQ("Out.bas PROG.COM out.bas", dir.Listing());
       EXPECT_EQ("10 REM a\r\n", dir.Read("out.bas"));
       EXPECT_EQ("10 REM b\r\n", dir.Read("Out.bas"));
     }},
    {"an output beside a case twin that links to a device",
     [](auto& dir) {
       WriteProg(dir);
       dir.Write("prog.bas", "10 REM a\r\n");
       // Here the ambiguous name is the default PROG.BAS, derived from the input and not given on
       // the command line.
       std::filesystem::create_symlink("/dev/zero", dir / "Prog.bas");
     },
     {"prog"},
     1,
     [](auto&) { return std::string("incorrect .BAS file !\n"); },
     [](const TempDir& dir) {
       EXPECT_EQ("PROG.COM Prog.bas prog.bas", dir.Listing());
       EXPECT_EQ("10 REM a\r\n", dir.Read("prog.bas"));
     }},
    {"the output's exact spelling beside its case twins is the output",
     [](auto& dir) {
       WriteProg(dir);
       // Matches the capitals of the name inside the program, which settles the choice among the
       // three files.
       dir.Write("OUT.BAS", "10 REM mine\r\n");
       dir.Write("out.bas", "10 REM a\r\n");
       dir.Write("Out.bas", "10 REM b\r\n");
     },
     {"prog", "out.bas"},
     0,
     [](auto&) { return ConvertedProg("OUT.BAS"); },
     [](const TempDir& dir) {
       EXPECT_EQ("OUT.BAS Out.bas PROG.COM out.bas", dir.Listing());
       // The DATA lines go after the existing program text, which stays in place.
       EXPECT_EQ("10 REM mine\r\n" + DataLinesOf(kProg25), dir.Read("OUT.BAS"));
       EXPECT_EQ("10 REM a\r\n", dir.Read("out.bas"));
       EXPECT_EQ("10 REM b\r\n", dir.Read("Out.bas"));
     }},
    {"a single output in mixed case is the output",
     [](auto& dir) {
       WriteProg(dir);
       dir.Write("Out.Bas", "10 REM mine\r\n");
     },
     {"prog", "out.bas"},
     0,
     [](auto&) { return ConvertedProg("OUT.BAS"); },
     [](const TempDir& dir) {
       // The existing file is reused under its own spelling, although the screen calls it OUT.BAS;
       // no second file appears.
       EXPECT_EQ("Out.Bas PROG.COM", dir.Listing());
       EXPECT_EQ("10 REM mine\r\n" + DataLinesOf(kProg25), dir.Read("Out.Bas"));
     }},
    {"a name matching only a directory",
     [](auto& dir) { dir.MakeDir("PROG.COM"); },
     {"prog"},
     1,
     [](auto&) { return std::string(".COM File not found !\n"); },
     [](const TempDir& dir) { EXPECT_EQ("PROG.COM", dir.Listing()); }},
    {"a wildcard matching a file and a directory",
     [](auto& dir) {
       // Also matches p*.com, but a directory is not counted. One file remains, so the run gets as
       // far as ecode 64 instead of reporting the file as not found, as it does for two matching
       // files.
       dir.MakeDir("PDIR.COM");
       WriteProg(dir);
     },
     {"p*.com", "out.bas"},
     1,
     [](auto&) { return ProgressLines("OUT.BAS") + "error in .COM file !\necode: 64 \n"; },
     [](const TempDir& dir) { EXPECT_EQ("OUT.BAS PDIR.COM PROG.COM", dir.Listing()); }},
    {"the disk fills up during the transfer",
     [](auto& dir) { dir.Write("BIG.COM", StepsOfSeven(2000)); },
     {"big"},
     1,
     [](auto&) { return ProgressLines("BIG.BAS") + "error by data transfer !\necode: 61 \n"; },
     [](const TempDir& dir) {
       // Two whole buffers went out; the third did not fit and is lost.
       EXPECT_EQ(DataLinesOf(StepsOfSeven(2000)).substr(0, 1024), dir.Read("BIG.BAS"));
       // The whole conversion would take 5 * 2000 + 6 * 100 = 10600 bytes, far past the limit of
       // 1024, so the failure comes in mid-transfer. The input must be unharmed by it.
       EXPECT_EQ(StepsOfSeven(2000), dir.Read("BIG.COM"));
     },
     {.file_size_limit = 1024}},
    {"the disk fills up when the output is closed",
     [](auto& dir) { dir.Write("SMALL.COM", StepsOfSeven(100)); },
     {"small"},
     1,
     [](auto&) {
       // The transfer itself succeeds, since the one full buffer of 512 bytes just fits the limit.
       // The rest is written only on closing, so the message names the closing where the larger
       // input's names the transfer.
       return ProgressLines("SMALL.BAS") + "error by closing .BAS file !\necode: 61 \n";
     },
     [](const TempDir& dir) {
       // 530 bytes of DATA lines: the full buffer fits, the last 18 bytes do not.
       EXPECT_EQ(DataLinesOf(StepsOfSeven(100)).substr(0, 512), dir.Read("SMALL.BAS"));
     },
     {.file_size_limit = 512}},
    {"names given at the prompts",
     WriteP,
     {},
     0,
     [](auto&) { return ".COM file:p\n.BAS file[P.BAS]:\n" + ConvertedProg("P.BAS"); },
     [](const TempDir& dir) { EXPECT_EQ(DataLinesOf(kProg25), dir.Read("P.BAS")); },
     {},
     "p\r\r"},
    // Redirected input ends a line as Linux text does: LF is Enter, CR LF one Enter.
    {"names given at the prompts, each ended by LF",
     WriteP,
     {},
     0,
     [](auto&) { return ".COM file:p\n.BAS file[P.BAS]:out\n" + ConvertedProg("out"); },
     [](const TempDir& dir) { EXPECT_EQ(DataLinesOf(kProg25), dir.Read("OUT")); },
     {},
     "p\nout\n"},
    {"names given at the prompts, each ended by CR LF",
     WriteP,
     {},
     0,
     [](auto&) { return ".COM file:p\n.BAS file[P.BAS]:out\n" + ConvertedProg("out"); },
     [](const TempDir& dir) { EXPECT_EQ(DataLinesOf(kProg25), dir.Read("OUT")); },
     {},
     "p\r\nout\r\n"},
    {"an LF alone at the second prompt takes the default",
     WriteP,
     {},
     0,
     [](auto&) { return ".COM file:p\n.BAS file[P.BAS]:\n" + ConvertedProg("P.BAS"); },
     [](const TempDir& dir) { EXPECT_EQ(DataLinesOf(kProg25), dir.Read("P.BAS")); },
     {},
     "p\n\n"},
    {"a CR LF alone at the second prompt takes the default",
     WriteP,
     {},
     0,
     [](auto&) { return ".COM file:p\n.BAS file[P.BAS]:\n" + ConvertedProg("P.BAS"); },
     [](const TempDir& dir) { EXPECT_EQ(DataLinesOf(kProg25), dir.Read("P.BAS")); },
     {},
     "p\r\n\r\n"},
    {"an LF alone at the first prompt is an empty answer",
     WriteP,
     {},
     1,
     [](auto&) { return std::string(".COM file:\nno .COM file !\n"); },
     [](const TempDir& dir) { EXPECT_EQ("P.COM", dir.Listing()); },
     {},
     "\np\n"},
    {"a CR LF alone at the first prompt is an empty answer",
     WriteP,
     {},
     1,
     [](auto&) { return std::string(".COM file:\nno .COM file !\n"); },
     [](const TempDir& dir) { EXPECT_EQ("P.COM", dir.Listing()); },
     {},
     "\r\np\n"},
    {"an empty answer at the first prompt",
     WriteP,
     {},
     1,
     [](auto&) { return std::string(".COM file:\nno .COM file !\n"); },
     [](const TempDir& dir) { EXPECT_EQ("P.COM", dir.Listing()); },
     {},
     "\r"},
    {"an answer at the first prompt matching nothing",
     WriteP,
     {},
     1,
     [](auto&) { return std::string(".COM file:x\n.COM File not found !\n"); },
     [](const TempDir& dir) { EXPECT_EQ("P.COM", dir.Listing()); },
     {},
     "x\r"},
    {"the input ends at the first prompt",
     WriteP,
     {},
     1,
     [](auto&) { return std::string(".COM file:\n"); },
     [](const TempDir& dir) { EXPECT_EQ("P.COM", dir.Listing()); }},
    {"the input ends at the second prompt",
     WriteP,
     {},
     1,
     [](auto&) { return std::string(".COM file:p\n.BAS file[P.BAS]:\n"); },
     [](const TempDir& dir) { EXPECT_EQ("P.COM", dir.Listing()); },
     {},
     "p\r"},
};

class RunE2e : public ::testing::TestWithParam<RunCase> {};

TEST_P(RunE2e, OutputAndFilesLeft) {
  const RunCase& c = GetParam();
  TempDir dir;
  c.prepare(dir);
  // A copy, because the row is shared and constant while the arguments may need the folder's path
  // put in.
  std::vector<std::string> arguments = c.arguments;
  for (auto& argument : arguments) {
    const auto at = argument.find("PLACEHOLDER");
    if (at != std::string::npos) {
      argument.replace(at, 11, WithBackslashes(dir.path()));
    }
  }
  const auto result = RunProgram(ZEMBRAX_BINARY, arguments, dir.path(), c.typed, c.limits);
  EXPECT_EQ(c.exit_status, result.exit_code);
  // Every row's output follows the banner, even a failure that opens no file; the plain --help and
  // --version answers have none and are tested separately below.
  EXPECT_EQ(BannerLines() + c.expected_output(dir), result.output);
  c.check_disk(dir);
}

TEST(RunE2eOutput, VersionIsOnePlainLineAndOpensNothing) {
  TempDir dir;
  WriteProg(dir);
  // The typed text would convert PROG.COM if the program got as far as its prompts, so the listing
  // below proves that it did not.
  const auto result = RunProgram(ZEMBRAX_BINARY, {"--version"}, dir.path(), "prog\r\r");
  EXPECT_EQ(0, result.exit_code);
  EXPECT_EQ("zembrax " ZEMBRAX_VERSION "\n", result.output);
  EXPECT_EQ("PROG.COM", dir.Listing());
}

TEST(RunE2eOutput, HelpIsPlainLinesWithNoScreenAndOpensNothing) {
  TempDir dir;
  WriteProg(dir);
  const auto result = RunProgram(ZEMBRAX_BINARY, {"--help"}, dir.path(), "prog\r\r");
  EXPECT_EQ(0, result.exit_code);
  EXPECT_EQ(kHelp + "zembrax --version prints the version; man zembrax shows the manual.\n",
            result.output)
      << "no banner, no CR, no escape sequence";
  EXPECT_EQ("PROG.COM", dir.Listing());
}

TEST(RunE2eOutput, APlainAnswerThatCannotBeWrittenExitsWithOne) {
  // The device accepts being opened and then fails each write as a full disk would.
  if (access("/dev/full", W_OK) != 0) {
    GTEST_SKIP() << "this machine has no /dev/full to fail the write";
  }
  for (const char* argument : {"--help", "--version"}) {
    SCOPED_TRACE(argument);
    const int exit_code = testing::RunInChild([argument] {
      const int full = open("/dev/full", O_WRONLY);
      if (full < 0 || dup2(full, STDOUT_FILENO) < 0) {
        // This and 126 below differ from the expected 1, so a failed setup or a program that did
        // not start cannot pass for the program's own failure.
        return 125;
      }
      execl(ZEMBRAX_BINARY, ZEMBRAX_BINARY, argument, nullptr);
      return 126;
    });
    EXPECT_EQ(1, exit_code);
  }
}

// The conversion goes on to its end, but a report nobody could see is no success.
TEST(RunE2eOutput, AReaderThatWentAwayStopsNotTheConversionButFailsTheExitCode) {
  TempDir dir;
  WriteProg(dir);
  const int exit_code = testing::RunInChild([&dir] {
    int ends[2];
    if (pipe(ends) != 0 || chdir(dir.path().c_str()) != 0) {
      return 125;
    }
    // The pipe is made in the child, so the parent holds no end of it and this close leaves it
    // without a reader. Writing to it then raises SIGPIPE, which by default would kill the run
    // before the conversion is done.
    close(ends[0]);  // nobody reads the screen
    dup2(ends[1], STDOUT_FILENO);
    execl(ZEMBRAX_BINARY, ZEMBRAX_BINARY, "prog", nullptr);
    return 126;
  });
  // An ordinary exit with 1, not a death by signal: the program has to outlive the broken pipe and
  // still report it.
  EXPECT_EQ(1, exit_code);
  EXPECT_EQ(DataLinesOf(kProg25), dir.Read("PROG.BAS"));
}

TEST(RunE2eOutput, AClosedScreenNeverWritesIntoTheFiles) {
  TempDir dir;
  WriteProg(dir);
  // The output names the input, so the run fails with the input open and
  // prints its message: with standard output closed that message must not
  // land in the file that took the free descriptor.
  const int exit_code = testing::RunInChild([&dir] {
    if (chdir(dir.path().c_str()) != 0) {
      return 125;
    }
    // A new descriptor takes the lowest free number, so closing 1 offers it to the next file
    // opened, unless the program occupies it first.
    close(STDOUT_FILENO);
    execl(ZEMBRAX_BINARY, ZEMBRAX_BINARY, "prog", "prog.com", nullptr);
    return 126;
  });
  EXPECT_EQ(1, exit_code);
  EXPECT_EQ(kProg25, dir.Read("PROG.COM"));
  EXPECT_EQ("PROG.COM", dir.Listing());
}

// The file each open descriptor of a process names, by number; none once
// the process has ended.
std::map<int, std::filesystem::path> OpenFiles(pid_t pid) {
  std::map<int, std::filesystem::path> files;
  // The forms that take an error code do not throw. The process may end at any moment between two
  // steps, and that must simply end the loop.
  std::error_code error;
  for (auto entry =
           std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error);
       !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
    // Kept apart from the loop's own error: a descriptor closed between the listing and this read
    // is skipped, and the remaining ones are still collected.
    std::error_code unreadable;
    auto file = std::filesystem::read_symlink(entry->path(), unreadable);
    if (!unreadable) {
      // The entry's name is the descriptor's number: /proc/123/fd/4 is stored under 4.
      files[std::stoi(entry->path().filename().string())] = std::move(file);
    }
  }
  return files;
}

TEST(RunE2eOutput, AllThreeStandardStreamsClosedAreHeldSoNoFileTakesTheirPlace) {
  TempDir dir;
  // Large enough that the conversion is seen with its files open.
  const std::string input = testing::RandomBytes(1 << 20, 7);
  dir.Write("PROG.COM", input);
  // The links under /proc name resolved paths, so a temporary folder reached through a symbolic
  // link would otherwise match none of them.
  const std::filesystem::path folder = std::filesystem::canonical(dir.path());
  // Forked directly because the parent has to look at the child's descriptors while it is still
  // running, not only at its exit code.
  const pid_t child = testing::ForkChild();
  if (child == 0) {
    if (chdir(dir.path().c_str()) == 0) {
      close(STDIN_FILENO);
      close(STDOUT_FILENO);
      close(STDERR_FILENO);
      execl(ZEMBRAX_BINARY, ZEMBRAX_BINARY, "prog", nullptr);
    }
    // Reached only if the folder change or the start failed. Without it the child would run on as
    // a second copy of this test; _exit also skips the exit handlers and buffered output inherited
    // from the parent.
    _exit(126);
  }
  std::map<int, std::filesystem::path> files;
  // Captures files by reference, so each call judges the latest snapshot.
  const auto output_open = [&] {
    return std::ranges::any_of(
        files, [&](const auto& file) { return file.second == folder / "PROG.BAS"; });
  };
  // Ends with the first snapshot that shows PROG.BAS open, and that snapshot is what the checks
  // below examine. If the run ends first, the loop stops as well and the assertion after it fails.
  while (!testing::Ended(child) && !output_open()) {
    files = OpenFiles(child);
    // With no descriptors to watch this is just a pause of one millisecond.
    poll(nullptr, 0, 1);
  }
  // Standard output closed: the screen could not be written.
  EXPECT_EQ(1, testing::WaitForChild(child));
  ASSERT_TRUE(output_open()) << "the run ended before its output was seen open";

  // Looking up a number that is not in the map adds an empty path, so a standard descriptor left
  // closed fails here just as one naming another file does.
  for (const int held : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    EXPECT_EQ(std::filesystem::path("/dev/null"), files[held]) << "descriptor " << held;
  }
  for (const auto& [descriptor, file] : files) {
    // Restricts the check to the input and the output, the only files in this folder; other
    // descriptors may lie anywhere.
    if (file.parent_path() == folder) {
      EXPECT_GT(descriptor, STDERR_FILENO) << file;
    }
  }
  // Nothing of the screen went into the output either.
  EXPECT_TRUE(DataLinesOf(input) == dir.Read("PROG.BAS"));
}

INSTANTIATE_TEST_SUITE_P(Situations, RunE2e, ::testing::ValuesIn(kRunCases),
                         [](const auto& case_info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names and requires them to be unique, so the sentence is converted
                           // and two rows must not share a description.
                           return testing::TestName(case_info.param.situation);
                         });

}  // namespace
}  // namespace zembrax
