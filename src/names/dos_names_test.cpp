#include "names/dos_names.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "support/failure_number.h"

namespace zembrax {

static void PrintTo(const ResolvedName& name, std::ostream* os) {
  *os << "{" << name.host_start << " | " << name.own_path << "}";
}

namespace {

constexpr const char* kCwd = "/home/ann";

int FailureOf(const std::string& name, const std::string& cwd = kCwd) {
  return testing::FailureNumber([&] { ResolveName(name, cwd); });
}

TEST(ResolveName, ResolvesValidNames) {
  struct Case {
    const char* name;
    const char* cwd;
    const char* start;
    const char* own;
  };
  const Case cases[] = {
      {"prog.com", kCwd, kCwd, "PROG.COM"},  // relative, upper-cased
      {"C:\\TOOLS\\X.BAS", kCwd, "/", "TOOLS\\X.BAS"},
      {"/tools/x.bas", kCwd, "/", "TOOLS\\X.BAS"},  // slash separates too
      {"c:sub/x", kCwd, kCwd, "SUB\\X"},            // drive without root: current directory
      {"..\\X", kCwd, "/home", "X"},                // ".." reaches into the current directory
      {".\\A\\.\\B", kCwd, kCwd, "A\\B"},
      {"A\\..\\B", kCwd, kCwd, "B"},
      {"A\\..\\..\\B", kCwd, "/home", "B"},
      {"LONGNAME1", kCwd, kCwd, "LONGNAME.1"},  // ninth character starts the extension
      {"ABCDEFGHIJKL", kCwd, kCwd, "ABCDEFGH.IJK"},
      {"PROG.BASIC", kCwd, kCwd, "PROG.BAS"},  // extension cut to three
      {"PROG.", kCwd, kCwd, "PROG"},           // trailing dot: empty extension
      {"MY PROG.COM", kCwd, kCwd, "MY PROG.COM"},
      {"\\", kCwd, "/", ""},
      {"C:", kCwd, kCwd, ""},
      {"", kCwd, kCwd, ""},
      {"..", kCwd, "/home", ""},
      {"..\\..", kCwd, "/", ""},
      {"C:\\TOOLS\\", kCwd, "/", "TOOLS"},  // trailing separator names the directory
      {"X", "/", "/", "X"},
      {"\xE9t\xE9.bas", kCwd, kCwd, "\xE9T\xE9.BAS"},  // only a-z change case
  };
  for (const auto& c : cases) {
    EXPECT_EQ((ResolvedName{c.start, c.own}), ResolveName(c.name, c.cwd)) << "name: " << c.name;
  }
}

// The working directory's folders are neither judged nor split: no 8.3 name,
// no CP437 form and no backslash is asked of them.
TEST(ResolveName, TakesTheWorkingDirectoryAsTheHostSpellsIt) {
  const std::string japan = "/tmp/\u65E5\u672C";
  struct Case {
    std::string name;
    std::string cwd;
    std::string start;
    std::string own;
  };
  const Case cases[] = {
      {"x", "/Mixed Case/long-directory-name", "/Mixed Case/long-directory-name", "X"},
      {"prog", japan + "/work", japan + "/work", "PROG"},
      {"..\\X.COM", japan + "/work", japan, "X.COM"},
      {"X", "/tmp/a\\b", "/tmp/a\\b", "X"},
      {"..\\A\\..\\X", "/tmp/a\\b/c", "/tmp/a\\b", "X"},
      {"\\X", japan, "/", "X"},
      {"X", "/tmp/" + std::string(300, 'd'), "/tmp/" + std::string(300, 'd'), "X"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ((ResolvedName{c.start, c.own}), ResolveName(c.name, c.cwd)) << "name: " << c.name;
  }
  EXPECT_EQ(64, FailureOf("..\\..\\..\\X", japan));  // still not above the root
  EXPECT_EQ(64, FailureOf("X*", "/tmp/a\\b"));
}

TEST(ResolveName, RejectsBadNames) {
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

TEST(ResolveName, LimitsTheFullNameTo129Characters) {
  std::string path = "C:";
  for (int i = 0; i < 13; ++i) {
    path += "\\ABCDEFGH";
  }
  ASSERT_EQ(119U, path.size());
  const std::string longest = path + "\\ABCDE.FGH";
  ASSERT_EQ(129U, longest.size());
  EXPECT_EQ((ResolvedName{"/", longest.substr(3)}), ResolveName(longest, kCwd));
  EXPECT_EQ(64, FailureOf(path + "\\ABCDEF.GHI"));  // 130
  EXPECT_EQ(64, FailureOf(path + "\\ABCDEFGHIJ"));  // 130 once the ninth character gets its dot
  // A relative name is judged without the host's working directory.
  EXPECT_EQ(0, FailureOf(longest.substr(3), "/" + std::string(200, 'd')));
  EXPECT_EQ(64, FailureOf(path.substr(3) + "\\ABCDEF.GHI", "/" + std::string(200, 'd')));
  // ".." takes its component back off the length.
  EXPECT_EQ(0, FailureOf(longest + "\\..\\ABCDE.FGH"));
  // The last component is not the folder's: only its resolving counts it.
  EXPECT_EQ(0, testing::FailureNumber([&] { NormaliseName(path + "\\ABCDEF.GHI", kCwd); }));
}

// Every caller reads a whole name this way; a find takes its pattern from
// the last component, which only an open judges.
TEST(NormaliseName, ResolvesTheFolderAndKeepsTheLastComponentAsGiven) {
  struct Case {
    const char* name;
    const char* start;
    const char* own;
    const char* last;
  };
  const Case cases[] = {
      {"C:\\TOOLS\\*.COM", "/", "TOOLS", "*.COM"},
      {"SUB/x.com", kCwd, "SUB", "X.COM"},  // either separator, upper-cased
      {"A\\B/C", kCwd, "A\\B", "C"},
      {"C:X.COM", kCwd, "", "X.COM"},  // a drive alone
      {"\\", "/", "", ""},
      {"C:\\TOOLS\\", "/", "TOOLS", ""},
      {"", kCwd, "", ""},
      {"1:X.COM", kCwd, "", "1:X.COM"},  // no drive without its letter
      {"sub\\..\\b*.c?m", kCwd, "", "B*.C?M"},
      {"..\\*", "/home", "", "*"},
      {"SUB\\..", kCwd, "SUB", ".."},                // a last step is the caller's to take
      {"LONGNAME1.COM", kCwd, "", "LONGNAME1.COM"},  // and so is its shape
      {"LONGFOLDER\\TAB\t.COM", kCwd, "LONGFOLD.ER", "TAB\t.COM"},
  };
  for (const auto& c : cases) {
    const NormalisedName normalised = NormaliseName(c.name, kCwd);
    EXPECT_EQ((ResolvedName{c.start, c.own}), normalised.folder) << "name: " << c.name;
    EXPECT_EQ(c.last, normalised.last) << "name: " << c.name;
  }
  struct Refused {
    const char* name;
    int number;
  };
  const Refused refused[] = {
      {"*\\X.COM", 64},  // wildcards only in the last component
      {"A\\\\B", 64},   {"\\..\\X", 64}, {"D:", 68}, {"D:X.COM", 68},
  };
  for (const auto& c : refused) {
    EXPECT_EQ(c.number, testing::FailureNumber([&] { NormaliseName(c.name, kCwd); }))
        << "name: " << c.name;
  }
}

TEST(IsShortName, IsTrueOnlyForANameTheRulesLeaveAsItIs) {
  struct Case {
    const char* name;
    bool is_short;
  };
  const Case cases[] = {
      {"PROG.COM", true},    {"PROG", true},      {"ABCDEFGH.IJK", true},  {"\x82T\x82", true},
      {"LONGNAME1", false},  // cut
      {"PROG.", false},      // its dot dropped
      {"PROG.BASIC", false}, {"prog.com", false}, {"A+B", false},          {"SUB\\X", false},
      {".", false},          {"..", false},       {"TWO.DOTS.COM", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.is_short, IsShortName(c.name)) << c.name;
  }
}

}  // namespace
}  // namespace zembrax
