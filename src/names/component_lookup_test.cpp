#include "names/component_lookup.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/failure_number.h"
#include "support/memory_directories.h"

namespace zembrax {
namespace {

using testing::MemoryDirectories;

// The host spellings of entries, blank-separated.
std::string Spellings(const std::vector<HostEntry>& entries) {
  std::string spellings;
  for (const HostEntry& entry : entries) {
    spellings += (spellings.empty() ? "" : " ") + entry.host_name;
  }
  return spellings;
}

// The entry that find answers, "none", or "error N".
std::string Answer(const std::function<std::optional<std::string>()>& find) {
  return testing::TextOrFailure([&] { return find().value_or("none"); });
}

// A folder with twins of PROG.COM (a directory among them), a lone twin of
// DATA.BAS, a file beside a folder spelt exactly, and names that only begin
// like PROG.COM.
MemoryDirectories Sample() {
  MemoryDirectories directories("/w");
  for (const char* file : {"prog.com", "PROG.COM", "Prog.com", "prog.co", "prog.comx", "PROG",
                           "data.Bas", "x.bas", "X.bas"}) {
    directories.AddFile(file);
  }
  directories.AddDirectory("pRoG.cOm");
  directories.AddFile("tool.com");
  directories.AddDirectory("TOOL.COM");
  directories.AddDanglingLink("LINK.COM");
  directories.AddFile("link.com");
  return directories;
}

TEST(ComponentLookup, NamesEveryTwinAndMeansOnlyOne) {
  MemoryDirectories directories = Sample();
  struct Case {
    const char* directory;
    const char* component;
    const char* named;      // every entry the component names
    const char* meant;      // the one an open takes
    const char* only_any;   // the one a read takes on the path
    const char* only_file;  // the one a read takes as the file
  };
  const Case cases[] = {
      // The exact spelling and its twins, the directory too, in byte order.
      {"/w", "PROG.COM", "PROG.COM Prog.com pRoG.cOm prog.com", "PROG.COM", "error 64", "error 64"},
      {"/w", "DATA.BAS", "data.Bas", "data.Bas", "data.Bas", "data.Bas"},  // a lone twin
      {"/w", "X.BAS", "X.bas x.bas", "error 64", "error 64", "error 64"},  // twins, none exact
      // A folder spelt exactly beside the file: no file for a read.
      {"/w", "TOOL.COM", "TOOL.COM tool.com", "TOOL.COM", "error 64", "tool.com"},
      // A link that leads nowhere is no file either.
      {"/w", "LINK.COM", "LINK.COM link.com", "LINK.COM", "error 64", "link.com"},
      {"/w", "PROG", "PROG", "PROG", "PROG", "PROG"},  // no prefix of a longer name
      // An exact spelling is taken as it is.
      {"/w", "prog.com", "", "prog.com", "prog.com", "prog.com"},
      {"/w", "NONE", "", "none", "none", "none"},
      {"/missing", "PROG.COM", "", "none", "none", "none"},
      {"/w/PROG", "X", "", "none", "none", "none"},  // a file lists nothing
      {"/", "W", "w", "w", "w", "w"},                // the root holds the working directory
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.directory) + " " + c.component);
    EXPECT_EQ(c.named, Spellings(EntriesNamed(directories, c.directory, c.component)));
    EXPECT_EQ(c.meant, Answer([&] { return EntryMeant(directories, c.directory, c.component); }));
    EXPECT_EQ(c.only_any, Answer([&] {
                return OnlyEntryNamed(directories, c.directory, c.component, EntryKind::kAny);
              }));
    EXPECT_EQ(c.only_file, Answer([&] {
                return OnlyEntryNamed(directories, c.directory, c.component, EntryKind::kFile);
              }));
  }
}

// Twins read before the failure count for nothing: the directory is as one
// that cannot be read, and only the exact spelling still leads somewhere.
TEST(ComponentLookup, AFolderWhoseReadingFailsNamesNothing) {
  MemoryDirectories directories("/w");
  for (const char* file : {"a.com", "b.com", "B.COM", "c.com", "d.com"}) {
    directories.AddFile(file);
  }
  directories.BreakReading("/w", 3);
  EXPECT_EQ("", Spellings(EntriesNamed(directories, "/w", "A.COM")));
  EXPECT_EQ("none", Answer([&] { return EntryMeant(directories, "/w", "A.COM"); }));
  EXPECT_EQ("B.COM", Answer([&] { return EntryMeant(directories, "/w", "B.COM"); }));
  EXPECT_EQ("B.COM",
            Answer([&] { return OnlyEntryNamed(directories, "/w", "B.COM", EntryKind::kFile); }))
      << "the twins it read no longer count";
}

TEST(ComponentLookup, JoinsPathsBelowTheRootWithOneSlash) {
  EXPECT_EQ("/x", HostPathIn("/", "x"));
  EXPECT_EQ("/a/b/x", HostPathIn("/a/b", "x"));
}

}  // namespace
}  // namespace zembrax
