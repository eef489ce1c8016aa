#include "console/screen_model.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "console/screen_mirror.h"
#include "errors/failure.h"

namespace zembrax {
namespace {

std::string Padded(const std::string& text) {
  return text + std::string(kScreenColumns - text.size(), ' ');
}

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
  const std::vector<PrintCase> cases = {
      {"ten at column 75 move to the next row",
       3,
       75,
       [&](ScreenModel& m) { m.Print(ten); },
       4,
       11,
       false,
       {{3, ""}, {4, ten}}},
      {"ten at column 71 fill the row and leave wrap pending",
       3,
       71,
       [&](ScreenModel& m) { m.Print(ten); },
       4,
       1,
       true,
       {{3, std::string(70, ' ') + ten}, {4, ""}}},
      {"a text past wrap pending starts on the next row",
       3,
       71,
       [&](ScreenModel& m) {
         m.Print(ten);
         m.Print("A");
       },
       4,
       2,
       false,
       {{3, std::string(70, ' ') + ten}, {4, "A"}}},
      {"an empty text with wrap pending makes no line end",
       3,
       71,
       [&](ScreenModel& m) {
         m.Print(ten);
         m.Print("");
       },
       4,
       1,
       true,
       {{4, ""}}},
      {"a line end with wrap pending advances one row only",
       3,
       1,
       [&](ScreenModel& m) {
         m.Print(std::string(80, 'z'));
         m.LineEnd();
       },
       4,
       1,
       false,
       {{3, std::string(80, 'z')}, {4, ""}}},
      {"100 characters from column 1 wrap once",
       5,
       1,
       [&](ScreenModel& m) {
         m.Print(hundred);
         m.LineEnd();
       },
       7,
       1,
       false,
       {{5, std::string(80, 'x')}, {6, std::string(20, 'y')}, {7, ""}}},
      {"a text longer than 80 at column 40 starts on a new row",
       5,
       40,
       [&](ScreenModel& m) { m.Print(hundred); },
       7,
       21,
       false,
       {{5, ""}, {6, std::string(80, 'x')}, {7, std::string(20, 'y')}}},
      {"a text that just fits stays on the row",
       2,
       71,
       [&](ScreenModel& m) { m.Print("abcdefghij"); },
       3,
       1,
       true,
       {{2, std::string(70, ' ') + "abcdefghij"}}},
      {"an empty text never moves", 2, 79, [&](ScreenModel& m) { m.Print(""); }, 2, 79, false, {}},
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
  const std::string marks = "ABCDEFGHIJKLMNOPQRSTUVWXY";
  const std::vector<Case> cases = {
      {"inside the window the row grows", 1, 25, 10, 11, marks},
      {"row 25 with the window 1 to 25 scrolls everything", 1, 25, 25, 25, marks.substr(1) + " "},
      {"row 25 below the window 1 to 24 scrolls the window", 1, 24, 25, 24,
       marks.substr(1, 23) + " Y"},
      {"the bottom of a small window scrolls only its rows", 5, 10, 10, 10,
       "ABCDFGHIJ KLMNOPQRSTUVWXY"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenModel model;
    model.SetTextWindow(1, 25);
    for (int row = 1; row <= kScreenRows; ++row) {
      model.PlaceCursor(row, 1, std::nullopt, std::nullopt, std::nullopt);
      model.Print(marks.substr(row - 1, 1));
    }
    model.SetTextWindow(c.top, c.bottom);
    model.PlaceCursor(c.row, 5, std::nullopt, std::nullopt, std::nullopt);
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
  for (const auto& c : std::vector<Case>{
           {1, 25, 10, 11}, {1, 25, 25, 25}, {1, 24, 24, 24}, {1, 24, 25, 24}, {3, 8, 8, 8}}) {
    ScreenModel model;
    model.SetTextWindow(c.top, c.bottom);
    model.PlaceCursor(c.row, 80, std::nullopt, std::nullopt, std::nullopt);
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
  model.PlaceCursor(6, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
  EXPECT_TRUE(model.wrap_pending());
  EXPECT_EQ(7, model.CursorRow());
  model.PlaceCursor(std::nullopt, 80, std::nullopt, std::nullopt, std::nullopt);
  EXPECT_FALSE(model.wrap_pending());
  EXPECT_EQ(6, model.CursorRow());
  EXPECT_EQ(80, model.CursorColumn());
}

TEST(ScreenModel, CursorLookStaysUntilChanged) {
  ScreenModel model;
  model.BeginOperation();
  EXPECT_FALSE(model.cursor_visible());
  EXPECT_FALSE(model.cursor_shape());
  model.PlaceCursor(3, 4, 1, 11, 12);
  EXPECT_TRUE(model.cursor_visible());
  EXPECT_EQ((std::pair{11, 12}), model.cursor_shape());
  model.PlaceCursor(5, std::nullopt, std::nullopt, 6, std::nullopt);
  EXPECT_TRUE(model.cursor_visible());
  EXPECT_EQ((std::pair{6, 6}), model.cursor_shape()) << "a start line alone sets both";
  model.PlaceCursor(std::nullopt, std::nullopt, 0, std::nullopt, std::nullopt);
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
  model.PlaceCursor(25, 1, std::nullopt, std::nullopt, std::nullopt);
  model.Print("last");
  model.BeginOperation();
  EXPECT_EQ(Padded("last"), model.Row(25)) << "the start-up scroll happens only once";
  EXPECT_FALSE(model.cursor_visible());
}

TEST(ScreenModel, StartUpScrollMovesTheWholeScreen) {
  struct Probe : ScreenMirror {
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
  EXPECT_EQ((std::vector<std::pair<int, int>>{{1, 25}}), probe.scrolls);
}

TEST(ScreenModel, RefusedPlacementsFailWith5AndChangeNothing) {
  struct Case {
    const char* name;
    std::optional<int> row, column, visibility, start, stop;
  };
  const std::optional<int> none;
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
    model.PlaceCursor(10, 40, 0, 6, 7);
    try {
      model.PlaceCursor(c.row, c.column, c.visibility, c.start, c.stop);
      ADD_FAILURE() << "accepted";
    } catch (const Failure& failure) {
      EXPECT_EQ(5, failure.number());
    }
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
    model.PlaceCursor(row, 80, 1, 0, 31);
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
    ScreenModel model({.row = 7, .column = 9, .last_row = c.last_row});
    try {
      model.SetTextWindow(c.top, c.bottom);
      ADD_FAILURE() << "accepted";
    } catch (const Failure& failure) {
      EXPECT_EQ(5, failure.number());
    }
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
  model.SetTextWindow(9, 9);
  EXPECT_EQ(9, model.CursorRow());
}

}  // namespace
}  // namespace zembrax
