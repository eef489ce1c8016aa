#include "channels/channels.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "channels/interruption_undo.h"
#include "channels/posix_file_host.h"
#include "errors/failure.h"
#include "support/child.h"
#include "support/directories_in_dir.h"
#include "support/failure_number.h"
#include "support/memory_disk.h"
#include "support/scripted_host.h"
#include "support/temp_dir.h"

namespace zembrax {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

using testing::DirectoriesInDir;
using testing::FailureNumber;
using testing::ScriptedHost;

class ChannelsTest : public ::testing::Test {
 protected:
  // in.com as the first size bytes of "0123456789abcdef" (at most 16): cut
  // in place, or grown with the bytes that follow, so that a channel open
  // on it sees the change.
  void ResizeInput(std::uintmax_t size) const {
    const std::string input = dir_ / "in.com";
    if (!fs::exists(input) || size > fs::file_size(input)) {
      dir_.Write("in.com", "0123456789abcdef");
    }
    fs::resize_file(input, size);
  }
  // Opens a ten-byte input as channel 1 and takes its length, then gives
  // the file the size.
  void TakeTheLengthOfTenBytesThenResize(Channels& channels, std::uintmax_t size) const {
    ResizeInput(10);
    channels.OpenBinary("IN.COM", 1);
    ASSERT_EQ(10, channels.LengthOf(1));
    ResizeInput(size);
  }

