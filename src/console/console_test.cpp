/*
 * Drives Console from the outside: ScriptedKeys supplies the keys, and results are read from the
 * cursor calls and from console.model(). Refused calls go through FailureNumber, whose result is
 * compared with 5. The last test also plugs in a screen owner and a mirror that work together: the
 * mirror asks the owner on each call whether it is held, and both remember a breach until the test
 * looks at the end.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "console/scan_codes.h"
#include "console/screen_mirror.h"
#include "console/screen_owner.h"
#include "support/failure_number.h"
#include "support/screen_text.h"
#include "support/scripted_keys.h"

namespace zembrax {
namespace {

using testing::FailureNumber;
using testing::Padded;

TEST(Console, NumbersPrintWithSignDigitsAndOneBlankThenALineEnd) {
  struct Case {
    std::int16_t number;
    std::string text;
  };
  // A number that is not negative has a blank where the minus would stand, so 53 takes four cells.
  // Both ends of the 16-bit range are tried because -32768 has no positive counterpart in 16 bits.
  for (const auto& c : std::vector<Case>{
           {0, " 0 "}, {53, " 53 "}, {-7, "-7 "}, {32767, " 32767 "}, {-32768, "-32768 "}}) {
    ScriptedKeys keys{};
    Console console(keys, nullptr, {.row = 2, .column = 1});
    console.PrintNumber(c.number);
    EXPECT_EQ(Padded(c.text), console.model().Row(2));
    EXPECT_EQ(3, console.CursorRow());
    EXPECT_EQ(1, console.CursorColumn());
  }
}

TEST(Console, NumberTextCountsWholeForTheFitRule) {
  ScriptedKeys keys{};
  Console console(keys, nullptr, {.row = 2, .column = 1});
  // 72 dots and six more characters fill columns 1 to 78. The number's text is four characters
  // with its blanks, and 78 + 4 is past 80, so all of it moves to row 3; the bare digits would
  // have fitted, 78 + 2 being 80.
  console.PrintText(std::string(72, '.') + "ecode:");
  console.PrintNumber(53);
  EXPECT_EQ(Padded(" 53 "), console.model().Row(3));
  EXPECT_EQ(4, console.CursorRow());
}

TEST(Console, EmptyLineOnRow25WithTheFullWindowScrollsEverything) {
  ScriptedKeys keys{};
  Console console(keys);
  console.SetTextWindow(1, 25);
  console.PrintLine("top");
  console.PlaceCursor({.row = 25, .column = 1});
  console.PrintText("bottom");
  // The print left the cursor in column 7 of row 25, the window's bottom; the line end made from
  // there scrolls rows 1 to 25.
  console.PlaceCursor({.row = 25, .column = 1});
  console.PrintLine("");
  EXPECT_EQ(25, console.CursorRow());
  EXPECT_EQ(1, console.CursorColumn());
  EXPECT_EQ(Padded("bottom"), console.model().Row(24));
  EXPECT_EQ(Padded(""), console.model().Row(25));
  EXPECT_EQ(Padded(""), console.model().Row(1)) << "the top row is lost";
}

TEST(Console, StartUpSequenceOfTheRunKeepsTheStartRow) {
  ScriptedKeys keys{};
  Console console(keys, nullptr, {.row = 25, .column = 1});
  // A start on row 25 is held as row 24, so 24 is stored here. SetTextWindow then moves the cursor
  // to row 1, and placing the stored row brings it back.
  const int stored_row = console.CursorRow();
  console.SetTextWindow(1, 25);
  console.PlaceCursor({.row = stored_row});
  console.PrintLine("banner");
  EXPECT_EQ(Padded("banner"), console.model().Row(24));
  EXPECT_EQ(25, console.CursorRow());
  EXPECT_FALSE(console.model().cursor_visible());
}

TEST(Console, ScriptedKeysComeInOrderThenEndOfInput) {
  // The empty entry is a poll that finds no key and counts as used. WaitForKey takes nothing from
  // the script: the poll after it still gets Delete.
  ScriptedKeys keys{"a", "", ScanKey(kDelete), "\r"};
  Console console(keys);
  EXPECT_EQ("a", console.PollKey());
  EXPECT_EQ("", console.PollKey());
  console.WaitForKey();
  EXPECT_EQ(std::string("\0\x53", 2), console.PollKey());
  EXPECT_EQ("\r", console.PollKey());
  EXPECT_THROW(console.PollKey(), EndOfInput);
  EXPECT_EQ(4U, keys.used());
}

TEST(Console, RefusedWindowLeavesTheCursorWhereItWas) {
  ScriptedKeys keys{};
  Console console(keys, nullptr, {.row = 6, .column = 3, .last_row = 24});
  console.PrintText("ab");
  EXPECT_EQ(5, FailureNumber([&] { console.SetTextWindow(1, 25); }));
  EXPECT_EQ(6, console.CursorRow());
  EXPECT_EQ(5, console.CursorColumn());
}

// The screen's owner as a mutex would see it: who holds it, and whether a
// call locked what it already held or unlocked what it did not.
class CountingOwner : public ScreenOwner {
 public:
  void lock() override {
    // Looks at held_ before changing it, and once set misused_ stays set, so a single check at the
    // end covers every call before it.
    misused_ = misused_ || held_;
    held_ = true;
  }
  void unlock() override {
    misused_ = misused_ || !held_;
    held_ = false;
  }
  bool held() const { return held_; }
  bool misused() const { return misused_; }

 private:
  bool held_ = false;
  bool misused_ = false;
};

// A mirror that fails where it is told to, and notes whether the screen was
// held whenever it was called.
class FailingMirror : public ScreenMirror {
 public:
  explicit FailingMirror(const CountingOwner& owner) : owner_(owner) {}
  bool fail_before = false;
  bool fail_show = false;
  bool unheld_call = false;
  void BeforeOperation(const ScreenModel&) override {
    Called();
    if (fail_before) {
      throw std::runtime_error("before");
    }
  }
  void Printed(const ScreenModel&, int, int) override { Called(); }
  void LineEnd(const ScreenModel&) override { Called(); }
  void BeforeScroll(const ScreenModel&, int, int) override { Called(); }
  void Show(const ScreenModel&) override {
    Called();
    if (fail_show) {
      throw std::runtime_error("show");
    }
  }
  void BeforeKey(const ScreenModel&) override { Called(); }
  void Close(const ScreenModel&) override { Called(); }

 private:
  // One call without the screen held is remembered for good. The overrides call this before they
  // throw, so failing calls are checked too.
  void Called() { unheld_call = unheld_call || !owner_.held(); }
  const CountingOwner& owner_;
};

// Every call that draws or reads a key holds the screen throughout and gives
// it back however it ends: also when the mirror throws before the operation,
// while showing it, or the operation itself is refused.
TEST(Console, EachCallHoldsTheScreenAndGivesItBackHoweverItEnds) {
  ScriptedKeys keys{"a"};
  CountingOwner owner;
  FailingMirror mirror(owner);
  Console console(keys, &mirror, {}, &owner);
  console.PrintLine("fine");
  mirror.fail_before = true;
  EXPECT_THROW(console.PrintText("x"), std::runtime_error);
  EXPECT_FALSE(owner.held());
  mirror.fail_before = false;
  mirror.fail_show = true;
  EXPECT_THROW(console.PrintLine("y"), std::runtime_error);
  EXPECT_FALSE(owner.held());
  mirror.fail_show = false;
  EXPECT_EQ(5, FailureNumber([&] { console.SetTextWindow(3, 2); }));
  EXPECT_FALSE(owner.held());
  EXPECT_EQ("a", console.PollKey());
  console.WaitForKey();
  console.Close();
  EXPECT_FALSE(owner.held());
  EXPECT_FALSE(owner.misused()) << "locked twice, or unlocked unheld";
  EXPECT_FALSE(mirror.unheld_call) << "the mirror was called without the screen held";
}

}  // namespace
}  // namespace zembrax
