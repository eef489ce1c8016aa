/*
 * Checks the host directory reader against real files, links and modes in temporary folders.
 * Listings are brought into a fixed order and flattened into one string, so a whole folder is
 * compared at once under each encoding. Checks that need another user or another working directory
 * run in a child process, which reports through its exit code and leaves the test process as it
 * was.
 */
#include "directories/posix_host_directories.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "directories/dos_attributes.h"
#include "support/child.h"
#include "support/temp_dir.h"

namespace zembrax {
namespace {

using testing::ChildLimits;
using testing::RunInChild;
using testing::TempDir;

// "DOS name=host name" of each entry read, blank-separated in the byte order
// of the host names (the host keeps them in an order of its own), or "none".
std::string Listed(PosixHostDirectories& directories, const std::string& host_directory) {
  const std::unique_ptr<EntryStream> stream = directories.Read(host_directory);
  if (!stream) {
    return "none";
  }
  std::vector<HostEntry> entries;
  while (const HostEntry* entry = stream->Next()) {
    // The entry is copied because the stream reuses it for the next name.
    entries.push_back(*entry);
  }
  // Next ends with null on a failure too, so without this check a listing cut short could pass for
  // a complete one.
  EXPECT_FALSE(stream->Failed());
  std::sort(entries.begin(), entries.end(),
            [](const HostEntry& a, const HostEntry& b) { return a.host_name < b.host_name; });
  std::string listed;
  for (const HostEntry& entry : entries) {
    listed += (listed.empty() ? "" : " ") + entry.dos_name + "=" + entry.host_name;
  }
  return listed;
}

TEST(PosixHostDirectories, ReadsEveryEntryWithACp437FormButTheDotSteps) {
  TempDir dir;
  dir.Write("b.com", "");
  dir.Write("B.COM", "");
  dir.Write("\u00E7a.txt", "");  // ça: CP437 87h, and a letter that changes case
  dir.Write("\u65E5.COM", "");   // no CP437 form
  dir.Write("\x82.COM", "");     // a lone byte: no UTF-8
  dir.MakeDir("sub");
  std::filesystem::create_symlink("NOWHERE", dir / "gone");
  struct Case {
    HostEncoding encoding;
    std::string listed;
  };
  // As UTF-8, ç becomes the single byte 87h, and the two names without a CP437 form drop out. As
  // bytes every name stays, with only a-z upper-cased, so ç keeps its bytes C3h A7h. The literals
  // are split before "A.TXT" because A would be read as a further digit of the hexadecimal escape.
  const Case cases[] = {
      {HostEncoding::kUtf8,
       "B.COM=B.COM B.COM=b.com GONE=gone SUB=sub \x87"
       "A.TXT=\u00E7a.txt"},
      {HostEncoding::kBytes,
       "B.COM=B.COM B.COM=b.com GONE=gone SUB=sub \x82.COM=\x82.COM \xC3\xA7"
       "A.TXT=\u00E7a.txt "
       "\xE6\x97\xA5.COM=\u65E5.COM"},
  };
  for (const auto& c : cases) {
    PosixHostDirectories directories(c.encoding);
    EXPECT_EQ(c.listed, Listed(directories, dir.path()));
  }
  PosixHostDirectories directories(HostEncoding::kBytes);
  EXPECT_EQ("none", Listed(directories, dir / "missing"));
  // A plain file cannot be opened as a directory, so it gives no stream, just as a missing path
  // does.
  EXPECT_EQ("none", Listed(directories, dir / "b.com"));
}

TEST(PosixHostDirectories, ALinkThatLeadsNowhereExistsButHasNoAttribute) {
  TempDir dir;
  std::filesystem::create_symlink("NOWHERE", dir / "GONE");
  PosixHostDirectories directories(HostEncoding::kBytes);
  // The two calls differ on purpose: Exists looks at the link itself, AttributeOf at what it leads
  // to.
  EXPECT_TRUE(directories.Exists(dir / "GONE"));
  EXPECT_EQ(std::nullopt, directories.AttributeOf(dir / "GONE"));
  EXPECT_FALSE(directories.Exists(dir / "MISSING"));
  EXPECT_EQ(std::nullopt, directories.AttributeOf(dir / "MISSING"));
}

// DOS's read-only attribute bound every program: a clear owner's write bit
// marks an entry read-only whoever runs, root included.
TEST(PosixHostDirectories, AClearOwnerWriteBitIsReadOnlyForEveryUser) {
  TempDir dir;
  dir.Write("LOCKED.COM", "");
  dir.Write("OTHERS.COM", "");
  dir.Write("OPEN.COM", "");
  dir.MakeDir("KEEP");
  dir.MakeDir("DIR");
  chmod((dir / "LOCKED.COM").c_str(), 0444);
  chmod((dir / "OTHERS.COM").c_str(), 0466);  // others may write, its owner may not
  chmod((dir / "KEEP").c_str(), 0555);
  PosixHostDirectories directories(HostEncoding::kBytes);
  struct Case {
    const char* name;
    std::uint8_t attribute;
  };
  // The read-only bit is added to the kind of entry: 20h + 01h = 21h for LOCKED.COM, 10h + 01h =
  // 11h for KEEP. When root runs the test the access check passes for all five, so the mode alone
  // must mark them.
  const Case cases[] = {
      {"LOCKED.COM", kArchiveAttribute | kReadOnlyAttribute},
      {"OTHERS.COM", kArchiveAttribute | kReadOnlyAttribute},
      {"OPEN.COM", kArchiveAttribute},
      {"KEEP", kDirectoryAttribute | kReadOnlyAttribute},
      {"DIR", kDirectoryAttribute},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.attribute, directories.AttributeOf(dir / c.name)) << c.name;
  }
}

TEST(PosixHostDirectories, WhatTheUserMayNotWriteIsReadOnly) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "needs root, to run as another user than the file's owner";
  }
  TempDir dir;
  dir.Write("THEIRS.COM", "");
  // The owner's write bit is set, so the mode does not mark the file and the read-only bit can
  // come only from the access check.
  chmod((dir / "THEIRS.COM").c_str(), 0644);  // the owner's, who is not the user
  // The other user must be able to search the folder; otherwise stat fails and there is no
  // attribute to compare.
  chmod(dir.path().c_str(), 0755);
  const int code = RunInChild(
      [&] {
        PosixHostDirectories directories(HostEncoding::kBytes);
        return directories.AttributeOf(dir / "THEIRS.COM") ==
                       (kArchiveAttribute | kReadOnlyAttribute)
                   ? 0
                   : 1;
      },
      ChildLimits{.drop_root = true, .file_size_limit = {}});
  EXPECT_EQ(0, code);
}

