/*
 * Checks SCRINIT on the in-memory screen from several starting rows, and that its failure reaches
 * the caller when the screen is too short.
 */
#include "run/scrinit.h"

#include <gtest/gtest.h>

#include "console/console.h"
#include "support/failure_number.h"
#include "support/scripted_keys.h"

namespace zembrax {
namespace {

TEST(Scrinit, OutputStartsOnTheShellsRowWithTheWholeScreenScrolling) {
  struct Case {
    ScreenStart start;
    int row_after;
  } cases[] = {
      {{.row = 1, .column = 1}, 1},
      {{.row = 7, .column = 33}, 7},  // the column always becomes 1
      {{.row = 24, .column = 1}, 24},
      {{.row = 25, .column = 9}, 24},  // the last row scrolls up one first
  };
  for (const auto& c : cases) {
    // A fresh console for each case keeps one case's window and cursor out of the next.
    ScriptedKeys keys{};
    Console console(keys, nullptr, c.start);
    SCRINIT(console);
    EXPECT_EQ(c.row_after, console.CursorRow()) << "from row " << c.start.row;
    EXPECT_EQ(1, console.CursorColumn());
    EXPECT_EQ(1, console.model().window_top());
    EXPECT_EQ(25, console.model().window_bottom());
  }
}

TEST(Scrinit, AScreenOfTwentyFourRowsIsRefused) {
  ScriptedKeys keys{};
  Console console(keys, nullptr, {.row = 3, .column = 1, .last_row = 24});
  // 5 is the illegal function call, which the initial trap words as a missing VGA card.
  EXPECT_EQ(5, testing::FailureNumber([&] { SCRINIT(console); }))
      << "setting rows 1 to 25 must fail";
}

}  // namespace
}  // namespace zembrax
