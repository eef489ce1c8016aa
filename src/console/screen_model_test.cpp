/*
 * Exercises ScreenModel directly, mostly without a mirror and through tables of cases. Each case
 * gets a fresh model, is brought to a known window and cursor, acts, and is then read back through
 * Row, Cell and the cursor calls. Only the tests about start-up and the cursor's look call
 * BeginOperation; in the others the cursor is not hidden by it. Refusals must give error 5 and
 * leave the earlier state whole, so those tests first set up values that a half-done change would
 * disturb.
 */
#include "console/screen_model.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "console/screen_mirror.h"
#include "support/failure_number.h"
#include "support/screen_text.h"

namespace zembrax {
namespace {

using testing::FailureNumber;
using testing::Padded;

// One print run: row and column are the start, act does the printing, and the rest is what must
// hold afterwards. Only the rows listed are compared, so an empty list checks the cursor alone.
struct PrintCase {
  const char* name;
  int row;
  int column;
  std::function<void(ScreenModel&)> act;
  int cursor_row;     // CursorRow afterwards
  int cursor_column;  // CursorColumn afterwards
  bool wrap_pending;
  std::vector<std::pair<int, std::string>> rows;  // expected rows (unpadded)
};

TEST(ScreenModel, PrintingFollowsTheFitRuleWrapAndLineEnds) {
  const std::string ten = "0123456789";
  const std::string hundred = std::string(80, 'x') + std::string(20, 'y');
  // The cases sit on both sides of the fit rule. From column 75, 74 + 10 is 84, so the text moves
  // whole to row 4; from column 71, 70 + 10 is 80, so it stays on row 3 and fills it. At column
  // 40, 39 + 100 calls for a line end first, and the text then takes all of row 6 and 20 cells of
  // row 7, which leaves the cursor at column 21.
  const std::vector<PrintCase> cases = {
      {.name = "ten at column 75 move to the next row",
       .row = 3,
       .column = 75,
       .act = [&](ScreenModel& m) { m.Print(ten); },
       .cursor_row = 4,
       .cursor_column = 11,
       .wrap_pending = false,
       .rows = {{3, ""}, {4, ten}}},
      {.name = "ten at column 71 fill the row and leave wrap pending",
       .row = 3,
       .column = 71,
       .act = [&](ScreenModel& m) { m.Print(ten); },
       .cursor_row = 4,
       .cursor_column = 1,
       .wrap_pending = true,
       .rows = {{3, std::string(70, ' ') + ten}, {4, ""}}},
      {.name = "a text past wrap pending starts on the next row",
       .row = 3,
       .column = 71,
       .act =
           [&](ScreenModel& m) {
             m.Print(ten);
             // The wrap still pending counts as 80 cells taken, and 80 + 1 does not fit, so Print
             // makes the line end itself. Put then finds no wrap pending, so there is one line end
             // and not two.
             m.Print("A");
           },
       .cursor_row = 4,
       .cursor_column = 2,
       .wrap_pending = false,
       .rows = {{3, std::string(70, ' ') + ten}, {4, "A"}}},
      {.name = "an empty text with wrap pending makes no line end",
       .row = 3,
       .column = 71,
       .act =
           [&](ScreenModel& m) {
             m.Print(ten);
             m.Print("");
           },
       .cursor_row = 4,
       .cursor_column = 1,
       .wrap_pending = true,
       .rows = {{4, ""}}},
      {.name = "a line end with wrap pending advances one row only",
       .row = 3,
       .column = 1,
       .act =
           [&](ScreenModel& m) {
             m.Print(std::string(80, 'z'));
             // The 80 bytes leave the cursor on row 3 at column 81. LineEnd goes to row 4 and sets
             // column 1, which uses up the pending wrap; making the wrap first as well would end
             // on row 5.
             m.LineEnd();
           },
       .cursor_row = 4,
       .cursor_column = 1,
       .wrap_pending = false,
       .rows = {{3, std::string(80, 'z')}, {4, ""}}},
      {.name = "100 characters from column 1 wrap once",
       .row = 5,
       .column = 1,
       .act =
           [&](ScreenModel& m) {
             // Starting in column 1 skips the fit rule. The 81st byte makes the wrap to row 6, and
             // the explicit line end goes on to row 7.
             m.Print(hundred);
             m.LineEnd();
           },
       .cursor_row = 7,
       .cursor_column = 1,
       .wrap_pending = false,
       .rows = {{5, std::string(80, 'x')}, {6, std::string(20, 'y')}, {7, ""}}},
      {.name = "a text longer than 80 at column 40 starts on a new row",
       .row = 5,
       .column = 40,
       .act = [&](ScreenModel& m) { m.Print(hundred); },
       .cursor_row = 7,
       .cursor_column = 21,
       .wrap_pending = false,
       .rows = {{5, ""}, {6, std::string(80, 'x')}, {7, std::string(20, 'y')}}},
      {.name = "a text that just fits stays on the row",
       .row = 2,
       .column = 71,
       .act = [&](ScreenModel& m) { m.Print("abcdefghij"); },
       .cursor_row = 3,
       .cursor_column = 1,
       .wrap_pending = true,
       .rows = {{2, std::string(70, ' ') + "abcdefghij"}}},
      {.name = "an empty text never moves",
       .row = 2,
       .column = 79,
       .act = [&](ScreenModel& m) { m.Print(""); },
       .cursor_row = 2,
       .cursor_column = 79,
       .wrap_pending = false,
       .rows = {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenModel model({.row = c.row, .column = c.column});
    c.act(model);
    EXPECT_EQ(c.cursor_row, model.CursorRow());
    EXPECT_EQ(c.cursor_column, model.CursorColumn());
    EXPECT_EQ(c.wrap_pending, model.wrap_pending());
    for (const auto& [row, text] : c.rows) {
      EXPECT_EQ(Padded(text), model.Row(row)) << "row " << row;
    }
  }
}

TEST(ScreenModel, LineEndsScrollTheTextWindowOnly) {
  struct Case {
    const char* name;
    int top, bottom;  // window
    int row;          // cursor before the line end
    int row_after;
    std::string first_cells;  // column 1 of rows 1..25 afterwards
  };
  // One letter per row, A on row 1 to Y on row 25, so a string of 25 characters shows where each
  // row went.
  const std::string marks = "ABCDEFGHIJKLMNOPQRSTUVWXY";
  // A scroll drops the window's top letter and leaves a blank on its bottom row. With the window 1
  // to 24, B to X move up to rows 1 to 23, row 24 is blank and Y stays on row 25. With 5 to 10, E
  // is lost, F to J move up to rows 5 to 9, and K and below do not move.
  const std::vector<Case> cases = {
      {.name = "inside the window the row grows",
       .top = 1,
       .bottom = 25,
       .row = 10,
       .row_after = 11,
       .first_cells = marks},
      {.name = "row 25 with the window 1 to 25 scrolls everything",
       .top = 1,
       .bottom = 25,
       .row = 25,
       .row_after = 25,
       .first_cells = marks.substr(1) + " "},
      {.name = "row 25 below the window 1 to 24 scrolls the window",
       .top = 1,
       .bottom = 24,
       .row = 25,
       .row_after = 24,
       .first_cells = marks.substr(1, 23) + " Y"},
      {.name = "the bottom of a small window scrolls only its rows",
       .top = 5,
       .bottom = 10,
       .row = 10,
       .row_after = 10,
       .first_cells = "ABCDFGHIJ KLMNOPQRSTUVWXY"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenModel model;
    model.SetTextWindow(1, 25);
    for (int row = 1; row <= kScreenRows; ++row) {
      model.PlaceCursor({.row = row, .column = 1});
      model.Print(marks.substr(row - 1, 1));
    }
    model.SetTextWindow(c.top, c.bottom);
    // Has to come after SetTextWindow, which itself moves the cursor to the top row. Starting in
    // column 5 gives the later check for column 1 its meaning.
    model.PlaceCursor({.row = c.row, .column = 5});
    model.LineEnd();
    EXPECT_EQ(c.row_after, model.CursorRow());
    EXPECT_EQ(1, model.CursorColumn());
    std::string first_cells;
    for (int row = 1; row <= kScreenRows; ++row) {
      first_cells += static_cast<char>(model.Cell(row, 1));
    }
    EXPECT_EQ(c.first_cells, first_cells);
  }
}

TEST(ScreenModel, CursorRowWithWrapPendingNamesTheRowOfTheNextOutput) {
  struct Case {
    int top, bottom, row, expected;
  };
  // A line end from the window's bottom row scrolls and stays there, and one from row 25 below the
  // window lands on the bottom row, 24. Elsewhere the next row is expected.
  for (const auto& c : std::vector<Case>{
           {.top = 1, .bottom = 25, .row = 10, .expected = 11},
           {.top = 1, .bottom = 25, .row = 25, .expected = 25},
           {.top = 1, .bottom = 24, .row = 24, .expected = 24},
           {.top = 1, .bottom = 24, .row = 25, .expected = 24},
           {.top = 3, .bottom = 8, .row = 8, .expected = 8},
       }) {
    ScreenModel model;
    model.SetTextWindow(c.top, c.bottom);
    model.PlaceCursor({.row = c.row, .column = 80});
    model.Print("x");
    ASSERT_TRUE(model.wrap_pending());
    EXPECT_EQ(c.expected, model.CursorRow()) << "window " << c.top << "-" << c.bottom;
    EXPECT_EQ(c.row, model.ShownRow());
    EXPECT_EQ('x', model.Cell(c.row, 80)) << "nothing scrolled yet";
  }
}

TEST(ScreenModel, PlacingAColumnEndsWrapPendingAndARowAloneKeepsIt) {
  ScreenModel model({.row = 4, .column = 80});
  model.Print("x");
  // The column stays 81, so the next output belongs on row 7, one below the row just placed.
  model.PlaceCursor({.row = 6});
  EXPECT_TRUE(model.wrap_pending());
  EXPECT_EQ(7, model.CursorRow());
  // Column 80 replaces the 81, so the next byte goes into the last cell of row 6.
  model.PlaceCursor({.column = 80});
  EXPECT_FALSE(model.wrap_pending());
  EXPECT_EQ(6, model.CursorRow());
  EXPECT_EQ(80, model.CursorColumn());
}

TEST(ScreenModel, CursorLookStaysUntilChanged) {
  ScreenModel model;
  model.BeginOperation();
  EXPECT_FALSE(model.cursor_visible());
  EXPECT_FALSE(model.cursor_shape());
  model.PlaceCursor({.row = 3, .column = 4, .visibility = 1, .start_line = 11, .stop_line = 12});
  EXPECT_TRUE(model.cursor_visible());
  EXPECT_EQ((std::pair{11, 12}), model.cursor_shape());
  model.PlaceCursor({.row = 5, .start_line = 6});
  EXPECT_TRUE(model.cursor_visible());
  EXPECT_EQ((std::pair{6, 6}), model.cursor_shape()) << "a start line alone sets both";
  model.PlaceCursor({.visibility = 0});
  EXPECT_FALSE(model.cursor_visible());
  EXPECT_EQ((std::pair{6, 6}), model.cursor_shape());
  EXPECT_EQ(5, model.CursorRow());
  EXPECT_EQ(4, model.CursorColumn());
}

TEST(ScreenModel, StartOnRow25MovesToRow24AndScrollsAtTheFirstOperation) {
  ScreenModel model({.row = 25, .column = 1});
  EXPECT_EQ(24, model.CursorRow());
  EXPECT_TRUE(model.cursor_visible()) << "the shell's cursor until the first operation";
  model.BeginOperation();
  model.SetTextWindow(1, 25);
  model.PlaceCursor({.row = 25, .column = 1});
  model.Print("last");
  // A second scroll would have moved "last" to row 24.
  model.BeginOperation();
  EXPECT_EQ(Padded("last"), model.Row(25)) << "the start-up scroll happens only once";
  EXPECT_FALSE(model.cursor_visible());
}

TEST(ScreenModel, StartUpScrollMovesTheWholeScreen) {
  // Notes only the rows of each scroll; the other calls have to be there because they are pure
  // virtual in ScreenMirror.
  struct Probe : ScreenMirror {
    void BeforeOperation(const ScreenModel&) override {}
    void Printed(const ScreenModel&, int, int) override {}
    void LineEnd(const ScreenModel&) override {}
    void BeforeScroll(const ScreenModel&, int top, int bottom) override {
      scrolls.emplace_back(top, bottom);
    }
    void Show(const ScreenModel&) override {}
    void BeforeKey(const ScreenModel&) override {}
    void Close(const ScreenModel&) override {}
    std::vector<std::pair<int, int>> scrolls;
  } probe;
  ScreenModel model({.row = 25, .column = 1}, &probe);
  EXPECT_TRUE(probe.scrolls.empty());
  model.BeginOperation();
  // The whole screen moves although the window is still 1 to 24 at this point.
  EXPECT_EQ((std::vector<std::pair<int, int>>{{1, 25}}), probe.scrolls);
}

TEST(ScreenModel, RefusedPlacementsFailWith5AndChangeNothing) {
  struct Case {
    const char* name;
    std::optional<int> row, column, visibility, start, stop;
  };
  const std::optional<int> none;
  // Each case has one fault, judged against the window 3 to 20 set below; rows 2 and 21 lie just
  // outside it.
  const std::vector<Case> cases = {
      {"row 0", 0, 1, none, none, none},
      {"row above the window", 2, 1, none, none, none},
      {"row below the window", 21, 1, none, none, none},
      {"row 26", 26, 1, none, none, none},
      {"negative row", -1, 1, none, none, none},
      {"column 0", none, 0, none, none, none},
      {"column 81", none, 81, none, none, none},
      {"visibility 2", none, none, 2, none, none},
      {"visibility -1", none, none, -1, none, none},
      {"start line 32", none, none, 1, 32, 5},
      {"stop line 32", none, none, 1, 5, 32},
      {"stop line without start line", none, none, 1, none, 7},
      {"row above 255", 256, 1, none, none, none},
      {"scan line above 255", none, none, none, 256, none},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenModel model;
    model.SetTextWindow(3, 20);
    // Differs from what the cases pass along with the bad value, such as column 1 or visibility 1,
    // so a change made before the refusal would show.
    model.PlaceCursor({.row = 10, .column = 40, .visibility = 0, .start_line = 6, .stop_line = 7});
    EXPECT_EQ(5, FailureNumber([&] {
                model.PlaceCursor({.row = c.row,
                                   .column = c.column,
                                   .visibility = c.visibility,
                                   .start_line = c.start,
                                   .stop_line = c.stop});
              }));
    EXPECT_EQ(10, model.CursorRow());
    EXPECT_EQ(40, model.CursorColumn());
    EXPECT_FALSE(model.cursor_visible());
    EXPECT_EQ((std::pair{6, 7}), model.cursor_shape());
    EXPECT_EQ(3, model.window_top());
    EXPECT_EQ(20, model.window_bottom());
  }
}

TEST(ScreenModel, Row25IsAlwaysAcceptedAndTheWindowEdgesToo) {
  ScreenModel model;
  model.SetTextWindow(3, 20);
  for (const int row : {3, 20, 25}) {
    model.PlaceCursor(
        {.row = row, .column = 80, .visibility = 1, .start_line = 0, .stop_line = 31});
    EXPECT_EQ(row, model.CursorRow());
  }
}

TEST(ScreenModel, RefusedWindowsFailWith5AndChangeNothing) {
  struct Case {
    const char* name;
    int last_row;
    int top, bottom;
  };
  const std::vector<Case> cases = {
      {"top row 0", 25, 0, 10},
      {"top above bottom", 25, 11, 10},
      {"bottom beyond row 25", 25, 1, 26},
      {"rows 1 to 25 without the 25-line mode", 24, 1, 25},
      {"negative top", 25, -3, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The default window ends at row 24 for both values of last_row, so the same check serves all
    // cases.
    ScreenModel model({.row = 7, .column = 9, .last_row = c.last_row});
    EXPECT_EQ(5, FailureNumber([&] { model.SetTextWindow(c.top, c.bottom); }));
    EXPECT_EQ(7, model.CursorRow());
    EXPECT_EQ(9, model.CursorColumn());
    EXPECT_EQ(1, model.window_top());
    EXPECT_EQ(24, model.window_bottom());
  }
}

TEST(ScreenModel, SettingTheWindowPutsTheCursorAtItsTop) {
  ScreenModel model({.row = 12, .column = 30, .last_row = 24});
  model.SetTextWindow(4, 24);
  EXPECT_EQ(4, model.CursorRow());
  EXPECT_EQ(1, model.CursorColumn());
  // A window of one row is allowed, since top may equal bottom.
  model.SetTextWindow(9, 9);
  EXPECT_EQ(9, model.CursorRow());
}

}  // namespace
}  // namespace zembrax
