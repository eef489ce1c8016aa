/*
 * Checks two calculations that need no terminal: where the 25-row block goes on a terminal of a
 * given size, with the start position inside it, and which cursor style a pair of scan lines gets.
 * Both tests are plain tables of arguments and expected results.
 */
#include "console/terminal_mirror.h"

#include <gtest/gtest.h>

#include <vector>

namespace zembrax {
namespace {

TEST(PlaceScreen, BlockStartsAtTheCursorOrEndsAtTheLastRow) {
  struct Case {
    const char* name;
    int rows, columns, cursor_row, cursor_column;
    // The start row counts from the top of the block, not of the terminal.
    int block_top, start_row, start_column, last_row;
  };
  // On 40 rows a block of 25 can start no lower than row 16, since 16 + 24 = 40. A cursor on row
  // 30 is then on the block's row 30 - 16 + 1 = 15, while one on row 3 still has room below and
  // starts the block itself.
  const std::vector<Case> cases = {
      {"80x25 at the top", 25, 80, 1, 1, 1, 1, 1, 25},
      {"80x25 on the last row", 25, 80, 25, 1, 1, 25, 1, 25},
      {"120x40 at row 3", 40, 120, 3, 5, 3, 1, 5, 25},
      {"120x40 with 25 rows left", 40, 120, 16, 1, 16, 1, 1, 25},
      {"120x40 near the bottom", 40, 120, 30, 1, 16, 15, 1, 25},
      {"120x40 on the last row", 40, 120, 40, 1, 16, 25, 1, 25},
      {"a wide cursor column is cut to 80", 40, 120, 2, 100, 2, 1, 80, 25},
      {"80x24 has no 25-line mode", 24, 80, 10, 1, 1, 10, 1, 24},
      {"79x25 has no 25-line mode", 25, 79, 10, 1, 1, 10, 1, 24},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto [layout, start] =
        PlaceScreen(c.rows, c.columns, c.cursor_row, c.cursor_column, true);
    EXPECT_EQ(c.block_top, layout.block_top);
    EXPECT_EQ(c.start_row, start.row);
    EXPECT_EQ(c.start_column, start.column);
    EXPECT_EQ(c.last_row, start.last_row);
  }
}

TEST(CursorStyle, ThinCursorsAreUnderlinesTallOnesBlocks) {
  struct Case {
    int start, stop, style;
  };
  // Shapes of one or two scan lines expect style 3, taller ones style 1. The last pair starts
  // below its stop line and expects the block too.
  for (const auto& c : std::vector<Case>{{11, 12, 3},
                                         {6, 7, 3},
                                         {13, 14, 3},
                                         {7, 7, 3},
                                         {0, 7, 1},
                                         {0, 13, 1},
                                         {4, 7, 1},
                                         {12, 2, 1}}) {
    EXPECT_EQ(c.style, CursorStyle(c.start, c.stop)) << c.start << "-" << c.stop;
  }
}

}  // namespace
}  // namespace zembrax
