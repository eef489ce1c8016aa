/*
 * Runs CHKCOM against files in a temporary directory and checks the names it hands back, whether
 * the run goes on and the message on the screen. Check builds the DOS services, search and console
 * afresh for every name, so a message on row 1 comes from that call alone. The tests cover how
 * names are derived, the early return on an empty name and the rule of exactly one match.
 */
#include "lookup/chkcom.h"

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "lookup/fsearch.h"
#include "lookup/host_dos_services.h"
#include "support/directories_in_dir.h"
#include "support/screen_text.h"
#include "support/scripted_keys.h"
#include "support/temp_dir.h"

namespace zembrax {
namespace {

using testing::TempDir;

struct Outcome {
  bool goes_on = false;
  std::string name;
  std::string base_name;
  std::string first_row;  // without trailing blanks
};

// CHKCOM changes the name in place, so the typed text is copied into the outcome first. The key
// script is empty because CHKCOM reads no key.
Outcome Check(const std::string& working_directory, const std::string& typed) {
  testing::DirectoriesInDir directories(working_directory);
  HostDosServices dos(directories);
  DirectorySearch search(dos);
  ScriptedKeys keys{};
  Console console(keys);
  Outcome outcome;
  outcome.name = typed;
  outcome.goes_on = CHKCOM(outcome.name, outcome.base_name, console, search);
  outcome.first_row = testing::ShownText(console.model(), 1);
  return outcome;
}

constexpr const char* kNotFound = ".COM File not found !";

// The last value marks names that start at the root, where the match depends on the machine
// running the test.
enum class Found { kYes, kNo, kOnTheHostRoot };

TEST(Chkcom, NormalisesTheNameAndDerivesTheBaseName) {
  TempDir dir;
  // The working directory; its parent holds P for the "..\p" row.
  dir.Write("work/PROG.COM", "");
  dir.Write("work/prog.exe", "");
  dir.Write("work/prog", "");
  dir.Write("work/PROGRAM1.COM", "");
  dir.Write("work/PR\x82G.COM", "");
  dir.Write("work/OTHER.COM", "");
  dir.Write("P", "");
  struct Case {
    const char* typed;
    const char* name;  // as searched and handed back, before the search's zero byte
    // "program12" has no dot and its nine characters miss the limit of fewer than nine, so its
    // base name stays empty. ".com" has nothing before its dot but is short, so the whole name is
    // used.
    const char* base_name;
    Found found;
  } cases[] = {
      {"prog", "PROG.COM", "PROG", Found::kYes},
      {"  Prog.com  ", "PROG.COM", "PROG", Found::kYes},
      {"prog.exe", "PROG.EXE", "PROG", Found::kYes},
      {"prog.", "PROG.", "PROG", Found::kYes},
      {"program1", "PROGRAM1.COM", "PROGRAM1", Found::kYes},
      // The search cuts the name field at 8 and so finds PROGRAM1.COM.
      {"program12", "PROGRAM12.COM", "", Found::kYes},
      {"a:prog", "A:PROG.COM", "A:PROG", Found::kNo},
      {"c:\\tools\\prog", "C:\\TOOLS\\PROG.COM", "", Found::kOnTheHostRoot},
      {"c:\\tools\\prog.com", "C:\\TOOLS\\PROG.COM", "C:\\TOOLS\\PROG", Found::kOnTheHostRoot},
      {"c:\\tools.new\\prog", "C:\\TOOLS.NEW\\PROG", "C:\\TOOLS", Found::kOnTheHostRoot},
      {"..\\p", "..\\P", "..\\P", Found::kYes},
      {".com", ".COM", ".COM", Found::kNo},
      {"\\*.com", "\\*.COM", "\\*", Found::kOnTheHostRoot},
      {"*.com", "*.COM", "*", Found::kNo},  // several files match
      {"\tprog", "\tPROG.COM", "\tPROG", Found::kNo},
      {"prog\t", "PROG\t.COM", "PROG\t", Found::kNo},
      {"pr\x82g", "PR\x82G.COM", "PR\x82G", Found::kYes},
      // Blanks inside stay; the extension field is cut at 3.
      {"prog.com  x", "PROG.COM  X", "PROG", Found::kYes},
  };
  for (const auto& c : cases) {
    const Outcome outcome = Check(dir / "work", c.typed);
    // The zero byte is added to a std::string because a comparison with a plain C string would
    // stop before it.
    EXPECT_EQ(std::string(c.name) + '\0', outcome.name) << c.typed;
    EXPECT_EQ(c.base_name, outcome.base_name) << c.typed;
    if (c.found != Found::kOnTheHostRoot) {
      EXPECT_EQ(c.found == Found::kYes, outcome.goes_on) << c.typed;
    }
    // This holds for root names too, as the message must agree with the outcome, whichever it was.
    EXPECT_EQ(outcome.goes_on ? "" : kNotFound, outcome.first_row) << c.typed;
  }
}

// Blanks alone are trimmed to nothing, so CHKCOM returns before it touches the base name or
// searches.
TEST(Chkcom, AnEmptyNameEndsTheRunWithoutASearch) {
  TempDir dir;
  for (const char* typed : {"", " ", "     "}) {
    const Outcome outcome = Check(dir.path(), typed);
    EXPECT_FALSE(outcome.goes_on);
    EXPECT_EQ("no .COM file !", outcome.first_row);
    EXPECT_EQ("", outcome.name) << "no zero byte: nothing was searched";
    EXPECT_EQ("", outcome.base_name);
  }
}

// Directories do not count as matches: one beside a single file does no harm, and one alone is not
// enough.
TEST(Chkcom, GoesOnOnlyWhenExactlyOneEntryMatches) {
  struct Case {
    const char* what;
    std::vector<const char*> files;
    std::vector<const char*> directories;
    bool goes_on;
  } cases[] = {
      {"one .COM file and a directory", {"ONLY.COM"}, {"DIR.COM"}, true},
      {"two .COM files", {"ONE.COM", "two.com"}, {}, false},
      {"only a directory", {}, {"DIR.COM"}, false},
      {"nothing", {"PROG.EXE"}, {}, false},
  };
  for (const auto& c : cases) {
    // A new directory for each case keeps one case's files out of the next one's count.
    TempDir dir;
    for (const char* file : c.files) {
      dir.Write(file, "");
    }
    for (const char* directory : c.directories) {
      dir.MakeDir(directory);
    }
    const Outcome outcome = Check(dir.path(), "*.com");
    EXPECT_EQ(c.goes_on, outcome.goes_on) << c.what;
    EXPECT_EQ(c.goes_on ? "" : kNotFound, outcome.first_row) << c.what;
    // The name comes back with its wildcard, never as the entry found.
    EXPECT_EQ(std::string("*.COM") + '\0', outcome.name) << c.what;
    EXPECT_EQ("*", outcome.base_name) << c.what;
  }
}

}  // namespace
}  // namespace zembrax
