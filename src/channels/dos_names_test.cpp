#include "channels/dos_names.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "errors/failure.h"
#include "support/child.h"
#include "support/temp_dir.h"

namespace zembrax {
namespace {

constexpr const char* kCwd = "/home/ann";

int FailureOf(const std::string& name, const std::string& cwd = kCwd) {
  try {
    FullDosName(name, cwd);
  } catch (const Failure& failure) {
    return failure.number();
  }
  return 0;
}

TEST(FullDosName, ResolvesValidNames) {
  struct Case {
    const char* name;
    const char* cwd;
    const char* full;
  };
  const Case cases[] = {
      {"prog.com", kCwd, "C:\\home\\ann\\PROG.COM"},  // relative, upper-cased
      {"C:\\TOOLS\\X.BAS", kCwd, "C:\\TOOLS\\X.BAS"},
      {"/tools/x.bas", kCwd, "C:\\TOOLS\\X.BAS"},  // slash separates too
      {"c:sub/x", kCwd, "C:\\home\\ann\\SUB\\X"},  // drive without root: current directory
      {"..\\X", kCwd, "C:\\home\\X"},              // ".." reaches into the current directory
      {".\\A\\.\\B", kCwd, "C:\\home\\ann\\A\\B"},
      {"A\\..\\B", kCwd, "C:\\home\\ann\\B"},
      {"LONGNAME1", kCwd, "C:\\home\\ann\\LONGNAME.1"},  // ninth character starts the extension
      {"ABCDEFGHIJKL", kCwd, "C:\\home\\ann\\ABCDEFGH.IJK"},
      {"PROG.BASIC", kCwd, "C:\\home\\ann\\PROG.BAS"},  // extension cut to three
      {"PROG.", kCwd, "C:\\home\\ann\\PROG"},           // trailing dot: empty extension
      {"MY PROG.COM", kCwd, "C:\\home\\ann\\MY PROG.COM"},
      {"\\", kCwd, "C:\\"},
      {"C:", kCwd, "C:\\home\\ann"},
      {"", kCwd, "C:\\home\\ann"},
      {"..", kCwd, "C:\\home"},
      {"..\\..", kCwd, "C:\\"},
      {"C:\\TOOLS\\", kCwd, "C:\\TOOLS"},  // trailing separator names the directory
      {"X", "/", "C:\\X"},
      {"x", "/Mixed Case/long-directory-name", "C:\\Mixed Case\\long-directory-name\\X"},
      {"\xE9t\xE9.bas", kCwd, "C:\\home\\ann\\\xE9T\xE9.BAS"},  // only a-z change case
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.full, FullDosName(c.name, c.cwd)) << "name: " << c.name;
  }
}

TEST(FullDosName, RejectsBadNames) {
  struct Case {
    std::string name;
    int number;
  };
  const Case cases[] = {
      {"LONGNAME1.BAS", 64},  // the real dot is a second dot
      {".BAS", 64},           // a dot followed by other characters starts a component
      {"..X", 64},
      {"...", 64},
      {"A\\...\\B", 64},
      {"A.B.C", 64},
      {"PROG*.COM", 64},
      {"PROG?.COM", 64},
      {"A\"B", 64},
      {"A+B", 64},
      {"A,B", 64},
      {"X\\A:B", 64},  // a colon only right after a drive letter
      {"AB:C", 64},
      {"1:X", 64},
      {"A;B", 64},
      {"A<B", 64},
      {"A=B", 64},
      {"A>B", 64},
      {"A[B", 64},
      {"A]B", 64},
      {"A|B", 64},
      {std::string("A\tB"), 64},
      {std::string("A\x1F"), 64},
      {std::string("A\0B", 3), 64},
      {"A\\\\B", 64},      // empty component
      {"\\..", 64},        // above the root
      {"..\\..\\..", 64},  // above the root through the current directory
      {"D:X", 68},         // only drive C: exists
      {"d:\\X", 68},
      {"Z:*", 68},  // the drive is judged before the components
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.number, FailureOf(c.name)) << "name: " << c.name;
  }
}

TEST(FullDosName, LimitsTheFullNameTo129Characters) {
  std::string path = "C:";
  for (int i = 0; i < 13; ++i) {
    path += "\\ABCDEFGH";
  }
  ASSERT_EQ(119U, path.size());
  const std::string longest = path + "\\ABCDE.FGH";
  ASSERT_EQ(129U, longest.size());
  EXPECT_EQ(longest, FullDosName(longest, kCwd));
  EXPECT_EQ(64, FailureOf(path + "\\ABCDEF.GHI"));  // 130
  EXPECT_EQ(64, FailureOf(path + "\\ABCDEFGHIJ"));  // 130 once the ninth character gets its dot
  // A relative name is judged without the host's working directory.
  EXPECT_EQ(0, FailureOf(longest.substr(3), "/" + std::string(200, 'd')));
  // ".." takes its component back off the length.
  EXPECT_EQ(0, FailureOf(longest + "\\..\\ABCDE.FGH"));
}

