/*
 * Runs FSEARCH against two kinds of DOS find service and compares the count it leaves.
 * HostDosServices over a tree in memory or a temporary directory checks the path from a typed name
 * through folder lookup, pattern and attribute to the count. ScriptedDos hands back prepared
 * attributes and codes instead, which reaches combinations of bits a host tree may not offer and
 * records how many calls were made. Since FSEARCH changes the name it is given, every search here
 * starts from a string of its own.
 */
#include "lookup/fsearch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "directories/posix_host_directories.h"
#include "lookup/host_dos_services.h"
#include "support/child.h"
#include "support/directories_in_dir.h"
#include "support/failure_number.h"
#include "support/memory_directories.h"
#include "support/scripted_dos.h"
#include "support/temp_dir.h"

namespace zembrax {
namespace {

using testing::ChildLimits;
using testing::DirectoriesInDir;
using testing::MemoryDirectories;
using testing::RunInChild;
using testing::ScriptedDos;
using testing::TempDir;

// Takes the name by value, so the zero byte that FSEARCH appends stays in this copy and a caller
// can pass a literal.
std::int16_t CountIn(HostDirectories& directories, std::string name) {
  HostDosServices dos(directories);
  DirectorySearch search(dos);
  std::int16_t count = 0;
  search.FSEARCH(name, count);
  return count;
}

// Case twins are treated by where they stand: as the last component each twin is an entry and is
// counted, but in the folder part they make the folder lookup fail, so the find answers path not
// found and the count is 0.
TEST(DirectorySearch, CountsMatchingEntries) {
  struct Case {
    const char* what;
    std::vector<const char*> files;
    std::vector<const char*> directories;
    const char* name;
    std::int16_t count;
  } cases[] = {
      {"one file", {"PROG.COM"}, {}, "PROG.COM", 1},
      {"a file stored in lower case", {"prog.com"}, {}, "PROG.COM", 1},
      {"no match", {"OTHER.COM"}, {}, "PROG.COM", 0},
      {"only a directory", {}, {"PROGS.COM"}, "PROGS.COM", 0},
      {"a file between directories", {"B.COM"}, {"A.COM", "C.COM"}, "*.COM", 1},
      {"a directory first", {"B.COM"}, {"A.COM"}, "*.COM", 1},
      {"a directory last", {"A.COM"}, {"B.COM"}, "*.COM", 1},
      {"two files", {"A.COM", "b.com"}, {}, "*.COM", 2},
      {"a wildcard in the middle", {"PROG.COM", "PRAG.COM", "PRAGMA.COM"}, {}, "PR?G.COM", 2},
      {"a missing directory part", {"PROG.COM"}, {}, "NOSUCH\\PROG.COM", 0},
      {"a directory part stored in lower case", {"sub/prog.com"}, {}, "SUB\\PROG.COM", 1},
      {"a file as directory part", {"PROG.COM"}, {}, "PROG.COM\\PROG.COM", 0},
      {"names that are no 8.3 names", {"longfilename.com", "a.b.com"}, {}, "*.COM", 0},
      {"the exact spelling and a case twin", {"PROG.COM", "Prog.com"}, {}, "PROG.COM", 2},
      {"case twins, none exact", {"pRog.com", "Prog.com", "proG.COM"}, {}, "PROG.COM", 3},
      {"one twin in mixed case", {"Prog.Com"}, {}, "PROG.COM", 1},
      {"case twins as the directory part",
       {"sub/PROG.COM", "Sub/PROG.COM"},
       {},
       "SUB\\PROG.COM",
       0},
      {"the exact directory part beside its twin, which the input's open refuses",
       {"SUB/PROG.COM", "sub/PROG.COM"},
       {},
       "SUB\\PROG.COM",
       0},
      {"an unknown drive", {"PROG.COM"}, {}, "A:PROG.COM", 0},
  };
  for (const auto& c : cases) {
    // A new tree for each case, since entries left from an earlier one would match the wildcards
    // too.
    MemoryDirectories directories;
    for (const char* file : c.files) {
      directories.AddFile(file);
    }
    for (const char* directory : c.directories) {
      directories.AddDirectory(directory);
    }
    EXPECT_EQ(c.count, CountIn(directories, c.name)) << c.what;
  }
}

TEST(DirectorySearch, CountsUpToOneHundredAndOneMore) {
  struct Case {
    int files;
    // The loop leaves off as soon as the count exceeds 100, so 101 files and 150 files both give
    // 101.
    std::int16_t count;
  } cases[] = {{99, 99}, {100, 100}, {101, 101}, {150, 101}};
  for (const auto& c : cases) {
    MemoryDirectories directories;
    for (int i = 0; i < c.files; ++i) {
      directories.AddFile("F" + std::to_string(i) + ".COM");
    }
    // Matches the wildcard but is a plain directory: were it counted, the case of 100 files would
    // give 101.
    directories.AddDirectory("SUB.COM");
    EXPECT_EQ(c.count, CountIn(directories, "*.COM")) << c.files << " files";
  }
}

TEST(DirectorySearch, AppendsOneZeroByteToTheName) {
  TempDir dir;
  dir.Write("PROG.COM", "");
  // One name that is found, one without a match and one with a missing folder: the zero is
  // appended before the find, so it stays whatever the find answers.
  for (const std::string typed : {"PROG.COM", "NONE.COM", "MISSING\\X.COM"}) {
    DirectoriesInDir directories(dir.path(), HostEncoding::kBytes);
    HostDosServices dos(directories);
    DirectorySearch search(dos);
    std::string name = typed;
    std::int16_t count = 0;
    search.FSEARCH(name, count);
    // Compares lengths as well, so a missing zero or a second one fails.
    EXPECT_EQ(typed + '\0', name);
  }
}

// The name shares the program's 64 KiB data segment with its 256-byte
// prefix and the 127-byte transfer area.
TEST(DirectorySearch, ANameTooLongForTheDataSegmentIsOutOfStringSpace) {
  TempDir dir;
  DirectoriesInDir directories(dir.path(), HostEncoding::kBytes);
  // 65536 - 256 - 127 - 1 = 65152 bytes; with its zero the name takes 65153, which just fits, and
  // one byte more throws.
  constexpr std::size_t kLongest = 0x10000 - 0x100 - 127 - 1;
  struct Case {
    std::size_t length;
    int failure;  // 0 when searched
  } cases[] = {{kLongest, 0}, {kLongest + 1, 14}, {0x10000, 14}};
  for (const auto& c : cases) {
    HostDosServices dos(directories);
    DirectorySearch search(dos);
    std::string name(c.length, 'A');
    // A value no search gives: it is still there after a throw, because the length is checked
    // before the count is written.
    std::int16_t count = -1;
    EXPECT_EQ(c.failure, testing::FailureNumber([&] { search.FSEARCH(name, count); }))
        << c.length << " bytes";
    EXPECT_EQ(c.failure == 0 ? 0 : -1, count) << c.length << " bytes";
  }
}

// The plain directory test compares the whole attribute with 10h, so the read-only bit, making it
// 11h, turns the directory into a counted entry.
TEST(DirectorySearch, CountsADirectoryWithMoreAttributeBits) {
  TempDir dir;
  dir.MakeDir("PROGS.COM");
  chmod((dir / "PROGS.COM").c_str(), 0555);  // read-only: its owner's write bit is clear
  // Root may write whatever the mode says, so the directory only shows as read-only to a child
  // without root rights; the count comes back as the child's result.
  const int count = RunInChild(
      [&] {
        DirectoriesInDir directories(dir.path());
        return CountIn(directories, "PROGS.COM");
      },
      ChildLimits{.drop_root = true, .file_size_limit = {}});
  EXPECT_EQ(1, count);
}

constexpr int kCode = ScriptedDos::kErrorCode;

TEST(DirectorySearch, CountsEveryEntryButPlainDirectories) {
  struct Case {
    const char* what;
    // Values from kCode up are error codes, the rest attributes of found entries. For 10h, 10h,
    // 20h, 10h the first find sets 0, the next is skipped, 20h makes it 1 and the last is skipped.
    std::vector<int> answers;
    std::int16_t count;
  } cases[] = {
      {"path not found", {kCode + 3}, 0},
      {"no file found", {kCode + 18}, 0},
      {"one plain directory", {0x10}, 0},
      {"directories with further bits", {0x11, 0x12, 0x30, 0x14}, 4},
      {"hidden, system and read-only files", {0x02, 0x04, 0x01, 0x27}, 4},
      {"plain directories around a file", {0x10, 0x10, 0x20, 0x10}, 1},
      {"a file first", {0x20, 0x10, 0x20}, 2},
  };
  for (const auto& c : cases) {
    ScriptedDos dos(c.answers);
    DirectorySearch search(dos);
    std::string name = "PROG.COM";
    std::int16_t count = 0;
    search.FSEARCH(name, count);
    EXPECT_EQ(c.count, count) << c.what;
  }
}

TEST(DirectorySearch, StopsAskingOnceTheCountPassesOneHundred) {
  // Far more entries than the cap, so that the search ends by its own count and not because the
  // answers ran out.
  ScriptedDos dos(std::vector<int>(500, 0x20));
  DirectorySearch search(dos);
  std::string name = "*.COM";
  std::int16_t count = 0;
  search.FSEARCH(name, count);
  EXPECT_EQ(101, count);
  // Set the area, find first, then 100 finds next.
  EXPECT_EQ(102u, dos.calls().size());
}

}  // namespace
}  // namespace zembrax
