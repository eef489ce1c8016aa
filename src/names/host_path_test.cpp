#include "names/host_path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "directories/posix_host_directories.h"
#include "support/failure_number.h"
#include "support/memory_directories.h"
#include "support/temp_dir.h"

namespace zembrax {
namespace {

using testing::MemoryDirectories;

constexpr const char* kCwd = "/work";

// The host path of a name inside the working directory, or "error N".
std::string Located(MemoryDirectories& directories, const std::string& name) {
  return testing::TextOrFailure([&] { return HostPathOf(ResolveName(name, kCwd), directories); });
}

TEST(HostPathOf, FindsComponentsWithoutRegardToCase) {
  MemoryDirectories directories(kCwd);
  directories.AddFile("prog.com");
  directories.AddFile("tools/sub/Data.Bas");
  struct Case {
    const char* name;
    const char* host;
  };
  const Case cases[] = {
      {"PROG.COM", "/work/prog.com"},
      {"TOOLS", "/work/tools"},
      {"TOOLS\\SUB\\DATA.BAS", "/work/tools/sub/Data.Bas"},
      {"NEW.BAS", "/work/NEW.BAS"},                    // missing: DOS spelling
      {"TOOLS\\NEW\\X.BAS", "/work/tools/NEW/X.BAS"},  // below a missing directory too
      {"MISSING\\PROG.COM", "/work/MISSING/PROG.COM"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.host, Located(directories, c.name)) << "name: " << c.name;
  }
}

// Names that differ only in case are different files on the host: only the
// exact spelling (upper case) or a single twin is taken, never a pick.
TEST(HostPathOf, TakesTheExactSpellingOrTheOnlyTwin) {
  struct Case {
    const char* what;
    std::vector<const char*> files;
    const char* name;
    const char* host;
  };
  const Case cases[] = {
      {"one twin", {"Prog.com"}, "PROG.COM", "/work/Prog.com"},
      {"two twins, none exact", {"pROG.com", "Prog.com"}, "PROG.COM", "error 64"},
      {"three twins, none exact", {"pRog.com", "Prog.com", "proG.COM"}, "PROG.COM", "error 64"},
      {"the exact spelling beside twins",
       {"pROG.com", "PROG.COM", "Prog.com"},
       "PROG.COM",
       "/work/PROG.COM"},
      {"twins as a directory on the path", {"sub/X.BAS", "Sub/X.BAS"}, "SUB\\X.BAS", "error 64"},
      {"the exact directory beside a twin",
       {"SUB/X.BAS", "sub/X.BAS"},
       "SUB\\X.BAS",
       "/work/SUB/X.BAS"},
      {"twins of another name", {"pROG.com", "Prog.com"}, "OTHER.COM", "/work/OTHER.COM"},
  };
  for (const auto& c : cases) {
    MemoryDirectories directories(kCwd);
    for (const char* file : c.files) {
      directories.AddFile(file);
    }
    EXPECT_EQ(c.host, Located(directories, c.name)) << c.what;
  }
}

TEST(HostPathOf, ResolvesDirectoryParts) {
  MemoryDirectories directories(kCwd);
  directories.AddDirectory("tools");
  EXPECT_EQ("/", Located(directories, "\\"));
  EXPECT_EQ("/", Located(directories, "C:\\"));
  EXPECT_EQ("/work", Located(directories, "C:"));
  EXPECT_EQ("/work/tools", Located(directories, "TOOLS\\"));
  EXPECT_EQ("/", Located(directories, ".."));
}

// The real host: names spelt as the locale says, the working directory kept
// as the host spells it.
class HostPathOnDisk : public ::testing::Test {
 protected:
  // The host path of a name inside the temporary directory.
  std::string Inside(const std::string& name, HostEncoding encoding) const {
    PosixHostDirectories directories(encoding);
    return HostPathOf(ResolveName(name, dir_.path()), directories);
  }

  testing::TempDir dir_;
};

TEST_F(HostPathOnDisk, SpellsNamesAsTheLocaleDoes) {
  dir_.Write("\u00E7o.com", "x");  // ço: CP437 87h, then a letter that changes case
  dir_.Write("\x80.com", "x");     // a lone byte, no UTF-8
  dir_.MakeDir("d\u00E9j\u00E0");
  struct Case {
    HostEncoding encoding;
    std::string name;  // inside the directory
    std::string host;
  };
  const Case cases[] = {
      {HostEncoding::kUtf8, "\x87O.COM", "\u00E7o.com"},
      {HostEncoding::kUtf8, "\x80.COM", "\u00C7.COM"},  // the lone byte is not seen: created anew
      {HostEncoding::kUtf8, "D\x82J\x85\\\x90T\x90.BAS", "d\u00E9j\u00E0/\u00C9T\u00C9.BAS"},
      {HostEncoding::kBytes, "\x80.COM", "\x80.com"},
      {HostEncoding::kBytes, "\xC3\xA7O.COM", "\u00E7o.com"},
      {HostEncoding::kBytes, "\x87O.COM", "\x87O.COM"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dir_ / c.host, Inside(c.name, c.encoding)) << "name: " << c.name;
  }
}

TEST_F(HostPathOnDisk, KeepsTheWorkingDirectoryAsItIsSpelt) {
  dir_.Write("\u65E5\u672C/prog.com", "x");
  dir_.Write("a\\b/x.com", "x");
  dir_.MakeDir("a/b");
  const std::string japan = dir_ / "\u65E5\u672C";
  struct Case {
    std::string name;
    std::string cwd;
    HostEncoding encoding;
    std::string host;
  };
  const Case cases[] = {
      {"PROG.COM", japan, HostEncoding::kUtf8, japan + "/prog.com"},
      {"NEW.BAS", japan, HostEncoding::kUtf8, japan + "/NEW.BAS"},
      {"..\\A\\B", japan, HostEncoding::kUtf8, dir_ / "a/b"},
      {"PROG.COM", japan, HostEncoding::kBytes, japan + "/prog.com"},
      {"X.COM", dir_ / "a\\b", HostEncoding::kBytes, dir_ / "a\\b/x.com"},  // one folder
  };
  for (const auto& c : cases) {
    PosixHostDirectories directories(c.encoding);
    EXPECT_EQ(c.host, HostPathOf(ResolveName(c.name, c.cwd), directories)) << "name: " << c.name;
  }
}

}  // namespace
}  // namespace zembrax
