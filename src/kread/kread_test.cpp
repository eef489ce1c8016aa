#include "kread/kread.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/scan_codes.h"
#include "console/screen_mirror.h"
#include "support/scripted_keys.h"

namespace zembrax {
namespace {

const std::string kEnter = "\r";
const std::string kBackspace = "\b";
const std::string kEsc = "\x1b";
const std::string kTab = "\t";
const std::string kDeleteKey = ScanKey(kDelete);
const std::string kLeftKey = ScanKey(kLeft);
const std::string kRightKey = ScanKey(kRight);
const std::string kHomeKey = ScanKey(kHome);
const std::string kEndKey = ScanKey(kEnd);
const std::string kUpKey = ScanKey(kUp);
const std::string kDownKey = ScanKey(kDown);
const std::string kPageUpKey = ScanKey(kPageUp);
const std::string kPageDownKey = ScanKey(kPageDown);
const std::string kInsertKey = ScanKey(kInsert);
const std::string kF1Key = ScanKey(kF1);
const std::string kF10Key = ScanKey(kF10);
const std::string kAltXKey = ScanKey(45);  // Alt+X: a scan code no key of the editor has

// Counts finished console operations, so a test can tell which keys redrew.
class CountingMirror : public ScreenMirror {
 public:
  void BeforeOperation(const ScreenModel& /*model*/) override {}
  void Printed(const ScreenModel& /*model*/, int /*row*/, int /*column*/) override {}
  void LineEnd(const ScreenModel& /*model*/) override {}
  void BeforeScroll(const ScreenModel& /*model*/, int /*top*/, int /*bottom*/) override {}
  void Show(const ScreenModel& /*model*/) override { ++shows; }
  void BeforeKey(const ScreenModel& /*model*/) override {}
  void Close(const ScreenModel& /*model*/) override {}

  // Only differences between two polls count, so the shows caused by Editor's own setup do no
  // harm.
  int shows = 0;
};

// What the screen showed when the editor asked for a key.
struct AtPoll {
  // The mirror's running count at this poll; a higher count at the next poll means the key handed
  // out here drew something.
  int shows = 0;
  bool cursor_visible = false;
  std::optional<std::pair<int, int>> cursor_shape;
  int row = 0;
  int column = 0;
};

// Hands out keys like ScriptedKeys and notes the screen at every poll.
class RecordingKeys : public KeySource {
 public:
  // The mirror is kept by reference and must outlive this object; the keys are moved in and handed
  // out in order.
  RecordingKeys(std::vector<std::string> keys, const CountingMirror& mirror)
      : keys_(std::move(keys)), mirror_(mirror) {}

  std::string PollKey() override {
    // The screen is noted before the script is checked, so a poll that finds no key left is
    // recorded too.
    polls.push_back({mirror_.shows, model->cursor_visible(), model->cursor_shape(),
                     model->ShownRow(), model->ShownColumn()});
    if (next_ == keys_.size()) {
      // Ends an editor that asks for more keys than the script holds, where it would otherwise
      // loop without end.
      throw EndOfInput{};
    }
    // An empty string in the script comes back as it is and stands for a poll that found no key,
    // which sends NextKey into WaitForKey.
    return keys_[next_++];
  }
  // Returns at once: the next poll simply moves on in the script, so no test has to sleep.
  void WaitForKey() override { ++waits; }

  // Must be set before the first poll, which dereferences it; it cannot be a constructor argument
  // because the console is built from this object.
  const ScreenModel* model = nullptr;
  std::vector<AtPoll> polls;
  int waits = 0;

 private:
  std::vector<std::string> keys_;
  std::size_t next_ = 0;
  const CountingMirror& mirror_;
};

// The editor on row 3 of a screen whose row 3 was full of '#' before, so
// that every cell a redraw writes, or leaves alone, shows.
class Editor {
 public:
  // Well above row 25, so KREAD skips its scrolling branch and the row below is free for the
  // cursor after Enter.
  static constexpr int kRow = 3;