TEST(PosixHostDirectories, TheWorkingDirectoryIsTheHostsOwnAndNoneWhenGone) {
  testing::TempDir dir;
  // This name has no CP437 form, yet it must come back unchanged, since the working directory is
  // not passed through the encoding.
  dir.MakeDir("\u65E5\u672C");
  dir.MakeDir("gone");
  struct Case {
    std::string folder;
    std::optional<std::string> working_directory;
  };
  const Case cases[] = {
      {"\u65E5\u672C", dir / "\u65E5\u672C"},
      {"gone", std::nullopt},
  };
  for (const auto& c : cases) {
    // The working directory belongs to the whole process, so only a child may change it or lose
    // it.
    const int code = testing::RunInChild([&] {
      if (chdir((dir / c.folder).c_str()) != 0) {
        // Codes 2 and 3 mark a set-up step that failed, to tell it from 1, a wrong answer.
        return 2;
      }
      // The folder is removed after it has been entered, which leaves the child in a directory
      // without a path.
      if (!c.working_directory && rmdir((dir / c.folder).c_str()) != 0) {
        return 3;
      }
      PosixHostDirectories directories(HostEncoding::kBytes);
      return directories.WorkingDirectory() == c.working_directory ? 0 : 1;
    });
    EXPECT_EQ(0, code) << c.folder;
  }
}

}  // namespace
}  // namespace zembrax
