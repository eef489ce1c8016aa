/*
 * Drives FailureTraps against a console without real keys and compares what appears on the screen.
 * A table pairs each trap, stage and error number with the two rows expected; further tests look
 * at the exact blanks and cursor position, at a message joining a line already begun, and at when
 * trapping is in force.
 */
#include "run/traps.h"

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "support/screen_text.h"
#include "support/scripted_keys.h"

namespace zembrax {
namespace {

// Rows 1 to count of the screen, each without its trailing blanks.
std::string ScreenLines(const Console& console, int count) {
  std::string lines;
  for (int row = 1; row <= count; ++row) {
    // The bar closes each row, so an empty second row still shows, as the last bar in "vga card
    // required !||".
    lines += testing::ShownText(console.model(), row) + "|";
  }
  return lines;
}

TEST(FailureTraps, EachTrapPrintsItsMessage) {
  struct Case {
    Trap trap;
    std::int16_t stage;
    int error;
    const char* lines;  // rows 1 and 2, "|" after each
  } cases[] = {
      {Trap::kInitial, 0, 5, "vga card required !||"},
      {Trap::kInitial, 0, 7, "not enough memory !||"},
      {Trap::kInitial, 0, 14, "undef error: 14||"},
      {Trap::kPreCheck, 0, 76, "incorrect .BAS file !||"},
      {Trap::kStaged, 0, 61, "unfed error|ecode: 61|"},
      {Trap::kStaged, 1, 53, "error in .COM file !|ecode: 53|"},
      {Trap::kStaged, 2, 55, "error in .BAS file !|ecode: 55|"},
      {Trap::kStaged, 3, 61, "error by data transfer !|ecode: 61|"},
      {Trap::kStaged, 4, 61, "error by closing .BAS file !|ecode: 61|"},
      {Trap::kStaged, 5, 75, "error by closing .COM file !|ecode: 75|"},
      {Trap::kStaged, 6, 75, "unfed error|ecode: 75|"},
  };
  for (const auto& c : cases) {
    ScriptedKeys keys{};
    Console console(keys);
    // Each case needs new traps: Report stops trapping for good, and a later Arm does not lift
    // that.
    FailureTraps traps;
    traps.Arm(c.trap);
    ASSERT_TRUE(traps.Trapping());
    traps.Report(c.error, c.stage, console);
    EXPECT_EQ(c.lines, ScreenLines(console, 2)) << c.error << " at stage " << c.stage;
    EXPECT_FALSE(traps.Trapping()) << "a second failure must not be trapped";
  }
}

TEST(FailureTraps, NumberFollowsTheLabelWithItsBlanks) {
  ScriptedKeys keys{};
  Console console(keys);
  FailureTraps traps;
  traps.Arm(Trap::kStaged);
  traps.Report(53, 1, console);
  // Reads the raw row because ScreenLines drops trailing blanks. Six characters of label and the
  // four of " 53 " make the ten compared.
  EXPECT_EQ("ecode: 53 ", console.model().Row(2).substr(0, 10));
  EXPECT_EQ(3, console.CursorRow());
  EXPECT_EQ(1, console.CursorColumn());
}

TEST(FailureTraps, AMessageStartsWhereTheCursorStands) {
  ScriptedKeys keys{};
  Console console(keys);
  console.PrintText(".COM file:abc");
  FailureTraps traps;
  traps.Arm(Trap::kInitial);
  traps.Report(52, 0, console);
  // The label and number fit behind the prompt, so they join its line.
  EXPECT_EQ(".COM file:abcundef error: 52||", ScreenLines(console, 2));
}

TEST(FailureTraps, NothingIsTrappedBeforeArmingOrAfterTheEnd) {
  FailureTraps traps;
  EXPECT_FALSE(traps.Trapping());
  traps.Arm(Trap::kInitial);
  // The trap stays armed here; the stop alone must turn Trapping false.
  traps.StopTrapping();
  EXPECT_FALSE(traps.Trapping());
}

}  // namespace
}  // namespace zembrax