  explicit Editor(std::vector<std::string> keys)
      : keys_(std::move(keys), mirror_), console_(keys_, &mirror_) {
    keys_.model = &console_.model();
    console_.SetTextWindow(1, 25);
    console_.PlaceCursor({.row = kRow, .column = 1});
    console_.PrintText(std::string(80, '#'));
    console_.PlaceCursor({.row = kRow, .column = 1});
  }

  bool Read(const std::string& prompt, std::int16_t max_length) {
    return KREAD(prompt, result, max_length, console_);
  }

  // How many keys made the console do anything.
  int KeysThatDrew() const {
    // Typing "abc", then Delete, then Enter makes five polls. The count rises after each of the
    // three letters but not after Delete, which gives 3. What Enter itself draws comes after the
    // last poll and is left out.
    int drew = 0;
    for (std::size_t k = 1; k < keys_.polls.size(); ++k) {
      // One redraw takes several console calls, so the test is for a change and adds 1 per key,
      // not the difference.
      drew += keys_.polls[k].shows != keys_.polls[k - 1].shows ? 1 : 0;
    }
    return drew;
  }

  // Starts with a recognisable value, so a test can tell an untouched result from one set to
  // empty.
  std::string result = "old answer";
  RecordingKeys& keys() { return keys_; }
  const ScreenModel& screen() const { return console_.model(); }