  testing::TempDir dir_;
  PosixInterruptionUndo undo_;
  PosixFileHost host_{undo_};
  DirectoriesInDir directories_{dir_.path()};
};

// Channels over the memory disk, for what needs no real file. The undo is
// the real one, never armed on the disk's files.
class MemoryChannelsTest : public ::testing::Test {
 protected:
  testing::MemoryDisk disk_;
  PosixInterruptionUndo undo_;
};

// The one read at position, through ReadEach as the run reads.
void ReadOnce(Channels& channels, int channel, std::int32_t position,
              std::span<std::uint8_t> destination) {
  struct Unused final : ChannelReads {
    void Take(std::int32_t, std::span<const std::uint8_t>) override {}
  } reads;
  channels.ReadEach(channel, position, position, destination, reads);
}

std::string Bytes(std::size_t count, char first = 'a') {
  std::string bytes;
  for (std::size_t i = 0; i < count; ++i) {
    bytes += static_cast<char>(first + static_cast<int>(i % 26));
  }
  return bytes;
}

TEST_F(MemoryChannelsTest, AppendsFromFirstCtrlZAmongLastBytesWithoutCuttingAnything) {
  std::string at_100 = Bytes(300);
  at_100[100] = '\x1A';
  std::string at_200 = Bytes(300);
  at_200[200] = '\x1A';
  std::string at_172 = Bytes(300);  // exactly 128 bytes before the end
  at_172[172] = '\x1A';
  std::string at_171 = Bytes(300);
  at_171[171] = '\x1A';
  std::string two = Bytes(300);
  two[250] = '\x1A';
  two[280] = '\x1A';
  const std::string forty = Bytes(40, 'A');
  struct Case {
    const char* what;
    std::string old_bytes;
    std::string output;
    std::string expected;
  };
  const Case cases[] = {
      {"empty file", "", "NEW", "NEW"},
      {"no Ctrl-Z", "10 REM\r\n", "NEW", "10 REM\r\nNEW"},
      {"Ctrl-Z last of 10", "123456789\x1A", "NEW", "123456789NEW"},
      {"Ctrl-Z first", "\x1Arest", "NEW", "NEWst"},
      {"Ctrl-Z at 100 of 300", at_100, "NEW", at_100 + "NEW"},
      {"Ctrl-Z at 200 of 300", at_200, forty, at_200.substr(0, 200) + forty + at_200.substr(240)},
      {"Ctrl-Z at 172 of 300", at_172, "NEW", at_172.substr(0, 172) + "NEW" + at_172.substr(175)},
      {"Ctrl-Z at 171 of 300", at_171, "NEW", at_171 + "NEW"},
      {"two Ctrl-Z", two, "NEW", two.substr(0, 250) + "NEW" + two.substr(253)},
  };
  for (const auto& c : cases) {
    disk_.AddFile("out.bas", c.old_bytes);
    Channels channels(disk_, undo_, disk_);
    channels.OpenAppend("OUT.BAS", 2);
    channels.WriteText(2, c.output);
    channels.CloseChannel(2);
    EXPECT_EQ(c.expected, disk_.Contents("out.bas")) << c.what;
  }
}

// Another program changes the file between the open, which found a Ctrl-Z
// in its tail, and the first write: the output goes over what is left of
// the tail, never leaves a hole, and what went past the tail's end stays.
// Taken back by an ending signal, the output leaves the file as the other
// program left it: no byte the cut took comes back.
TEST_F(ChannelsTest, AfterACtrlZWritesOverTheTailOnlyWhileItIsInTheFile) {
  const std::string marked =
      "10 END\r\n\x1A"
      "tail";  // the mark at 8, the tail's end at 13
  const std::string output = "DATA &H01\r\n";
  struct Case {
    const char* what;
    std::function<void(const std::string& path)> meanwhile;
    std::string expected;
  };
  const Case cases[] = {
      {"nobody else", [](const std::string&) {}, "10 END\r\n" + output},
      {"emptied: the output starts the file",
       [](const std::string& path) { ASSERT_EQ(truncate(path.c_str(), 0), 0); }, output},
      {"cut below the mark: the output at the end",
       [](const std::string& path) { ASSERT_EQ(truncate(path.c_str(), 4), 0); }, "10 E" + output},
      {"cut inside the tail: over what is left of it, then at the end",
       [](const std::string& path) { ASSERT_EQ(truncate(path.c_str(), 10), 0); },
       "10 END\r\n" + output},
      {"a line appended after the tail stays after the bytes over the tail",
       [](const std::string& path) {
         std::ofstream(path, std::ios::app | std::ios::binary) << "99 REM\r\n";
       },
       "10 END\r\n" + output.substr(0, 5) + "99 REM\r\n" + output.substr(5)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dir_.Write("OUT.BAS", marked);
    Channels channels(host_, undo_, directories_);
    channels.OpenAppend("OUT.BAS", 2);
    c.meanwhile(dir_ / "OUT.BAS");
    channels.WriteText(2, output);
    channels.CloseChannel(2);
    EXPECT_EQ(dir_.Read("OUT.BAS"), c.expected);

    dir_.Write("LEFT.BAS", marked);
    c.meanwhile(dir_ / "LEFT.BAS");
    dir_.Write("OUT.BAS", marked);
    EXPECT_EQ(128 + SIGTERM, testing::RunInChild([&] {
                Channels undone(host_, undo_, directories_);
                undone.OpenAppend("OUT.BAS", 2);
                undone.UndoOnInterruption(2);
                c.meanwhile(dir_ / "OUT.BAS");
                undone.WriteText(2, output);
                undone.CloseChannel(2);
                raise(SIGTERM);
                return 0;
              }));
    EXPECT_EQ(dir_.Read("OUT.BAS"), dir_.Read("LEFT.BAS"));
  }
}

TEST_F(MemoryChannelsTest, OpensExistingFileInOtherCaseAndCreatesMissingOnesInUpperCase) {
  disk_.AddFile("prog.bas", "old");
  disk_.AddFile("in.Com", "12");
  disk_.AddDirectory("sub");
  Channels channels(disk_, undo_, disk_);
  channels.OpenAppend("PROG.BAS", 1);
  channels.WriteText(1, "\r\n");
  channels.OpenAppend("Sub\\new.bas", 2);
  channels.OpenBinary("in.com", 3);
  EXPECT_EQ(2, channels.LengthOf(3));
  channels.CloseAll();
  EXPECT_EQ("old\r\n", disk_.Contents("prog.bas"));
  EXPECT_EQ(std::vector<std::string>{"/work/in.Com"}, disk_.files_read);
  EXPECT_EQ(std::vector<std::string>{"/work/sub/NEW.BAS"}, disk_.files_made);
  EXPECT_EQ("", disk_.Contents("sub/NEW.BAS"));
}

TEST_F(MemoryChannelsTest, ReadsAtPositionsWithZerosPastTheEnd) {
  disk_.AddFile("in.com", "0123456789");
  Channels channels(disk_, undo_, disk_);
  channels.OpenBinary("IN.COM", 1);
  struct Case {
    std::int32_t position;
    std::string expected;  // four bytes, or empty when the read fails with 63
  };
  const Case cases[] = {
      {1, "0123"},
      {7, "6789"},
      {9, std::string("89\0\0", 4)},  // length - 1
      {10, std::string("9\0\0\0", 4)},
      {11, std::string(4, '\0')},
      {20, std::string(4, '\0')},  // length + 10
      {std::numeric_limits<std::int32_t>::max(), std::string(4, '\0')},
      {0, ""},
      {-1, ""},
      {-32768, ""},
  };
  for (const auto& c : cases) {
    std::array<std::uint8_t, 4> destination;
    destination.fill(0xEE);
    const int number = FailureNumber([&] { ReadOnce(channels, 1, c.position, destination); });
    if (c.expected.empty()) {
      EXPECT_EQ(63, number) << "position " << c.position;
    } else {
      EXPECT_EQ(0, number) << "position " << c.position;
      EXPECT_EQ(c.expected, std::string(destination.begin(), destination.end()))
          << "position " << c.position;
    }
  }
}

// Once the length is told, the reader counts on every byte up to it: a file
// cut meanwhile fails the read of a lost byte; zeros fill only past the
// length told, and a file that grew is read as it is.
TEST_F(ChannelsTest, ReadsOfBytesCutSinceTheLengthWasToldFail) {
  struct Case {
    const char* what;
    bool length_told;
    std::uintmax_t new_size;  // of the ten-byte file, after the length is told
    std::int32_t position;
    std::string expected;  // four bytes, or empty when the read fails with 62
  };
  const Case cases[] = {
      {"bytes still there", true, 5, 1, "0123"},
      {"the last byte kept", true, 5, 2, "1234"},
      {"a lost byte behind a kept one", true, 5, 3, ""},
      {"the first lost byte", true, 5, 6, ""},
      {"the last byte of the length told", true, 5, 10, ""},
      {"past the length told", true, 5, 11, std::string(4, '\0')},
      {"emptied", true, 0, 1, ""},
      {"grown: read as it is now", true, 14, 10, "9abc"},
      {"uncut, near the end", true, 10, 9, std::string("89\0\0", 4)},
      {"length never told", false, 5, 6, std::string(4, '\0')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ResizeInput(10);
    Channels channels(host_, undo_, directories_);
    channels.OpenBinary("IN.COM", 1);
    if (c.length_told) {
      EXPECT_EQ(10, channels.LengthOf(1));
    }
    ResizeInput(c.new_size);

    std::array<std::uint8_t, 4> destination{};
    const int number = FailureNumber([&] { ReadOnce(channels, 1, c.position, destination); });
    if (c.expected.empty()) {
      EXPECT_EQ(62, number);
    } else {
      EXPECT_EQ(0, number);
      EXPECT_EQ(c.expected, std::string(destination.begin(), destination.end()));
    }
  }
}

// The first length a binary channel answers stands: asked again, a file cut
// below it fails, and one grown past it still answers it; the reads keep
// counting on every byte up to it.
TEST_F(ChannelsTest, TheFirstLengthOfABinaryChannelStands) {
  struct Case {
    const char* what;
    std::uintmax_t new_size;  // of the ten-byte file, after the first length
    int number;               // of the second LengthOf
  };
  const Case cases[] = {
      {"unchanged", 10, 0},
      {"grown", 14, 0},
      {"cut by one byte", 9, 62},
      {"emptied", 0, 62},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Channels channels(host_, undo_, directories_);
    ASSERT_NO_FATAL_FAILURE(TakeTheLengthOfTenBytesThenResize(channels, c.new_size));

    std::int32_t second = -1;
    EXPECT_EQ(c.number, FailureNumber([&] { second = channels.LengthOf(1); }));
    if (c.number == 0) {
      EXPECT_EQ(10, second);
      // A cut after the second answer still fails the bytes counted on.
      ResizeInput(8);
      std::array<std::uint8_t, 4> destination{};
      EXPECT_EQ(62, FailureNumber([&] { ReadOnce(channels, 1, 9, destination); }));
    }
  }
}

// Each read's bytes reach the reader before the next read, so those read
// before a failing one are taken.
TEST_F(ChannelsTest, ReadsEachPositionInTurnAndHandsOnItsBytesAtOnce) {
  struct Case {
    const char* what;
    std::int32_t first;
    std::int32_t last;
    std::uintmax_t cut_to;  // of the ten-byte file, after the length is told
    std::string taken;      // each position and the bytes handed on there
    int number;
  };
  const Case cases[] = {
      {"every position", 1, 4, 10, "1:012 2:123 3:234 4:345 ", 0},
      {"over the end", 9, 11, 10, "9:89\0 10:9\0\0 11:\0\0\0 "s, 0},
      {"one position", 5, 5, 10, "5:456 ", 0},
      {"first past last reads nothing", 5, 4, 10, "", 0},
      {"a cut stops at the first lost byte", 1, 6, 4, "1:012 2:123 ", 62},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Channels channels(host_, undo_, directories_);
    ASSERT_NO_FATAL_FAILURE(TakeTheLengthOfTenBytesThenResize(channels, c.cut_to));
    struct Taken final : ChannelReads {
      void Take(std::int32_t position, std::span<const std::uint8_t> bytes) override {
        text += std::to_string(position) + ":" + std::string(bytes.begin(), bytes.end()) + " ";
      }
      std::string text;
    } taken;
    std::array<std::uint8_t, 3> destination{};
    EXPECT_EQ(c.number,
              FailureNumber([&] { channels.ReadEach(1, c.first, c.last, destination, taken); }));
    EXPECT_EQ(c.taken, taken.text);
  }
}

TEST_F(MemoryChannelsTest, ReadsCheckPositionThenChannelThenMode) {
  Channels channels(disk_, undo_, disk_);
  channels.OpenAppend("OUT.BAS", 2);
  std::array<std::uint8_t, 4> destination{};
  EXPECT_EQ(63, FailureNumber([&] { ReadOnce(channels, 1, 0, destination); }));
  EXPECT_EQ(52, FailureNumber([&] { ReadOnce(channels, 1, 1, destination); }));
  EXPECT_EQ(52, FailureNumber([&] { ReadOnce(channels, 256, 1, destination); }));
  EXPECT_EQ(54, FailureNumber([&] { ReadOnce(channels, 2, 1, destination); }));
}

TEST_F(ChannelsTest, LengthFailsRatherThanWrapPastTheLargest32BitCount) {
  struct Case {
    std::int64_t size;
    int number;
  };
  const Case cases[] = {
      {std::int64_t{std::numeric_limits<std::int32_t>::max()}, 0},
      {std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1, 63},
      {std::int64_t{1} << 32, 63},  // would read as 0 if cut to 32 bits
  };
  for (const auto& c : cases) {
    dir_.Write("big.com", "");
    fs::resize_file(dir_ / "big.com", static_cast<std::uintmax_t>(c.size));  // sparse
    Channels channels(host_, undo_, directories_);
    channels.OpenBinary("BIG.COM", 1);
    std::int32_t length = 0;
    EXPECT_EQ(c.number, FailureNumber([&] { length = channels.LengthOf(1); })) << c.size;
    if (c.number == 0) {
      EXPECT_EQ(c.size, length);
    }
  }
}

TEST_F(MemoryChannelsTest, LengthOfAnAppendChannelCountsItsBufferedOutput) {
  disk_.AddFile("out.bas", "12345");
  Channels channels(disk_, undo_, disk_);
  channels.OpenAppend("OUT.BAS", 1);
  channels.WriteText(1, "abc");
  EXPECT_EQ(8, channels.LengthOf(1));
  EXPECT_EQ(52, FailureNumber([&] { channels.LengthOf(2); }));
}

TEST_F(MemoryChannelsTest, WritesWholeBuffersOnlyWhenFullAndTheRestAtTheClose) {
  Channels channels(disk_, undo_, disk_);
  channels.OpenAppend("OUT.BAS", 2);
  const std::string text = Bytes(600);
  channels.WriteText(2, text.substr(0, 512));
  EXPECT_EQ(0U, disk_.Contents("OUT.BAS")->size());  // full, but no byte waits yet
  channels.WriteText(2, text.substr(512));
  EXPECT_EQ(512U, disk_.Contents("OUT.BAS")->size());
  channels.WriteText(2, "\r\n");
  channels.WriteText(2, " \"a\",b ");
  channels.CloseChannel(2);
  EXPECT_EQ(text + "\r\n \"a\",b ", disk_.Contents("OUT.BAS"));
  channels.CloseChannel(2);  // not open any more: nothing happens
  channels.CloseAll();
}

TEST_F(MemoryChannelsTest, WritingNeedsAnOpenAppendChannel) {
  disk_.AddFile("in.com", "x");
  Channels channels(disk_, undo_, disk_);
  channels.OpenBinary("IN.COM", 1);
  EXPECT_EQ(54, FailureNumber([&] { channels.WriteText(1, "x"); }));
  for (const int channel : {0, 2, 255, 256, -1}) {
    EXPECT_EQ(52, FailureNumber([&] { channels.WriteText(channel, "x"); })) << channel;
    EXPECT_EQ(0, FailureNumber([&] { channels.CloseChannel(channel); })) << channel;
  }
}

TEST_F(ChannelsTest, OpenChecksInOrder) {
  dir_.Write("in.bas", "x");
  dir_.MakeDir("subdir");
  fs::create_symlink(dir_ / "in.bas", dir_ / "link.bas");
  fs::create_hard_link(dir_ / "in.bas", dir_ / "hard.bas");
  dir_.Write("data.com", "x");
  dir_.Write("tw.bas", "x");  // case twins, none spelt exactly
  dir_.Write("Tw.bas", "x");
  dir_.Write("sd/x.bas", "x");
  dir_.Write("Sd/x.bas", "x");
  dir_.Write("OTHER.COM", "x");
  struct Case {
    const char* name;
    int channel;
    bool append;
    int number;
  };
  const Case cases[] = {
      {"", 0, true, 52},  // an empty name before anything else
      {"", 3, false, 52},
      {"A*.BAS", 0, true, 64},  // the name rules before the channel number
      {"LONGNAME1.BAS", 3, true, 64},
      {"D:X.BAS", 300, false, 68},
      {"X.BAS", 0, true, 52},
      {"X.BAS", 256, false, 52},
      {"X.BAS", 1, true, 55},  // channel 1 is open
      {"X.BAS", 1, false, 55},
      {"IN.BAS", 3, true, 55},    // open on channel 1 under other case
      {"LINK.BAS", 3, true, 55},  // a symbolic link to it
      {"HARD.BAS", 3, true, 55},  // a hard link to it
      {"DATA.COM", 3, true, 55},  // open for binary on channel 2
      {"IN.BAS", 3, false, 0},    // binary opens do not check other channels
      {"MISSING\\X.BAS", 3, true, 76},
      {"MISSING\\X.BAS", 3, false, 76},
      {"SUBDIR", 3, true, 75},
      {"SUBDIR", 3, false, 75},
      {"TW.BAS", 3, true, 64},  // which twin is meant is unknown
      {"TW.BAS", 3, false, 64},
      {"SD\\X.BAS", 3, true, 64},
  };
  for (const auto& c : cases) {
    Channels channels(host_, undo_, directories_);
    channels.OpenAppend("in.bas", 1);
    channels.OpenBinary("data.com", 2);
    const int number = FailureNumber([&] {
      if (c.append) {
        channels.OpenAppend(c.name, c.channel);
      } else {
        channels.OpenBinary(c.name, c.channel);
      }
    });
    EXPECT_EQ(c.number, number) << c.name << " on " << c.channel;
    // A failed open leaves the channel closed.
    if (number != 0 && c.channel == 3) {
      EXPECT_EQ(0, FailureNumber([&] { channels.OpenBinary("other.com", 3); })) << c.name;
    }
  }
  EXPECT_EQ("OTHER.COM Sd Tw.bas data.com hard.bas in.bas link.bas sd subdir tw.bas",
            dir_.Listing());
}

// The working directory is taken as the host spells it: a folder with a
// backslash in its name is never mistaken for two, and on a UTF-8 locale a
// folder without a CP437 form holds files as any other does. Only the name's
// own components are judged.
TEST_F(ChannelsTest, WorkingDirectoryIsTakenAsTheHostSpellsIt) {
  dir_.MakeDir("a/b");
  for (const std::string folder : {"a\\b", "\u65E5\u672C/work"}) {
    SCOPED_TRACE(folder);
    dir_.Write(folder + "/in.com", "x");
    DirectoriesInDir directories(dir_ / folder, HostEncoding::kUtf8);
    Channels channels(host_, undo_, directories);
    EXPECT_EQ(0, FailureNumber([&] { channels.OpenBinary("IN.COM", 1); }));
    EXPECT_EQ(0, FailureNumber([&] { channels.OpenAppend("OUT.BAS", 2); }));
    EXPECT_EQ(55, FailureNumber([&] { channels.OpenAppend("out.bas", 3); }));
    EXPECT_EQ(0, FailureNumber([&] { channels.OpenAppend("..\\UP.BAS", 3); }));
    EXPECT_EQ(64, FailureNumber([&] { channels.OpenAppend("\x1A.BAS", 4); }));
    channels.CloseAll();
    EXPECT_EQ("OUT.BAS in.com", dir_.Listing(folder));
    EXPECT_TRUE(fs::exists(fs::path(dir_ / folder).parent_path() / "UP.BAS"));
  }
  EXPECT_EQ("", dir_.Listing("a/b"));
}

TEST_F(ChannelsTest, ReadOnlyFileRefusesAppendButOpensForReading) {
  dir_.Write("ro.bas", "kept");
  fs::permissions(dir_ / "ro.bas",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  dir_.MakeDir("locked");
  fs::permissions(dir_ / "locked", fs::perms::owner_read | fs::perms::owner_exec |
                                       fs::perms::others_read | fs::perms::others_exec);
  testing::ChildLimits no_root;
  no_root.drop_root = true;
  const auto failure_in_child = [&](const std::function<void(Channels&)>& work) {
    return testing::RunInChild(
        [&] {
          Channels channels(host_, undo_, directories_);
          return FailureNumber([&] { work(channels); });
        },
        no_root);
  };
  EXPECT_EQ(75, failure_in_child([](Channels& c) { c.OpenAppend("RO.BAS", 1); }));
  EXPECT_EQ(75, failure_in_child([](Channels& c) { c.OpenAppend("LOCKED\\NEW.BAS", 1); }));
  EXPECT_EQ(53, failure_in_child([](Channels& c) { c.OpenBinary("LOCKED\\NEW.COM", 1); }));
  EXPECT_EQ(0, failure_in_child([](Channels& c) {
              c.OpenBinary("RO.BAS", 1);
              std::array<std::uint8_t, 4> bytes{};
              ReadOnce(c, 1, 1, bytes);
              if (c.LengthOf(1) != 4 || std::string(bytes.begin(), bytes.end()) != "kept")
                throw Failure(1);
            }));
  EXPECT_EQ("kept", dir_.Read("ro.bas"));
  EXPECT_EQ("", dir_.Listing("locked"));
}

TEST_F(ChannelsTest, FullDiskClosesTheChannelAndNothingIsWrittenTwice) {
  struct Case {
    const char* what;
    rlim_t limit;
    std::size_t bytes;
    bool fails_at_close;
  };
  const Case cases[] = {
      {"short buffer write", 1000, 1100, false},
      {"buffer write at the limit", 512, 1100, false},
      {"short write at the close", 520, 530, true},
      {"close at the limit", 512, 530, true},
  };
  for (const auto& c : cases) {
    const std::string text = Bytes(c.bytes);
    const int code = testing::RunInChild(
        [&] {
          Channels channels(host_, undo_, directories_);
          channels.OpenAppend("FULL.BAS", 2);
          const int written = FailureNumber([&] { channels.WriteText(2, text); });
          const int closed = FailureNumber([&] { channels.CloseChannel(2); });
          if ((c.fails_at_close ? closed : written) != 61) {
            return 1;
          }
          if ((c.fails_at_close ? written : closed) != 0) {
            return 2;
          }
          // The channel is free again and nothing is left to write.
          if (FailureNumber([&] { channels.CloseAll(); }) != 0) {
            return 3;
          }
          channels.OpenBinary("FULL.BAS", 2);
          return channels.LengthOf(2) == static_cast<std::int32_t>(c.limit) ? 0 : 4;
        },
        {.file_size_limit = c.limit});
    EXPECT_EQ(0, code) << c.what;
    EXPECT_EQ(text.substr(0, static_cast<std::size_t>(c.limit)), dir_.Read("FULL.BAS")) << c.what;
    fs::remove(dir_ / "FULL.BAS");
  }
}

class ScriptedChannelsTest : public ::testing::Test {
 protected:
  testing::TempDir dir_;
  PosixInterruptionUndo undo_;
  ScriptedHost host_{undo_};
  DirectoriesInDir directories_{dir_.path()};
};

TEST_F(ScriptedChannelsTest, CloseAllClosesEveryChannelAndThrowsTheFirstFailure) {
  host_.write_faults["TWO.BAS"] = HostCondition::kIoError;
  host_.close_faults["THREE.BAS"] = HostCondition::kNoRoom;
  dir_.Write("FOUR.COM", "four");
  {
    Channels channels(host_, undo_, directories_);
    channels.OpenAppend("ONE.BAS", 1);
    channels.OpenAppend("TWO.BAS", 2);
    channels.OpenAppend("THREE.BAS", 3);
    channels.OpenBinary("FOUR.COM", 4);
    channels.WriteText(1, "one");
    channels.WriteText(2, "two");
    channels.WriteText(3, "three");
    EXPECT_EQ(57, FailureNumber([&] { channels.CloseAll(); }));
    EXPECT_EQ(0, host_.open_handles);
    EXPECT_EQ(0, FailureNumber([&] { channels.CloseAll(); }));  // nothing left open
    EXPECT_EQ(0, FailureNumber([&] { channels.OpenAppend("TWO.BAS", 2); }));
  }
  EXPECT_EQ("one", dir_.Read("ONE.BAS"));
  EXPECT_EQ("", dir_.Read("TWO.BAS"));
  EXPECT_EQ("three", dir_.Read("THREE.BAS"));
}

TEST_F(ScriptedChannelsTest, OutputReachesTheFileInWholeBuffersAndTheRestAtTheClose) {
  using Sizes = std::vector<std::size_t>;
  struct Case {
    const char* what;
    Sizes texts;         // lengths of the texts written one after another
    Sizes before_close;  // the host writes they cause
    Sizes at_close;      // the host writes the close adds
  };
  const Case cases[] = {
      {"nothing", {}, {}, {}},
      {"600 at once", {600}, {512}, {88}},
      {"exactly one buffer", {512}, {}, {512}},
      {"one buffer, then one more byte", {512, 1}, {512}, {1}},
      {"1025 at once", {1025}, {512, 512}, {1}},
      {"300 items of five", Sizes(300, 5), {512, 512}, {476}},
  };
  for (const auto& c : cases) {
    host_.write_sizes.clear();
    Channels channels(host_, undo_, directories_);
    channels.OpenAppend("OUT.BAS", 2);
    std::string all;
    for (const std::size_t size : c.texts) {
      const std::string text = Bytes(size, static_cast<char>('a' + all.size() % 7));
      channels.WriteText(2, text);
      all += text;
    }
    EXPECT_EQ(c.before_close, host_.write_sizes) << c.what;
    host_.write_sizes.clear();
    channels.CloseChannel(2);
    EXPECT_EQ(c.at_close, host_.write_sizes) << c.what;
    EXPECT_EQ(all, dir_.Read("OUT.BAS")) << c.what;
    std::filesystem::remove(dir_ / "OUT.BAS");
  }
}

// Only the output under the undo is synced, once, before its close; a sync
// that fails is a failure of the close, with the lines left in the file.
TEST_F(ScriptedChannelsTest, ClosingTheOutputUnderTheUndoSyncsItFirst) {
  using Endings = std::vector<std::string>;
  using C = HostCondition;
  struct Case {
    const char* what;
    bool undoing;     // UndoOnInterruption after the open
    bool kept;        // KeepOnInterruption before the close, as a failure does
    C sync;           // what the sync answers
    Endings endings;  // what the close asks of the host
    int number;       // the close's failure
  };
  const Case cases[] = {
      {"a conversion's output", true, false, C::kNone, {"sync", "close"}, 0},
      {"an output without the undo (the pre-check)", false, false, C::kNone, {"close"}, 0},
      {"an output kept after a failure", true, true, C::kNone, {"close"}, 0},
      {"a hardware error at the sync", true, false, C::kIoError, {"sync", "close"}, 57},
      {"a full disk at the sync", true, false, C::kNoRoom, {"sync", "close"}, 61},
  };
  for (const auto& c : cases) {
    host_.sync_answer = c.sync;
    Channels channels(host_, undo_, directories_);
    channels.OpenAppend("OUT.BAS", 2);
    if (c.undoing) {
      channels.UndoOnInterruption(2);
    }
    channels.WriteText(2, "lines");
    if (c.kept) {
      channels.KeepOnInterruption();
    }
    host_.endings.clear();
    EXPECT_EQ(c.number, FailureNumber([&] { channels.CloseChannel(2); })) << c.what;
    EXPECT_EQ(c.endings, host_.endings) << c.what;
    EXPECT_EQ(0, host_.open_handles) << c.what;
    EXPECT_EQ("lines", dir_.Read("OUT.BAS")) << c.what;
    std::filesystem::remove(dir_ / "OUT.BAS");
  }
}

TEST_F(ScriptedChannelsTest, RefusedBufferWriteKeepsTheChannelAndDropsTheBuffer) {
  host_.write_faults["OUT.BAS"] = HostCondition::kIoError;
  Channels channels(host_, undo_, directories_);
  channels.OpenAppend("OUT.BAS", 2);
  EXPECT_EQ(57, FailureNumber([&] { channels.WriteText(2, Bytes(600)); }));
  channels.WriteText(2, "tail");
  channels.CloseChannel(2);
  EXPECT_EQ("tail", dir_.Read("OUT.BAS"));
}

TEST_F(ScriptedChannelsTest, RefusedOpensFallBackAsTheModeAllows) {
  dir_.Write("file.com", "data");
  using C = HostCondition;
  struct Case {
    const char* what;
    bool append;
    C read_write, write_only, read_only;
    int number;
  };
  const Case cases[] = {
      {"append, write-only works", true, C::kAccessRefused, C::kNone, C::kNone, 75},
      {"append, refused twice", true, C::kAccessRefused, C::kAccessRefused, C::kNone, 75},
      {"append, locked twice", true, C::kLocked, C::kLocked, C::kNone, 70},
      // Binary opens ask for reading only, whatever writing would be allowed.
      {"binary, writing refused", false, C::kAccessRefused, C::kAccessRefused, C::kNone, 0},
      {"binary, reading refused", false, C::kNone, C::kNone, C::kAccessRefused, 75},
      {"binary, reading locked", false, C::kNone, C::kNone, C::kLocked, 70},
      {"too many open files", true, C::kOther, C::kNone, C::kNone, 75},
      {"hardware error", false, C::kNone, C::kNone, C::kIoError, 57},
      {"name too long for the host", true, C::kNameTooLong, C::kNone, C::kNone, 64},
      {"unknown device", false, C::kNone, C::kNone, C::kNoDevice, 68},
  };
  for (const auto& c : cases) {
    host_.open_answers = {{HostAccess::kReadWrite, c.read_write},
                          {HostAccess::kWriteOnly, c.write_only},
                          {HostAccess::kReadOnly, c.read_only}};
    Channels channels(host_, undo_, directories_);
    EXPECT_EQ(c.number, FailureNumber([&] {
                if (c.append) {
                  channels.OpenAppend("FILE.COM", 1);
                } else {
                  channels.OpenBinary("FILE.COM", 1);
                }
              }))
        << c.what;
    if (c.number == 0) {
      std::array<std::uint8_t, 4> bytes{};
      EXPECT_EQ(0, FailureNumber([&] { ReadOnce(channels, 1, 1, bytes); })) << c.what;
      EXPECT_EQ("data", std::string(bytes.begin(), bytes.end())) << c.what;
    }
    channels.CloseAll();
    EXPECT_EQ(0, host_.open_handles) << c.what;
  }
  EXPECT_EQ("data", dir_.Read("file.com"));
}

// A file that is only read is opened for reading alone and never made up;
// the name must mean one entry alone on every component, as the directory
// search counts them, so another spelling made meanwhile is never read in
// its place. A folder is never the file read.
TEST(BinaryOpen, ReadsOnlyTheOneFileTheNameMeansAndMakesNothing) {
  struct Case {
    const char* what;
    std::vector<const char*> files;    // each holding its own host path
    std::vector<const char*> folders;  // and links that lead nowhere, with " ->"
    const char* name;
    int number;
    const char* read;  // the file read, when the open works
  };
  const Case cases[] = {
      {"missing", {}, {}, "IN.COM", 53, ""},
      {"missing in a missing folder", {}, {}, "SUB\\IN.COM", 76, ""},
      {"spelt otherwise", {"in.Com"}, {}, "IN.COM", 0, "in.Com"},
      {"spelt exactly beside a twin", {"IN.COM", "in.com"}, {}, "IN.COM", 64, ""},
      {"twins, none spelt exactly", {"in.com", "In.com"}, {}, "IN.COM", 64, ""},
      {"a folder twin", {"in.com"}, {"IN.COM"}, "IN.COM", 0, "in.com"},
      {"a link twin that leads nowhere", {"in.com"}, {"IN.COM ->"}, "IN.COM", 0, "in.com"},
      {"a folder alone", {}, {"in.com"}, "IN.COM", 75, ""},
      {"folder twins on the path", {"sub/in.com", "SUB/IN.COM"}, {}, "SUB\\IN.COM", 64, ""},
      {"a file twin of a folder on the path", {"sub/in.com", "SUB"}, {}, "SUB\\IN.COM", 64, ""},
      {"a folder on the path spelt otherwise", {"Sub/in.com"}, {}, "SUB\\IN.COM", 0, "Sub/in.com"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    for (const char* file : c.files) {
      dir.Write(file, file);
    }
    for (const std::string folder : c.folders) {
      if (folder.ends_with(" ->")) {
        fs::create_symlink(dir / "nowhere", dir / folder.substr(0, folder.size() - 3));
      } else {
        dir.MakeDir(folder);
      }
    }
    const std::string listing = dir.Listing();
    PosixInterruptionUndo undo;
    ScriptedHost host{undo};
    DirectoriesInDir directories(dir.path());
    Channels channels(host, undo, directories);

    EXPECT_EQ(c.number, FailureNumber([&] { channels.OpenBinary(c.name, 1); }));
    if (c.number == 0) {
      const std::string expected = c.read;
      std::string bytes(expected.size(), '\0');
      ASSERT_EQ(expected.size(), static_cast<std::size_t>(channels.LengthOf(1)));
      ReadOnce(channels, 1, 1,
               std::span(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size()));
      EXPECT_EQ(expected, bytes);
    }
    channels.CloseAll();
    EXPECT_EQ(listing, dir.Listing());
    for (const HostAccess access : host.accesses) {
      EXPECT_EQ(HostAccess::kReadOnly, access);
    }
  }
}

TEST_F(ScriptedChannelsTest, AppendToAFileStillLockedByAnotherFailsWithPermissionDenied) {
  dir_.Write("out.bas", "kept");
  host_.lock_answer = HostCondition::kLocked;
  Channels channels(host_, undo_, directories_);
  EXPECT_EQ(70, FailureNumber([&] { channels.OpenAppend("OUT.BAS", 1); }));
  EXPECT_EQ(0, host_.open_handles);
  EXPECT_EQ(0, FailureNumber([&] { channels.OpenBinary("OUT.BAS", 1); }));  // reading needs no lock
  channels.CloseAll();
  EXPECT_EQ("kept", dir_.Read("out.bas"));
}

TEST_F(ScriptedChannelsTest, CreationFailuresHaveTheirOwnNumbers) {
  using C = HostCondition;
  struct Case {
    const char* what;
    std::optional<C> create;
    int number;
  };
  const Case cases[] = {
      {"directory full", C::kNoRoom, 67},
      {"file not found at creation", C::kFileMissing, 53},
      {"created, then missing again", std::nullopt, 53},
      {"refused", C::kAccessRefused, 75},
      {"read-only file system", C::kLocked, 70},
  };
  for (const auto& c : cases) {
    host_.open_answers = {{HostAccess::kReadWrite, C::kFileMissing}};
    host_.create_answer = c.create;
    Channels channels(host_, undo_, directories_);
    EXPECT_EQ(c.number, FailureNumber([&] { channels.OpenAppend("NEW.BAS", 1); })) << c.what;
  }
}

TEST_F(ScriptedChannelsTest, WorkingDirectoryThatIsGoneIsAMissingPathForRelativeNamesOnly) {
  directories_.RemoveWorkingDirectory();
  Channels channels(host_, undo_, directories_);
  EXPECT_EQ(76, FailureNumber([&] { channels.OpenAppend("NEW.BAS", 1); }));
  dir_.Write("OLD.COM", "x");
  EXPECT_EQ(76, FailureNumber([&] { channels.OpenBinary("C:OLD.COM", 1); }));
  EXPECT_EQ("OLD.COM", dir_.Listing());
  // A name from the root needs no working directory.
  const std::string from_root = "C:" + dir_.path() + "\\";
  EXPECT_EQ(0, FailureNumber([&] { channels.OpenAppend(from_root + "NEW.BAS", 1); }));
  EXPECT_EQ(0, FailureNumber([&] { channels.OpenBinary(from_root + "OLD.COM", 2); }));
  EXPECT_EQ("NEW.BAS OLD.COM", dir_.Listing());
}

}  // namespace
}  // namespace zembrax
