#include "text/dos_text.h"

#include <gtest/gtest.h>

namespace zembrax {
namespace {

TEST(DosText, UpperCaseTouchesOnlyAsciiLetters) {
  EXPECT_EQ("PROG.COM", UpperCase("prog.com"));
  // Code page 437 accented letters (0x81 u-umlaut, 0x84 a-umlaut) keep their byte.
  EXPECT_EQ("\x81\x84Z{}`@[", UpperCase("\x81\x84z{}`@["));
}

TEST(DosText, TrimBlanksRemovesBlanksOnly) {
  struct Case {
    const char* text;
    const char* trimmed;
  } cases[] = {
      {"", ""},
      {"   ", ""},
      {"  prog.com ", "prog.com"},
      {"\tprog\t", "\tprog\t"},  // a tab is not a blank
      {" a b ", "a b"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.trimmed, TrimBlanks(c.text)) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace zembrax