TEST(FullDosName, RefusesAWorkingDirectoryFolderWithABackslashOnlyWhenTheNameKeepsIt) {
  EXPECT_EQ(76, FailureOf("X", "/tmp/a\\b"));
  EXPECT_EQ(76, FailureOf("..\\A\\..\\X", "/tmp/a\\b/c"));
  EXPECT_EQ(64, FailureOf("X*", "/tmp/a\\b"));  // the name rules come first
  EXPECT_EQ("C:\\tmp\\X", FullDosName("..\\X", "/tmp/a\\b"));
  EXPECT_EQ("C:\\X", FullDosName("\\X", "/tmp/a\\b"));
}

class HostPathOfTest : public ::testing::Test {
 protected:
  // The full DOS name of a path inside the temporary directory.
  std::string Full(const std::string& inside) const { return FullDosName(inside, dir_.path()); }

  testing::TempDir dir_;
};

TEST_F(HostPathOfTest, FindsComponentsWithoutRegardToCase) {
  dir_.Write("prog.com", "x");
  dir_.Write("tools/sub/Data.Bas", "x");
  struct Case {
    const char* name;
    const char* host;
  };
  const Case cases[] = {
      {"PROG.COM", "prog.com"},
      {"TOOLS", "tools"},
      {"TOOLS\\SUB\\DATA.BAS", "tools/sub/Data.Bas"},
      {"NEW.BAS", "NEW.BAS"},                    // missing: DOS spelling
      {"TOOLS\\NEW\\X.BAS", "tools/NEW/X.BAS"},  // below a missing directory too
      {"MISSING\\PROG.COM", "MISSING/PROG.COM"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dir_ / c.host, HostPathOf(Full(c.name), HostEncoding::kBytes)) << "name: " << c.name;
  }
}

TEST_F(HostPathOfTest, PrefersExactMatchThenFirstInByteOrder) {
  dir_.Write("pROG.com", "x");
  dir_.Write("Prog.com", "x");
  EXPECT_EQ(dir_ / "Prog.com", HostPathOf(Full("PROG.COM"), HostEncoding::kBytes));
  dir_.Write("PROG.COM", "x");
  EXPECT_EQ(dir_ / "PROG.COM", HostPathOf(Full("PROG.COM"), HostEncoding::kBytes));
}

TEST_F(HostPathOfTest, SpellsNamesAsTheLocaleDoes) {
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
    EXPECT_EQ(dir_ / c.host, HostPathOf(Full(c.name), c.encoding)) << "name: " << c.name;
  }
}

TEST_F(HostPathOfTest, TheWorkingDirectoryIsNamedInCp437) {
  dir_.MakeDir("d\u00E9j\u00E0");
  dir_.MakeDir("\u65E5\u672C");
  struct Case {
    std::string folder;
    HostEncoding encoding;
    std::optional<std::string> name;  // none: the name rules cannot spell it
  };
  const Case cases[] = {
      {"d\u00E9j\u00E0", HostEncoding::kUtf8, dir_.path() + "/d\x82j\x85"},
      {"\u65E5\u672C", HostEncoding::kUtf8, std::nullopt},
      {"\u65E5\u672C", HostEncoding::kBytes, dir_ / "\u65E5\u672C"},
  };
  for (const auto& c : cases) {
    const int code = testing::RunInChild([&] {
      if (chdir((dir_ / c.folder).c_str()) != 0) {
        return 2;
      }
      return WorkingDirectoryName(c.encoding) == c.name ? 0 : 1;
    });
    EXPECT_EQ(0, code) << c.folder;
  }
}

TEST_F(HostPathOfTest, ResolvesDirectoryParts) {
  dir_.MakeDir("tools");
  EXPECT_EQ("/", HostPathOf(FullDosName("\\", dir_.path()), HostEncoding::kBytes));
  EXPECT_EQ("/", HostPathOf(FullDosName("C:\\", dir_.path()), HostEncoding::kBytes));
  EXPECT_EQ(dir_.path(), HostPathOf(FullDosName("C:", dir_.path()), HostEncoding::kBytes));
  EXPECT_EQ(dir_ / "tools", HostPathOf(FullDosName("TOOLS\\", dir_.path()), HostEncoding::kBytes));
  EXPECT_EQ(std::filesystem::path(dir_.path()).parent_path().string(),
            HostPathOf(FullDosName("..", dir_.path()), HostEncoding::kBytes));
}

}  // namespace
}  // namespace zembrax
