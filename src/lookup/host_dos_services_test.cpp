#include "lookup/host_dos_services.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "directories/posix_host_directories.h"
#include "lookup/dos_find_calls.h"
#include "lookup/transfer_area.h"
#include "support/child.h"
#include "support/directories_in_dir.h"
#include "support/memory_directories.h"
#include "support/temp_dir.h"
#include "support/transfer_area_name.h"

namespace zembrax {
namespace {

using testing::ChildLimits;
using testing::DirectoriesInDir;
using testing::FoundName;
using testing::MemoryDirectories;
using testing::RunInChild;
using testing::TempDir;

std::string Ended(dos::FindCode code) { return "|" + std::to_string(static_cast<int>(code)); }

// Every entry a find over name delivers, "NAME:attribute" in hex each, in
// byte order (the host keeps entries in an order of its own), then "|" and
// the code that ended the search.
std::string FindAll(DosFindCalls& dos, const std::string& name,
                    std::uint8_t mask = dos::kEveryAttribute) {
  TransferArea area;
  dos.SetTransferArea(area);
  std::vector<std::string> entries;
  dos::FindCode code = dos.FindFirst(name + '\0', mask);
  for (int guard = 0; code == dos::FindCode::kFound && guard < 1000; ++guard) {
    char attribute[8];
    std::snprintf(attribute, sizeof attribute, "%02X", area.found_attribute());
    entries.push_back(FoundName(area) + ":" + attribute + " ");
    code = dos.FindNext();
  }
  std::sort(entries.begin(), entries.end());
  std::string found;
  for (const std::string& entry : entries) {
    found += entry;
  }
  return found + Ended(code);
}

// A directory with files, directories and names that are no 8.3 names.
void MakeSample(const TempDir& dir) {
  dir.Write("PROG.COM", "upper");
  dir.Write("prog.com", "lower");  // a case twin: found beside PROG.COM
  dir.Write("b.com", "");
  dir.Write("readme", "");
  dir.MakeDir("DIR.COM");
  dir.Write("Sub/inner.com", "");
  // Nine letters before the dot, one more than an 8.3 name holds. This name and the four written
  // after it appear in none of the expected results.
  dir.Write("longname1.com", "");
  dir.Write("two.dots.com", "");
  dir.Write(".hidden", "");
  dir.Write("PROG.", "");
  dir.Write("tab\t.com", "");
  // A link that leads nowhere is not seen.
  EXPECT_EQ(0, symlink("NOWHERE", (dir / "GONE.COM").c_str()));
  // The target is relative to the link's own directory. A link that leads to a file is found as
  // that file would be, with attribute 20.
  EXPECT_EQ(0, symlink("b.com", (dir / "LINK.COM").c_str()));
}

TEST(HostDosServices, FindsWhatTheNameSelects) {
  TempDir dir;
  MakeSample(dir);
  struct Case {
    const char* name;
    std::uint8_t mask;
    const char* found;
  } cases[] = {
      // Lower-case names come back upper case.
      {"*.COM", dos::kEveryAttribute,
       "B.COM:20 DIR.COM:10 LINK.COM:20 PROG.COM:20 PROG.COM:20 |18"},
      {"*.*", dos::kEveryAttribute,
       "B.COM:20 DIR.COM:10 LINK.COM:20 PROG.COM:20 PROG.COM:20 README:20 SUB:10 |18"},
      {"*", dos::kEveryAttribute, "README:20 SUB:10 |18"},
      // Directories only when asked for.
      {"*.*", 0, "B.COM:20 LINK.COM:20 PROG.COM:20 PROG.COM:20 README:20 |18"},
      {"prog.com", dos::kEveryAttribute, "PROG.COM:20 PROG.COM:20 |18"},  // and its twin
      {"C:PROG.COM", dos::kEveryAttribute, "PROG.COM:20 PROG.COM:20 |18"},
      {"sub\\*.com", dos::kEveryAttribute, "INNER.COM:20 |18"},
      {"SUB/INNER.*", dos::kEveryAttribute, "INNER.COM:20 |18"},
      {"SUB\\..\\B.COM", dos::kEveryAttribute, "B.COM:20 |18"},
      {"SUB\\", dos::kEveryAttribute, "|18"},
      {"NOTHING.COM", dos::kEveryAttribute, "|18"},
      {"LONGNAME1.COM", dos::kEveryAttribute, "|18"},  // cut to LONGNAME.COM, which is not there
      {"TAB\t.COM", dos::kEveryAttribute, "|18"},
      {"", dos::kEveryAttribute, "|18"},
      {"MISSING\\*.COM", dos::kEveryAttribute, "|3"},
      {"PROG.COM\\*.*", dos::kEveryAttribute, "|3"},  // a file is no directory
      {"*\\INNER.COM", dos::kEveryAttribute, "|3"},   // wildcards only in the last component
      {"A:*.COM", dos::kEveryAttribute, "|3"},        // no drive A
  };
  for (const auto& c : cases) {
    DirectoriesInDir directories(dir.path(), HostEncoding::kBytes);
    HostDosServices dos(directories);
    EXPECT_EQ(c.found, FindAll(dos, c.name, c.mask)) << c.name;
  }
}

TEST(HostDosServices, RelativeNamesFollowTheProcessWorkingDirectory) {
  // The working directory belongs to the whole process, so the change is made in a child and the
  // other tests keep theirs.
  TempDir dir;
  dir.Write("sub/PROG.COM", "");
  const int code = RunInChild([&] {
    // Exit code 2 tells a failed preparation from a wrong find, which gives 1.
    if (chdir((dir / "sub").c_str()) != 0) {
      return 2;
    }
    PosixHostDirectories directories(HostEncoding::kBytes);
    HostDosServices dos(directories);
    return FindAll(dos, "*.COM") == "PROG.COM:20 |18" &&
                   FindAll(dos, "..\\SUB\\*.COM") == "PROG.COM:20 |18"
               ? 0
               : 1;
  });
  EXPECT_EQ(0, code);
}

// Host names spelt in UTF-8 beside bytes that are no UTF-8: a UTF-8 locale
// sees each name as its CP437 bytes, any other locale as the host's bytes.
TEST(HostDosServices, SeesHostNamesAsTheLocaleSpellsThem) {
  TempDir dir;
  dir.Write("\u00C7.COM", "");               // Ç, CP437 80h
  dir.Write("caf\u00E9caf\u00E9.com", "");   // eight characters in ten bytes
  dir.Write("\u65E5\u672C.COM", "");         // no CP437 form
  // In CP437 the byte 82h is é, so under UTF-8 a search for "\x82.COM" asks for é.COM, which is
  // not there, and this file stays unseen. Under kBytes the same search finds it.
  dir.Write("\x82.COM", "");                 // a lone byte: no UTF-8
  // Comes back as "\x82T\x82": the t is upper-cased, the accented letters are not.
  dir.Write("\u00E9t\u00E9/INNER.COM", "");  // a directory beyond ASCII
  // Split where a hex escape would run on into the next letter.
  const std::string cafe =
      "CAF\x82"
      "CAF\x82.COM:20 ";
  struct Case {
    HostEncoding encoding;
    std::string name;
    std::string found;
  } cases[] = {
      // In host byte order: "c" before the lead byte of "Ç".
      {HostEncoding::kUtf8, "*.COM", cafe + "\x80.COM:20 |18"},
      {HostEncoding::kUtf8, "*.*", cafe + "\x80.COM:20 \x82T\x82:10 |18"},
      {HostEncoding::kUtf8, "\x80.COM", "\x80.COM:20 |18"},
      {HostEncoding::kUtf8, "\x82t\x82\\*.COM", "INNER.COM:20 |18"},
      {HostEncoding::kUtf8, "\x82.COM", "|18"},
      // Bytes: the ten-byte name is too long, the others are bytes as they are.
      {HostEncoding::kBytes, "*.COM",
       "\x82.COM:20 \xC3\x87.COM:20 \xE6\x97\xA5\xE6\x9C\xAC.COM:20 |18"},
      {HostEncoding::kBytes, "\x82.COM", "\x82.COM:20 |18"},
      {HostEncoding::kBytes, "\xC3\xA9t\xC3\xA9\\*.COM", "INNER.COM:20 |18"},
  };
  for (const auto& c : cases) {
    DirectoriesInDir directories(dir.path(), c.encoding);
    HostDosServices dos(directories);
    EXPECT_EQ(c.found, FindAll(dos, c.name)) << c.name;
  }
}

// Relative names go below the working directory as the host spells it, even
// where the name rules could not spell it; only the name's own components are
// judged and seen in CP437.
TEST(HostDosServices, AWorkingDirectoryIsFollowedHoweverItIsSpelt) {
  TempDir dir;
  dir.Write("d\u00E9j\u00E0/PROG.COM", "");
  dir.Write("\u65E5\u672C/PROG.COM", "");
  dir.Write("a\\b/PROG.COM", "");
  // An empty decoy: were the backslash in "a\b" taken for a separator, the find would land here
  // and answer "|18" instead of PROG.COM.
  dir.MakeDir("a/b");
  struct Case {
    std::string folder;
    HostEncoding encoding;
    std::string name;
    std::string found;
  } cases[] = {
      {"d\u00E9j\u00E0", HostEncoding::kUtf8, "*.COM", "PROG.COM:20 |18"},
      {"d\u00E9j\u00E0", HostEncoding::kUtf8, "..\\D\x82J\x85\\*.COM", "PROG.COM:20 |18"},
      {"\u65E5\u672C", HostEncoding::kUtf8, "*.COM", "PROG.COM:20 |18"},
      {"\u65E5\u672C", HostEncoding::kUtf8, "..\\*.*", "A:10 D\x82J\x85:10 |18"},
      {"\u65E5\u672C", HostEncoding::kBytes, "*.COM", "PROG.COM:20 |18"},
      {"a\\b", HostEncoding::kBytes, "*.COM", "PROG.COM:20 |18"},  // not a/b
  };
  for (const auto& c : cases) {
    DirectoriesInDir directories(dir / c.folder, c.encoding);
    HostDosServices dos(directories);
    EXPECT_EQ(c.found, FindAll(dos, c.name)) << c.folder << " " << c.name;
  }
}

TEST(HostDosServices, ANameFromTheRootNeedsNoWorkingDirectory) {
  TempDir dir;
  dir.Write("abs/S.COM", "");
  const std::string absolute = dir / "abs";
  const int code = RunInChild([&] {
    // Entering a directory and then removing it leaves the child with a working directory that no
    // longer has a path.
    if (mkdir((dir / "g").c_str(), 0700) != 0 || chdir((dir / "g").c_str()) != 0 ||
        rmdir((dir / "g").c_str()) != 0) {
      return 2;
    }
    PosixHostDirectories directories(HostEncoding::kBytes);
    HostDosServices dos(directories);
    const bool absolute_found = FindAll(dos, absolute + "/*.COM") == "S.COM:20 |18" &&
                                FindAll(dos, "C:" + absolute + "/S.COM") == "S.COM:20 |18";
    // Asked of the same service after the finds from the root succeeded, so those must not leave
    // behind a directory that relative names could use. "C:" before a relative name changes
    // nothing.
    const bool relative_missing = FindAll(dos, "*.COM") == "|3" && FindAll(dos, "C:S.COM") == "|3";
    return absolute_found && relative_missing ? 0 : 1;
  });
  EXPECT_EQ(0, code) << "after its working directory went, a find from the root still works";
}

TEST(HostDosServices, MarksWhatTheUserMayNotWrite) {
  TempDir dir;
  dir.Write("LOCKED.COM", "");
  dir.Write("OPEN.COM", "");
  dir.MakeDir("KEEP.COM");
  chmod((dir / "LOCKED.COM").c_str(), 0444);
  chmod((dir / "KEEP.COM").c_str(), 0555);
  chmod((dir / "OPEN.COM").c_str(), 0666);  // the files are root's: others must be let in
  // A missing write permission adds 1 to the attribute: 10 becomes 11 for the directory, 20
  // becomes 21 for the file.
  const std::string expected = "KEEP.COM:11 LOCKED.COM:21 OPEN.COM:20 |18";
  // Root may write whatever the mode bits say, so the marks show only after root rights are
  // dropped.
  const int code = RunInChild(
      [&] {
        DirectoriesInDir directories(dir.path(), HostEncoding::kBytes);
        HostDosServices dos(directories);
        return FindAll(dos, "*.COM") == expected ? 0 : 1;
      },
      ChildLimits{.drop_root = true, .file_size_limit = {}});
  EXPECT_EQ(0, code) << "without root rights the find should give " << expected;
}

TEST(HostDosServices, ADirectoryThatCannotBeListedIsAMissingPath) {
  TempDir dir;
  dir.Write("SHUT/PROG.COM", "");
  // With no permission bits the directory exists but cannot be read, and the answer is 3, not the
  // 18 of an empty one. Root could still list it, hence the child below.
  chmod((dir / "SHUT").c_str(), 0);
  const int code = RunInChild(
      [&] {
        DirectoriesInDir directories(dir.path(), HostEncoding::kBytes);
        HostDosServices dos(directories);
        return FindAll(dos, "SHUT\\*.COM") == "|3" ? 0 : 1;
      },
      ChildLimits{.drop_root = true, .file_size_limit = {}});
  EXPECT_EQ(0, code);
}

// The name a find delivered, or "error|" and its code.
std::string Found(dos::FindCode code, const TransferArea& area) {
  return code == dos::FindCode::kFound ? FoundName(area) : "error" + Ended(code);
}

// The finds below read a tree in memory, whose entries come in byte order.
TEST(HostDosServices, EachTransferAreaCarriesItsOwnSearch) {
  MemoryDirectories directories("/w");
  for (const char* file : {"A1.COM", "A2.COM", "sub/B1.COM", "sub/B2.COM"}) {
    directories.AddFile(file);
  }
  HostDosServices dos(directories);
  TransferArea first_area;
  TransferArea second_area;

  dos.SetTransferArea(first_area);
  EXPECT_EQ("A1.COM",
            Found(dos.FindFirst(std::string("A*.COM\0", 7), dos::kEveryAttribute), first_area));
  dos.SetTransferArea(second_area);
  EXPECT_EQ("B1.COM", Found(dos.FindFirst(std::string("SUB\\B*.COM\0", 11), dos::kEveryAttribute),
                            second_area));
  dos.SetTransferArea(first_area);
  EXPECT_EQ("A2.COM", Found(dos.FindNext(), first_area));
  dos.SetTransferArea(second_area);
  EXPECT_EQ("B2.COM", Found(dos.FindNext(), second_area));
  EXPECT_EQ("error|18", Found(dos.FindNext(), second_area));
  EXPECT_EQ("error|18", Found(dos.FindNext(), second_area)) << "the end stays the end";
}

// A second search in the same directory reads it afresh; the first goes on
// from its own place, behind the second's or ahead of it.
TEST(HostDosServices, TwoSearchesInOneDirectoryEachGoOnFromTheirOwnPlace) {
  MemoryDirectories directories("/w");
  for (const char* file : {"A1.COM", "A2.COM", "A3.COM", "B.COM"}) {
    directories.AddFile(file);
  }
  HostDosServices dos(directories);
  TransferArea first;
  TransferArea second;
  const std::string pattern("A*.COM\0", 7);
  const auto next = [&](TransferArea& area) {
    dos.SetTransferArea(area);
    return Found(dos.FindNext(), area);
  };

  dos.SetTransferArea(first);
  EXPECT_EQ("A1.COM", Found(dos.FindFirst(pattern, dos::kEveryAttribute), first));
  EXPECT_EQ("A2.COM", next(first));
  dos.SetTransferArea(second);
  EXPECT_EQ("A1.COM", Found(dos.FindFirst(pattern, dos::kEveryAttribute), second));
  EXPECT_EQ("A3.COM", next(first)) << "ahead of the second search";
  EXPECT_EQ("A2.COM", next(second)) << "behind the first search";
  EXPECT_EQ("A3.COM", next(second));
  EXPECT_EQ("error|18", next(first));
  EXPECT_EQ("error|18", next(second));
}

// A directory whose reading fails before a match is a missing path, as one
// that cannot be read at all; after one, the search only ends.
TEST(HostDosServices, AReadingThatFailsEndsTheSearch) {
  struct Case {
    std::size_t entries_given;
    const char* found;
  };
  const Case cases[] = {
      {0, "|3"},
      {1, "|3"},  // before its first match
      {2, "A1.COM:20 |18"},
      {3, "A1.COM:20 A2.COM:20 |18"},
      {4, "A1.COM:20 A2.COM:20 |18"},  // reads to its end
  };
  for (const auto& c : cases) {
    MemoryDirectories directories("/w");
    for (const char* file : {"A.TXT", "A1.COM", "A2.COM"}) {
      directories.AddFile(file);
    }
    directories.BreakReading("/w", c.entries_given);
    HostDosServices dos(directories);
    EXPECT_EQ(c.found, FindAll(dos, "A*.COM")) << c.entries_given;
  }
}

// A find first reads the folder as it is now, not as an earlier search in
// it saw it, however the folder is spelt.
TEST(HostDosServices, AFindFirstSeesTheFolderAsItIsNow) {
  TempDir dir;
  dir.Write("OLD.COM", "");
  dir.MakeDir("SUB");
  DirectoriesInDir directories(dir.path(), HostEncoding::kBytes);
  HostDosServices dos(directories);
  EXPECT_EQ("OLD.COM:20 |18", FindAll(dos, "*.COM"));
  ASSERT_EQ(0, rename((dir / "OLD.COM").c_str(), (dir / "NEW.COM").c_str()));
  EXPECT_EQ("NEW.COM:20 |18", FindAll(dos, "*.COM"));
  ASSERT_EQ(0, rename((dir / "NEW.COM").c_str(), (dir / "LAST.COM").c_str()));
  EXPECT_EQ("LAST.COM:20 |18", FindAll(dos, "SUB\\..\\*.COM"));
}

TEST(HostDosServices, FindNextWithNoSearchBegunFindsNoMore) {
  TempDir dir;
  dir.Write("PROG.COM", "");
  DirectoriesInDir directories(dir.path(), HostEncoding::kBytes);
  HostDosServices dos(directories);
  EXPECT_EQ(dos::FindCode::kNoMoreFiles, dos.FindNext()) << "before any area was set";
  TransferArea area;
  dos.SetTransferArea(area);
  EXPECT_EQ(dos::FindCode::kNoMoreFiles, dos.FindNext()) << "in a fresh area";
}

}  // namespace
}  // namespace zembrax