 private:
  // The order of these members matters: the keys refer to the mirror, and the console is built
  // from both.
  CountingMirror mirror_;
  RecordingKeys keys_;
  Console console_;
};

// The text may be at most 80 characters long; beyond that the unsigned subtraction would wrap to a
// huge length.
std::string RowOf(const std::string& text, char fill) {
  return text + std::string(80 - text.size(), fill);
}

// Joins two key lists. The left one is taken by value, so the caller's list stays unchanged and
// calls can be chained.
std::vector<std::string> operator+(std::vector<std::string> keys,
                                   const std::vector<std::string>& more) {
  keys.insert(keys.end(), more.begin(), more.end());
  return keys;
}

// Each case runs a fresh editor, and the number of keys that drew is checked beside the text,
// because a refused key and a redraw of the same text look alike on the screen.
TEST(Kread, KeySequencesGiveTheBufferCursorAndField) {
  const std::string prompt = "name:";
  // The five characters of "name:" fill columns 1 to 5.
  const int start_column = 6;
  struct Case {
    const char* what;
    std::int16_t max_length;
    std::vector<std::string> keys;  // Enter follows
    std::string result;
    int offset;         // cursor offset when Enter comes
    // This can differ from the result: Backspace and Delete draw one extra blank to wipe the freed
    // cell, and End shortens the text without wiping anything.
    std::string field;  // the row from the start column, '#' where nothing was drawn
    int keys_that_drew;
  };
  // To trace "End removes trailing blanks": "ab" and two Rights put the offset at 4. Backspace
  // first pads the buffer to "ab  ", then erases one blank, leaving "ab " at offset 3, and draws
  // "ab  ". End cuts the buffer to "ab" at offset 2, but the two blanks stay on the screen. That
  // makes 2 + 2 + 1 + 1 = 6 keys that drew.
  const std::vector<Case> cases = {
      {.what = "typing inserts at the cursor",
       .max_length = 10,
       .keys = Typed("abc") + std::vector{kLeftKey, kLeftKey, std::string("X")},
       .result = "aXbc",
       .offset = 2,
       .field = "aXbc",
       .keys_that_drew = 6},
      {.what = "a full buffer loses its last character",
       .max_length = 5,
       .keys = Typed("abcde") + std::vector{kHomeKey, std::string("X")},
       .result = "Xabcd",
       .offset = 1,
       .field = "Xabcd",
       .keys_that_drew = 7},
      {.what = "inserting in the middle of a full buffer",
       .max_length = 5,
       .keys = Typed("abcde") + std::vector{kLeftKey, kLeftKey, std::string("X")},
       .result = "abcXd",
       .offset = 4,
       .field = "abcXd",
       .keys_that_drew = 8},
      {.what = "a sixth character is refused",
       .max_length = 5,
       .keys = Typed("abcdef"),
       .result = "abcde",
       .offset = 5,
       .field = "abcde",
       .keys_that_drew = 5},
      {.what = "Right reaches one past the field, no further; End does nothing there",
       .max_length = 5,
       .keys = Typed("abcde") + std::vector{kRightKey, kRightKey, kEndKey},
       .result = "abcde",
       .offset = 6,
       .field = "abcde",
       .keys_that_drew = 6},
      {.what = "typing past the end fills the gap",
       .max_length = 10,
       .keys = Typed("ab") + std::vector{kRightKey, kRightKey, std::string("X")},
       .result = "ab  X",
       .offset = 5,
       .field = "ab  X",
       .keys_that_drew = 5},
      {.what = "moving past the end adds no blanks",
       .max_length = 10,
       .keys = Typed("ab") + std::vector{kRightKey, kRightKey},
       .result = "ab",
       .offset = 4,
       .field = "ab",
       .keys_that_drew = 4},
      {.what = "Backspace past the end leaves a trailing blank",
       .max_length = 10,
       .keys = Typed("ab") + std::vector{kRightKey, kRightKey, kBackspace},
       .result = "ab ",
       .offset = 3,
       .field = "ab  ",
       .keys_that_drew = 5},
      {.what = "End removes trailing blanks",
       .max_length = 10,
       .keys = Typed("ab") + std::vector{kRightKey, kRightKey, kBackspace, kEndKey},
       .result = "ab",
       .offset = 2,
       .field = "ab  ",
       .keys_that_drew = 6},
      {.what = "Backspace one past the end only moves",
       .max_length = 10,
       .keys = Typed("ab") + std::vector{kRightKey, kBackspace},
       .result = "ab",
       .offset = 2,
       .field = "ab ",
       .keys_that_drew = 4},
      {.what = "Backspace in the middle",
       .max_length = 10,
       .keys = Typed("abc") + std::vector{kLeftKey, kBackspace},
       .result = "ac",
       .offset = 1,
       .field = "ac ",
       .keys_that_drew = 5},
      {.what = "Delete in the middle",
       .max_length = 10,
       .keys = Typed("abc") + std::vector{kHomeKey, kRightKey, kDeleteKey},
       .result = "ac",
       .offset = 1,
       .field = "ac ",
       .keys_that_drew = 6},
      {.what = "Delete at the end does nothing",
       .max_length = 10,
       .keys = Typed("abc") + std::vector{kDeleteKey},
       .result = "abc",
       .offset = 3,
       .field = "abc",
       .keys_that_drew = 3},
      {.what = "Backspace, Left and Home at offset 0 draw nothing",
       .max_length = 10,
       .keys = std::vector{kBackspace, kLeftKey, kHomeKey},
       .result = "",
       .offset = 0,
       .field = "",
       .keys_that_drew = 0},
      {.what = "the same on a buffer",
       .max_length = 10,
       .keys = Typed("abc") + std::vector{kHomeKey, kBackspace, kLeftKey, kHomeKey},
       .result = "abc",
       .offset = 0,
       .field = "abc",
       .keys_that_drew = 4},
      {.what = "Esc wipes the whole field",
       .max_length = 10,
       .keys = Typed("abc") + std::vector{kEsc},
       .result = "",
       .offset = 0,
       .field = std::string(10, ' '),
       .keys_that_drew = 4},
      {.what = "typing after Esc",
       .max_length = 10,
       .keys = Typed("abc") + std::vector{kEsc, std::string("x")},
       .result = "x",
       .offset = 1,
       .field = "x" + std::string(9, ' '),
       .keys_that_drew = 5},
      {.what = "Enter on nothing",
       .max_length = 10,
       .keys = {},
       .result = "",
       .offset = 0,
       .field = "",
       .keys_that_drew = 0},
      {.what = "leading and trailing blanks typed stay",
       .max_length = 10,
       .keys = Typed("  a  "),
       .result = "  a  ",
       .offset = 5,
       .field = "  a  ",
       .keys_that_drew = 5},
      {.what = "Enter in the middle returns the whole buffer",
       .max_length = 10,
       .keys = Typed("abc") + std::vector{kLeftKey, kLeftKey},
       .result = "abc",
       .offset = 1,
       .field = "abc",
       .keys_that_drew = 5},
      {.what = "other keys are ignored",
       .max_length = 10,
       .keys = Typed("ab") + std::vector{kLeftKey, kTab, kUpKey, kDownKey, kInsertKey, kPageUpKey,
                                         kPageDownKey, kF1Key, kF10Key, kAltXKey,
                                         std::string("\x01"), std::string("\x1a")},
       .result = "ab",
       .offset = 1,
       .field = "ab",
       .keys_that_drew = 3},
      {.what = "127 and 128 to 255 are printable",
       .max_length = 10,
       .keys = Typed("\x7f\x80\xb0\xff"),
       .result = "\x7f\x80\xb0\xff",
       .offset = 4,
       .field = "\x7f\x80\xb0\xff",
       .keys_that_drew = 4},
      {.what = "length 0 takes no character but one Right",
       .max_length = 0,
       .keys = Typed("a") + std::vector{kRightKey, kRightKey, kEndKey},
       .result = "",
       .offset = 1,
       .field = "",
       .keys_that_drew = 1},
      {.what = "below length 0 nothing moves",
       .max_length = -1,
       .keys =
           Typed("a") + std::vector{kRightKey, kEndKey, kHomeKey, kLeftKey, kBackspace, kDeleteKey},
       .result = "",
       .offset = 0,
       .field = "",
       .keys_that_drew = 0},
      {.what = "Esc below length 0 wipes no cell",
       .max_length = -1,
       .keys = std::vector{kEsc},
       .result = "",
       .offset = 0,
       .field = "",
       .keys_that_drew = 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Without the closing Enter the script would run out and KREAD would leave by exception.
    Editor editor(c.keys + std::vector{kEnter});
    ASSERT_TRUE(editor.Read(prompt, c.max_length));
    EXPECT_EQ(c.result, editor.result);
    // Comparing the full row also proves that nothing beyond the expected cells was overwritten.
    EXPECT_EQ(RowOf(prompt + c.field, '#'), editor.screen().Row(Editor::kRow));
    EXPECT_EQ(c.keys_that_drew, editor.KeysThatDrew());

    // The last poll is the one that handed out Enter, so it shows the screen before KREAD hides
    // the cursor and ends the line.
    const AtPoll& at_enter = editor.keys().polls.back();
    // The offset may lie past the end of the text, since Right moves the cursor without adding
    // blanks.
    EXPECT_EQ(start_column + c.offset, at_enter.column);
    EXPECT_EQ(Editor::kRow, at_enter.row);
    EXPECT_TRUE(at_enter.cursor_visible);
    EXPECT_EQ(std::make_pair(11, 12), at_enter.cursor_shape);

    // After Enter: hidden, at column 1 of the row below the field.
    EXPECT_FALSE(editor.screen().cursor_visible());
    EXPECT_EQ(Editor::kRow + 1, editor.screen().CursorRow());
    EXPECT_EQ(1, editor.screen().CursorColumn());
  }
}

// Covers both refusals at their limits. A refusal has to come before the prompt is printed and
// before any key is polled.
TEST(Kread, PromptAndFieldThatDoNotFitAreRefusedBeforeAnythingShows) {
  struct Case {
    std::size_t prompt_length;
    std::int16_t max_length;
    const char* message;  // nullptr when accepted
  };
  // With a prompt of 70, 80 - 70 leaves 10 cells, so length 11 is refused and 10 is accepted. A
  // prompt of 81 leaves -1, which is less than 0 but not less than -1, so only the negative length
  // reaches the second check.
  const std::vector<Case> cases = {
      {70, 11, " KREAD Error, input line is to long."},
      {70, 10, nullptr},
      {10, 65, nullptr},
      {0, 80, nullptr},
      {0, 81, " KREAD Error, input line is to long."},
      {81, 0, " KREAD Error, input line is to long."},  // the first check comes first
      {81, -1, " KREAD Error, remark line is to long."},
      {80, -1, nullptr},
      {200, -32768, " KREAD Error, remark line is to long."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.prompt_length) + " + " + std::to_string(c.max_length));
    Editor editor({kEnter});
    const std::string prompt(c.prompt_length, 'p');
    const bool accepted = editor.Read(prompt, c.max_length);
    if (c.message == nullptr) {
      EXPECT_TRUE(accepted);
      EXPECT_EQ("", editor.result);
      // Enter is the first key, so a single poll ends the edit.
      EXPECT_EQ(1U, editor.keys().polls.size());
    } else {
      EXPECT_FALSE(accepted);
      // KREAD assigns the result only after Enter, so a refusal leaves the caller's value alone.
      EXPECT_EQ("old answer", editor.result);
      EXPECT_TRUE(editor.keys().polls.empty()) << "no key is asked for";
      // The message stands at the start of the row, where the prompt would have gone.
      EXPECT_EQ(RowOf(c.message, '#'), editor.screen().Row(Editor::kRow));
      EXPECT_EQ(Editor::kRow + 1, editor.screen().CursorRow());
    }
  }
}

TEST(Kread, PromptEndingOnRow25ScrollsBeforeTheFieldShows) {
  CountingMirror mirror;
  RecordingKeys keys({"x", kEnter}, mirror);
  Console console(keys, &mirror);
  keys.model = &console.model();
  console.SetTextWindow(1, 25);
  console.PlaceCursor({.row = 24, .column = 1});
  console.PrintLine("above");

  std::string result;
  std::int16_t max_length = 65;
  ASSERT_TRUE(KREAD(".COM file:", result, max_length, console));

  EXPECT_EQ("x", result);
  EXPECT_EQ(RowOf("above", ' '), console.model().Row(23));
  EXPECT_EQ(RowOf(".COM file:x", ' '), console.model().Row(24));
  EXPECT_EQ(RowOf("", ' '), console.model().Row(25));
  ASSERT_FALSE(keys.polls.empty());
  EXPECT_EQ(24, keys.polls.front().row);
  EXPECT_EQ(11, keys.polls.front().column);
  EXPECT_TRUE(keys.polls.front().cursor_visible);
  EXPECT_EQ(25, console.CursorRow());
  EXPECT_EQ(1, console.CursorColumn());
}

// Each empty poll must lead to one wait: 1 + 2 + 1 = 4. Left between "b" and "c" puts the offset
// at 1, so "c" lands inside "ab" and gives "acb".
TEST(Kread, WaitsBetweenPollsAndKeepsTheOrderOfKeys) {
  Editor editor({"", "a", "", "", "b", kLeftKey, "", "c", kEnter});
  ASSERT_TRUE(editor.Read("name:", 10));
  EXPECT_EQ("acb", editor.result);
  EXPECT_EQ(4, editor.keys().waits);
}

// With no Enter in the script, the third poll throws. The typed "ab" exists only in KREAD's local
// buffer and is lost.
TEST(Kread, EndOfInputAtThePromptPassesThrough) {
  Editor editor(Typed("ab"));
  EXPECT_THROW(editor.Read("name:", 10), EndOfInput);
  EXPECT_EQ("old answer", editor.result);
}

}  // namespace
}  // namespace zembrax
