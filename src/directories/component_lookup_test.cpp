#include "directories/component_lookup.h"

#include <gtest/gtest.h>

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

// The entry component means, "none", or "error N".
std::string Meant(MemoryDirectories& directories, const std::string& directory,
                  const std::string& component) {
  return testing::TextOrFailure(
      [&] { return EntryMeant(directories, directory, component).value_or("none"); });
}

// A folder with twins of PROG.COM (a directory among them), a lone twin of
// DATA.BAS, and names that only begin like PROG.COM.
MemoryDirectories Sample() {
  MemoryDirectories directories("/w");
  for (const char* file : {"prog.com", "PROG.COM", "Prog.com", "prog.co", "prog.comx", "PROG",
                           "data.Bas", "x.bas", "X.bas"}) {
    directories.AddFile(file);
  }
  directories.AddDirectory("pRoG.cOm");
  return directories;
}

TEST(ComponentLookup, NamesEveryTwinAndMeansOnlyOne) {
  MemoryDirectories directories = Sample();
  struct Case {
    const char* directory;
    const char* component;
    const char* named;  // every entry the component names
    const char* meant;  // the one an open takes
  };
  const Case cases[] = {
      // The exact spelling and its twins, the directory too, in byte order.
      {"/w", "PROG.COM", "PROG.COM Prog.com pRoG.cOm prog.com", "PROG.COM"},
      {"/w", "DATA.BAS", "data.Bas", "data.Bas"},  // a lone twin
      {"/w", "X.BAS", "X.bas x.bas", "error 64"},  // twins, none exact
      {"/w", "PROG", "PROG", "PROG"},              // no prefix of a longer name
      {"/w", "prog.com", "", "prog.com"},          // an exact spelling is taken as it is
      {"/w", "NONE", "", "none"},
      {"/missing", "PROG.COM", "", "none"},
      {"/w/PROG", "X", "", "none"},  // a file lists nothing
      {"/", "W", "w", "w"},          // the root holds the working directory
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.named, Spellings(EntriesNamed(directories, c.directory, c.component)))
        << c.directory << " " << c.component;
    EXPECT_EQ(c.meant, Meant(directories, c.directory, c.component))
        << c.directory << " " << c.component;
  }
}

TEST(ComponentLookup, JoinsPathsBelowTheRootWithOneSlash) {
  EXPECT_EQ("/x", HostPathIn("/", "x"));
  EXPECT_EQ("/a/b/x", HostPathIn("/a/b", "x"));
}

}  // namespace
}  // namespace zembrax
