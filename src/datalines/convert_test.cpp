/*
 * Runs CONVERT on inputs of chosen sizes and checks the DATA lines it appends, for whole
 * conversions and for ones stopped midway. Whole conversions go through a memory disk, and their
 * text is compared with literal lines or decoded back into bytes. Stopped ones use real files in a
 * temporary folder, with either an input that shrinks while it is read or a limit on the size of
 * the output file. Each of those checks both the error number and how much had reached the file by
 * then.
 */
#include "datalines/convert.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "channels/interruption_undo.h"
#include "channels/posix_file_host.h"
#include "support/child.h"
#include "support/data_lines.h"
#include "support/directories_in_dir.h"
#include "support/failure_number.h"
#include "support/memory_disk.h"
#include "support/scripted_host.h"
#include "support/temp_dir.h"

namespace zembrax {
namespace {

std::string Counting(int count) {
  std::string bytes;
  for (int i = 0; i < count; ++i) {
    bytes += static_cast<char>(i);
  }
  return bytes;
}

// Bytes that are not a simple run, so order and every value show.
std::string Scrambled(std::size_t count) {
  std::string bytes;
  // A fixed start gives the same bytes in every run, so a failure can be repeated.
  std::uint32_t state = 12345;
  for (std::size_t i = 0; i < count; ++i) {
    state = state * 1103515245U + 12345U;
    // Bits 16 to 23 are taken because the lowest byte of such a sequence repeats after 256 steps.
    bytes += static_cast<char>(state >> 16);
  }
  return bytes;
}

const char* const kLine00To13 =
    "DATA &H00,&H01,&H02,&H03,&H04,&H05,&H06,&H07,&H08,&H09,&H0A,&H0B,&H0C,&H0D,&H0E,&H0F,"
    "&H10,&H11,&H12,&H13\r\n";
const char* const kLine14To27 =
    "DATA &H14,&H15,&H16,&H17,&H18,&H19,&H1A,&H1B,&H1C,&H1D,&H1E,&H1F,&H20,&H21,&H22,&H23,"
    "&H24,&H25,&H26,&H27\r\n";

class ConvertTest : public ::testing::Test {
 protected:
  // Converts input onto an output file that holds old_output, as a run
  // does, on a memory disk.
  std::string Convert(const std::string& input, const std::string& old_output) {
    // Each call gets a disk of its own, so no case sees the output of another. The files are
    // stored in lower case and opened in upper case, so the lookup without regard to case is on
    // the path too.
    testing::MemoryDisk disk;
    disk.AddFile("prog.com", input);
    disk.AddFile("prog.bas", old_output);
    std::int16_t item_counter = 0;
    Channels channels(disk, undo_, disk);
    channels.OpenBinary("PROG.COM", 1);
    channels.OpenAppend("PROG.BAS", 2);
    CONVERT(channels, {1, 2}, item_counter);
    channels.CloseChannel(2);
    channels.CloseChannel(1);
    // The fallback text equals no expected output, so a missing file shows as a plain mismatch.
    return disk.Contents("prog.bas").value_or("no prog.bas");
  }

