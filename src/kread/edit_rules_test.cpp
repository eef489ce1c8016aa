#include "kread/edit_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zembrax {
namespace {

// The keys as the console hands them out, spelt here byte by byte so that a
// wrong code in the rules shows.
std::string Scan(char code) { return std::string{'\0', code}; }
const std::string kBackspaceKey = "\b";
const std::string kEscKey = "\x1b";
const std::string kDeleteKey = Scan('S');  // 83
const std::string kLeftKey = Scan('K');    // 75
const std::string kRightKey = Scan('M');   // 77
const std::string kHomeKey = Scan('G');    // 71
const std::string kEndKey = Scan('O');     // 79

constexpr std::nullopt_t kNoRedraw = std::nullopt;

TEST(EditRules, EachKeyChangesTextAndCursorAndSaysWhatToRedraw) {
  struct Case {
    const char* what;
    std::string text;
    int cursor;
    std::string key;
    int limit;
    std::string text_after;
    int cursor_after;
    std::optional<std::string> redraw;
  };
  const std::vector<Case> cases = {
      // Typing.
      {"typing at the end", "ab", 2, "c", 10, "abc", 3, "abc"},
      {"typing in the middle", "abc", 1, "X", 10, "aXbc", 2, "aXbc"},
      {"typing past the end fills the gap", "ab", 4, "X", 10, "ab  X", 5, "ab  X"},
      {"typing into a full buffer pushes the last out", "abcde", 0, "X", 5, "Xabcd", 1, "Xabcd"},
      {"typing at the limit is refused", "abcde", 5, "f", 5, "abcde", 5, kNoRedraw},
      {"typing one past the limit is refused", "abcde", 6, "f", 5, "abcde", 6, kNoRedraw},
      {"typing on a field of length 0", "", 0, "a", 0, "", 0, kNoRedraw},
      {"a blank is typed", "a", 1, " ", 10, "a ", 2, "a "},
      {"127 is printable", "", 0, "\x7f", 10, "\x7f", 1, "\x7f"},
      {"255 is printable", "", 0, "\xff", 10, "\xff", 1, "\xff"},
      // Backspace.
      {"Backspace at the end", "abc", 3, kBackspaceKey, 10, "ab", 2, "ab "},
      {"Backspace in the middle", "abc", 2, kBackspaceKey, 10, "ac", 1, "ac "},
      {"Backspace two past the end leaves a blank", "ab", 4, kBackspaceKey, 10, "ab ", 3, "ab  "},
      {"Backspace one past the end only moves", "ab", 3, kBackspaceKey, 10, "ab", 2, "ab "},
      {"Backspace at offset 0", "abc", 0, kBackspaceKey, 10, "abc", 0, kNoRedraw},
      {"Backspace over the first character", "ab", 1, kBackspaceKey, 10, "b", 0, "b "},
      // Delete.
      {"Delete in the middle", "abc", 1, kDeleteKey, 10, "ac", 1, "ac "},
      {"Delete on the last character", "abc", 2, kDeleteKey, 10, "ab", 2, "ab "},
      {"Delete at the end", "abc", 3, kDeleteKey, 10, "abc", 3, kNoRedraw},
      {"Delete past the end", "abc", 5, kDeleteKey, 10, "abc", 5, kNoRedraw},
      // Left.
      {"Left", "abc", 2, kLeftKey, 10, "abc", 1, "abc"},
      {"Left past the end keeps the text", "ab", 4, kLeftKey, 10, "ab", 3, "ab"},
      {"Left at offset 0", "abc", 0, kLeftKey, 10, "abc", 0, kNoRedraw},
      {"Left onto the first character", "abc", 1, kLeftKey, 10, "abc", 0, "abc"},
      // Right.
      {"Right past the end adds no blanks", "ab", 2, kRightKey, 10, "ab", 3, "ab"},
      {"Right from the limit", "abcde", 5, kRightKey, 5, "abcde", 6, "abcde"},
      {"Right one past the limit", "abcde", 6, kRightKey, 5, "abcde", 6, kNoRedraw},
      {"Right on a field of length 0", "", 0, kRightKey, 0, "", 1, ""},
      {"Right below length 0", "", 0, kRightKey, -1, "", 0, kNoRedraw},
      // Home.
      {"Home", "abc", 3, kHomeKey, 10, "abc", 0, "abc"},
      {"Home at offset 0", "abc", 0, kHomeKey, 10, "abc", 0, kNoRedraw},
      {"Home from the second character", "abc", 1, kHomeKey, 10, "abc", 0, "abc"},
      // End.
      {"End from the middle", "abc", 1, kEndKey, 10, "abc", 3, "abc"},
      {"End takes trailing blanks away", "ab  ", 1, kEndKey, 10, "ab", 2, "ab"},
      {"End keeps leading blanks", "  a", 0, kEndKey, 10, "  a", 3, "  a"},
      {"End on blanks alone", "   ", 3, kEndKey, 10, "", 0, ""},
      {"End at the limit", "abcde", 5, kEndKey, 5, "abcde", 5, kNoRedraw},
      {"End one past the limit", "abc  ", 6, kEndKey, 5, "abc  ", 6, kNoRedraw},
      // Esc.
      {"Esc wipes the field", "abc", 2, kEscKey, 10, "", 0, std::string(10, ' ')},
      {"Esc on an empty buffer", "", 0, kEscKey, 4, "", 0, "    "},
      {"Esc below length 0 wipes no cell", "", 0, kEscKey, -1, "", 0, ""},
      // Keys without a rule.
      {"Enter", "abc", 1, "\r", 10, "abc", 1, kNoRedraw},
      {"Tab", "abc", 1, "\t", 10, "abc", 1, kNoRedraw},
      {"another control character", "abc", 1, "\x01", 10, "abc", 1, kNoRedraw},
      {"Up", "abc", 1, Scan('H'), 10, "abc", 1, kNoRedraw},
      {"Insert", "abc", 1, Scan('R'), 10, "abc", 1, kNoRedraw},
      {"Alt+X", "abc", 1, Scan('-'), 10, "abc", 1, kNoRedraw},
      {"a scan code with a character", "abc", 1, std::string("aK"), 10, "abc", 1, kNoRedraw},
      {"three bytes", "abc", 1, Scan('K') + "K", 10, "abc", 1, kNoRedraw},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LineEdit edit{.buffer = c.text, .offset = c.cursor};
    const std::optional<std::string> redraw = ApplyKey(c.key, c.limit, edit);
    EXPECT_EQ(c.text_after, edit.buffer);
    EXPECT_EQ(c.cursor_after, edit.offset);
    EXPECT_EQ(c.redraw, redraw);
  }
}

}  // namespace
}  // namespace zembrax
