#include "names/find_pattern.h"

#include <gtest/gtest.h>

namespace zembrax {
namespace {

TEST(FindPattern, MatchesByNameAndExtensionFields) {
  struct Case {
    const char* pattern;
    const char* entry;
    bool matches;
  } cases[] = {
      {"PROG.COM", "PROG.COM", true},
      {"prog.com", "PROG.COM", true},  // letter case is ignored on both sides
      {"PROG.COM", "prog.com", true},
      {"PROG.COM", "PROG.EXE", false},
      {"*.COM", "A.COM", true},
      {"*.COM", "ABCDEFGH.COM", true},
      {"*.COM", "A.EXE", false},
      {"*.COM", "A", false},
      {"*", "A", true},  // no dot: the extension field stays blank
      {"*", "A.COM", false},
      {"*.*", "A.COM", true},
      {"*.*", "A", true},
      {"P?OG.COM", "PROG.COM", true},
      {"P?OG.COM", "POG.COM", false},   // "?" inside a name needs a character
      {"PROG?.COM", "PROG.COM", true},  // ...but at the field's end also matches none
      {"PROG??.COM", "PROG1.COM", true},
      {"PRO?.COM", "PROGS.COM", false},
      {"PROGRAM12.COM", "PROGRAM1.COM", true},  // the name field is cut at 8
      {"PROG.COMX", "PROG.COM", true},          // the extension field at 3
      {"PR*X.COM", "PRINT.COM", true},          // nothing after "*" counts in its field
      {"PROG.C*", "PROG.CX", true},
      {"PROG.C*", "PROG", false},
      {"PROG", "PROG", true},
      {"PROG", "PROG.COM", false},
      {"PROG.", "PROG", true},
      {".COM", "X.COM", false},
      {"", "A", false},
      {"\tPROG.COM", "PROG.COM", false},
      {"PR\x82G.COM", "PR\x82G.COM", true},
      {"PR\x82G.COM", "PR\x90G.COM", false},  // accented letters keep their case
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.matches, FieldsMatch(PatternFields(c.pattern), EntryFields(c.entry)))
        << c.pattern << " against " << c.entry;
  }
}

TEST(FindPattern, LaysOutTheFieldsAsDosKeepsThem) {
  struct Case {
    const char* pattern;
    const char* fields;
  } cases[] = {
      {"prog.com", "PROG    COM"},          {"*.c*", "????????C??"}, {"ab*cd", "AB??????   "},
      {"verylongname.text", "VERYLONGTEX"}, {".", "           "},
  };
  for (const auto& c : cases) {
    const NameFields fields = PatternFields(c.pattern);
    EXPECT_EQ(c.fields, std::string(fields.begin(), fields.end())) << c.pattern;
  }
}

}  // namespace
}  // namespace zembrax