  // Members are built in this order: host_ needs undo_ and directories_ needs the path of dir_, so
  // those two must stay ahead.
  testing::TempDir dir_;
  PosixInterruptionUndo undo_;
  PosixFileHost host_{undo_};
  testing::DirectoriesInDir directories_{dir_.path()};
};

TEST_F(ConvertTest, WritesDataLines) {
  struct Case {
    const char* what;
    std::string input;
    std::string old_output;
    std::string expected;
  };
  // The edge values need their explicit length 4, since the text would otherwise end at its
  // leading zero byte. With twenty-one bytes the last item both opens and closes its line.
  const Case cases[] = {
      {"three bytes", "\xB4\x09\xCD", "", "DATA &HB4,&H09,&HCD\r\n"},
      {"one byte", "\xC3", "", "DATA &HC3\r\n"},
      {"empty input writes nothing", "", "10 REM\r\n", "10 REM\r\n"},
      {"twenty bytes", Counting(20), "", kLine00To13},
      {"twenty-one bytes", Counting(21), "", std::string(kLine00To13) + "DATA &H14\r\n"},
      {"forty bytes", Counting(40), "", std::string(kLine00To13) + kLine14To27},
      {"edge values", std::string("\x00\x09\x0A\xFF", 4), "", "DATA &H00,&H09,&H0A,&HFF\r\n"},
      {"output ends in Ctrl-Z", "\xC3", "10 REM\r\n\x1A", "10 REM\r\nDATA &HC3\r\n"},
      {"last line has no line end", "\xC3", "10 REM", "10 REMDATA &HC3\r\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.expected, Convert(c.input, c.old_output)) << c.what;
  }
}

TEST_F(ConvertTest, ConvertsEveryByteOfLongInputsInOrder) {
  // 19 leaves one line short and 41 puts a single item on a third line; the others lie on both
  // sides of the signed and unsigned 16-bit limits, or well past them.
  for (const std::size_t size : {19U, 41U, 32767U, 32768U, 65535U, 65536U, 70001U}) {
    const std::string input = Scrambled(size);
    const std::string output = Convert(input, "");
    const std::size_t lines = (size + 19) / 20;
    // An item and its comma take 5 characters; a line adds "DATA " and CR LF but has no comma
    // after its last item, so 6 more. For 41 bytes that is 205 + 18 = 223.
    EXPECT_EQ(5 * size + 6 * lines, output.size()) << size;
    EXPECT_EQ(input, testing::BytesOfDataLines(output)) << size;
  }
}

// Each position reads four bytes, so the first position to fail is the
// first whose four bytes are not all there.
TEST_F(ConvertTest, InputCutDuringTheConversionStopsItAtTheFirstLostByte) {
  const std::string input = Scrambled(300);
  struct Case {
    const char* what;
    std::int64_t cut_at;
    std::uintmax_t cut_to;
    std::size_t converted;  // bytes whose items reach the file
  };
  // Counting from 0, the read at 100 takes bytes 100 to 103. With 104 bytes left it succeeds and
  // the one at 101 fails, so 101 items are written; with 102 left it fails itself, so 100 are.
  const Case cases[] = {
      {"cut right behind the four bytes being read", 100, 104, 101},
      {"cut through the four bytes being read", 100, 102, 100},
      {"cut at the byte being read", 100, 100, 100},
      {"emptied", 100, 0, 100},
      {"the last byte lost", 296, 299, 296},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Both files are written afresh, since the case before has appended to the output.
    dir_.Write("prog.com", input);
    dir_.Write("prog.bas", "10 REM\r\n");
    testing::ScriptedHost host{undo_};
    host.cuts["prog.com"] = {.at = c.cut_at, .cut_to = c.cut_to};
    std::int16_t item_counter = 0;
    {
      Channels channels(host, undo_, directories_);
      channels.OpenBinary("PROG.COM", 1);
      channels.OpenAppend("PROG.BAS", 2);
      EXPECT_EQ(62, testing::FailureNumber([&] { CONVERT(channels, {1, 2}, item_counter); }));
      channels.CloseAll();
    }
    const std::string output = dir_.Read("prog.bas");
    // The check must stop the test here, because substr(8) throws on a shorter text.
    ASSERT_EQ("10 REM\r\n", output.substr(0, 8));
    // The items so far; a line left open ends in the comma after its last item.
    std::string lines = output.substr(8);
    // After 101 items the sixth line is open and its comma is replaced by CR LF for the decoder;
    // after 100 the fifth line is already closed.
    if (c.converted % 20 != 0) {
      ASSERT_EQ(',', lines.back());
      lines.back() = '\r';
      lines += '\n';
    }
    EXPECT_EQ(input.substr(0, c.converted), testing::BytesOfDataLines(lines));
  }
}

TEST_F(ConvertTest, FullDiskStopsTheConversionWhereTheDiskFilled) {
  const std::string input = Scrambled(300);
  // The 300 bytes make 1500 + 90 = 1590 characters, so the limit of 1000 is met on the way. It
  // falls inside an item: nine lines take 954, and character 1000 is the "&" of the tenth line's
  // ninth item.
  const std::string whole = Convert(input, "");
  dir_.Write("prog.com", input);
  testing::ChildLimits limits;
  limits.file_size_limit = 1000;
  const int code = testing::RunInChild(
      [&] {
        std::int16_t item_counter = 0;
        Channels channels(host_, undo_, directories_);
        channels.OpenBinary("PROG.COM", 1);
        channels.OpenAppend("PROG.BAS", 2);
        const int number = testing::FailureNumber([&] { CONVERT(channels, {1, 2}, item_counter); });
        // Nothing more may reach the file at the end of the run.
        channels.CloseAll();
        // The error number leaves the child as its exit code.
        return number;
      },
      limits);
  EXPECT_EQ(61, code);
  // The file was missing, so the run created it under the DOS spelling.
  EXPECT_EQ(whole.substr(0, 1000), dir_.Read("PROG.BAS"));
}

}  // namespace
}  // namespace zembrax
