#include "terminal/drawing/terminal_mirror.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/console.h"
#include "support/fake_terminal.h"
#include "support/screen_text.h"
#include "support/scripted_keys.h"
#include "support/string_sink.h"
#include "terminal/wire/vt_sequences.h"

namespace zembrax {
namespace {

TEST(PlaceScreen, BlockStartsAtTheCursorOrEndsAtTheLastRow) {
  struct Case {
    const char* name;
    int rows, columns, cursor_row, cursor_column;
    int block_top, start_row, last_row;
    bool new_line_first;
  };
  const std::vector<Case> cases = {
      {"80x25 at the top", 25, 80, 1, 1, 1, 1, 25, false},
      {"80x25 on the last row", 25, 80, 25, 1, 1, 25, 25, false},
      {"120x40 at row 3, text left on it", 40, 120, 3, 5, 4, 1, 25, true},
      {"120x40 with 25 rows left", 40, 120, 16, 1, 16, 1, 25, false},
      {"120x40 near the bottom", 40, 120, 30, 1, 16, 15, 25, false},
      {"120x40 on the last row", 40, 120, 40, 1, 16, 25, 25, false},
      {"text left past column 80", 40, 120, 2, 100, 3, 1, 25, true},
      {"80x24: row 1 is out of view", 24, 80, 10, 1, 0, 11, 25, false},
      {"80x24 on the last row, text left: it scrolls", 24, 80, 24, 3, 0, 25, 25, true},
      {"80x10 at the top", 10, 80, 1, 1, -14, 16, 25, false},
      {"80x50 at row 4", 50, 80, 4, 1, 4, 1, 25, false},
      {"80x50 with 24 rows left", 50, 80, 27, 1, 26, 2, 25, false},
      {"79x25 has no 25-line mode", 25, 79, 10, 1, 1, 10, 24, false},
      {"60x20 too: the block still ends at the last row", 20, 60, 5, 1, -4, 10, 24, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ScreenPlace place = PlaceScreen(c.rows, c.columns, c.cursor_row, c.cursor_column, true);
    EXPECT_EQ(c.block_top, place.layout.block_top);
    EXPECT_EQ(c.rows, place.layout.rows);
    EXPECT_EQ(c.start_row, place.start.row);
    EXPECT_EQ(1, place.start.column);
    EXPECT_EQ(c.last_row, place.start.last_row);
    EXPECT_EQ(c.new_line_first, place.new_line_first);
  }
}

TEST(CursorStyle, ThinCursorsAreUnderlinesTallOnesBlocks) {
  struct Case {
    int start, stop, style;
  };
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

// The bytes with every sequence the mirror may send taken out.
std::string WithoutSequences(const std::string& bytes) {
  std::string plain;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\x1b') {
      plain += bytes[i];
      continue;
    }
    if (i + 1 < bytes.size() && bytes[i + 1] == 'D') {
      ++i;
      continue;
    }
    EXPECT_EQ('[', bytes.at(i + 1)) << "unexpected sequence at " << i;
    i += 2;
    while (i < bytes.size() && (bytes[i] < 0x40 || bytes[i] > 0x7E)) {
      ++i;
    }
  }
  return plain;
}

TEST(TerminalMirror, EveryOperationIsOneWriteAndNoScreenByteIsAControl) {
  for (const bool utf8 : {true, false}) {
    SCOPED_TRACE(utf8 ? "UTF-8" : "single bytes");
    StringSink sink;
    TerminalMirror mirror(sink, {.block_top = 1, .columns = 80, .utf8 = utf8});
    ScriptedKeys keys{};
    Console console(keys, &mirror);
    EXPECT_EQ(1U, sink.writes().size()) << "autowrap off at the start";
    std::string all_bytes;
    for (int byte = 1; byte < 256; ++byte) {
      all_bytes += static_cast<char>(byte);
    }
    console.SetTextWindow(1, 25);
    console.PrintLine(all_bytes);  // wraps, four rows
    for (int i = 0; i < 30; ++i) {
      console.PrintLine(all_bytes.substr(i, 10));  // scrolls
    }
    console.PlaceCursor(
        {.row = 3, .column = 4, .visibility = 1, .start_line = 11, .stop_line = 12});
    EXPECT_EQ(1U + 32, sink.writes().size()) << "a shown cursor waits for a key or the end";
    console.Close();
    EXPECT_EQ(1U + 33, sink.writes().size());
    for (const char c : WithoutSequences(sink.text())) {
      const auto byte = static_cast<unsigned char>(c);
      EXPECT_TRUE(byte >= 0x20 && byte != 0x7F) << "control byte " << int{byte};
      // In UTF-8 these are continuation bytes; in a single-byte code they are C1 controls.
      EXPECT_TRUE(utf8 || byte < 0x80 || byte > 0x9F) << "C1 control byte " << int{byte};
    }
  }
}

TEST(TerminalMirror, SingleByteLocaleShowsC0AndC1ControlsAsQuestionMarksAndBlanksAsBlanks) {
  StringSink sink;
  TerminalMirror mirror(sink, {.block_top = 1, .columns = 80, .utf8 = false});
  ScriptedKeys keys{};
  Console console(keys, &mirror);
  console.PrintText(std::string("a \x01\x1b\x7f\x82\x90\x9b\x9f\xa0\xe9 z"));
  EXPECT_EQ("a ???????\xa0\xe9 z", WithoutSequences(sink.text())) << "a blank is a blank";
}

TEST(TerminalMirror, RestoreSequenceLeavesTheCursorBelowTheOutput) {
  struct Case {
    const char* name;
    std::string printed;  // on screen row screen_row, from column 1
    int block_top;
    int row, column;  // of the cursor after the restore sequence
    bool new_line;
    // After Ctrl+C or a stop the shell ends the row: the cursor stays after
    // the output.
    int interrupted_row, interrupted_column;
    int screen_row = 5;
  };
  const std::vector<Case> cases = {
      {"nothing printed on the row", "", 1, 5, 1, false, 4, 1},
      {"text on the row", "abc", 1, 6, 1, true, 5, 4},
      {"wrap pending", std::string(80, 'x'), 1, 6, 1, true, 5, 80},
      {"block further down", "abc", 11, 16, 1, true, 15, 4},
      // The row above is the block's first: the cursor still goes up to it.
      {"nothing printed on the block's second row", "", 11, 12, 1, false, 11, 1, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Drawn, then the terminal moves its rows up by `moved` (a resize that
    // makes it shorter): the cursor moves with them.
    for (const int moved : {0, 3}) {
      SCOPED_TRACE(moved);
      StringSink sink;
      TerminalMirror mirror(sink, {.block_top = c.block_top, .columns = 80, .rows = 40});
      ScriptedKeys keys{};
      Console console(keys, &mirror);
      console.PlaceCursor({.row = c.screen_row, .column = 1, .visibility = 0});
      console.PrintText(c.printed);
      for (const bool interrupted : {false, true}) {
        FakeTerminal terminal(40, 80);
        terminal.Feed("\x1b[" + std::to_string(c.block_top) + ";1H" + sink.text());
        terminal.Feed("\x1b[" + std::to_string(terminal.cursor_row() - moved) + ";" +
                      std::to_string(terminal.cursor_column()) + "H");
        const std::string restore = interrupted ? mirror.InterruptedRestoreSequence(console.model())
                                                : mirror.RestoreSequence(console.model());
        EXPECT_EQ(!interrupted && c.new_line, restore.ends_with("\r\n"));
        // The new line's scroll aside, nothing else writes or erases.
        terminal.Feed(restore.ends_with("\r\n") ? restore.substr(0, restore.size() - 2) : restore);
        const int row = interrupted ? c.interrupted_row : c.row - (c.new_line ? 1 : 0);
        EXPECT_EQ(row - moved, terminal.cursor_row()) << (interrupted ? "interrupted" : "ended");
        EXPECT_EQ(interrupted ? c.interrupted_column : c.column, terminal.cursor_column());
      }
    }
  }
}

// A console whose terminal side draws on a fake terminal.
struct ConsoleOnTerminal {
  ConsoleOnTerminal(int rows, int columns, const TerminalLayout& layout)
      : terminal(rows, columns), sink(terminal), mirror(sink, layout), console(keys, &mirror) {}
  FakeTerminal terminal;
  StringSink sink;
  TerminalMirror mirror;
  ScriptedKeys keys{};
  Console console;
};

TEST(TerminalMirror, DrawnAnewInANewPlaceTheTerminalShowsTheModelAgain) {
  ConsoleOnTerminal on(40, 80, {.block_top = 1, .columns = 80, .rows = 40});
  auto& [terminal, sink, mirror, keys, console] = on;
  console.SetTextWindow(1, 25);
  for (int i = 1; i <= 30; ++i) {
    console.PrintLine("line " + std::to_string(i) + std::string(i, '.'));
  }
  console.PlaceCursor({.row = 5, .column = 7, .visibility = 0});
  // Meanwhile the shell wrote its lines and left the cursor on row 30.
  terminal.Feed("\x1b[r\x1b[?7h\x1b[?25h\x1b[28;1H[1] Stopped\r\n$ fg\r\n");
  const std::size_t writes_before = sink.writes().size();

  mirror.DrawAnew(console.model(), {.columns = 80, .rows = 40}, terminal.cursor_row());

  EXPECT_EQ(writes_before + 1, sink.writes().size());
  // The lowest row with output on it (24) comes to the last row; the blank
  // one below it lies out of view until the output reaches it.
  EXPECT_EQ("[1] Stopped", terminal.Row(15)) << "the shell's lines move up, out of the way";
  EXPECT_EQ("$ fg", terminal.Row(16)) << "the block right below, no gap";
  for (int row = 1; row < kScreenRows; ++row) {
    EXPECT_EQ(testing::ShownText(console.model(), row), terminal.Row(16 + row))
        << "screen row " << row;
  }
  EXPECT_EQ(21, terminal.cursor_row());
  EXPECT_EQ(7, terminal.cursor_column());
  EXPECT_FALSE(terminal.cursor_visible());
  EXPECT_FALSE(terminal.autowrap());
}

// The rows above the run's start show the shell's lines, which the model
// holds as blanks: a redraw after a resize leaves them, until scrolling has
// taken them away.
TEST(TerminalMirror, DrawnAgainAfterAResizeTheShellsLinesAboveStay) {
  struct Case {
    const char* situation;
    int lines_printed;  // from the start row 4 down
    std::vector<std::string> top_rows;
  };
  const Case cases[] = {
      {"nothing scrolled", 3, {"$ one", "$ two", "$ three", "line 1"}},
      {"scrolled twice", 22, {"$ three", "line 1", "line 2", "line 3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.situation);
    FakeTerminal terminal(25, 80);
    StringSink sink(terminal);
    terminal.Feed("$ one\r\n$ two\r\n$ three\r\n");
    const TerminalLayout layout{.block_top = 1, .columns = 80};
    TerminalMirror mirror(sink, layout, 4);
    ScriptedKeys keys{};
    Console console(keys, &mirror, {.row = 4, .column = 1});
    for (int i = 1; i <= c.lines_printed; ++i) {
      console.PrintLine("line " + std::to_string(i));
    }

    mirror.DrawMoved(console.model(), layout, terminal.cursor_row());

    for (int row = 1; row <= 4; ++row) {
      EXPECT_EQ(c.top_rows[static_cast<std::size_t>(row - 1)], terminal.Row(row)) << "row " << row;
    }
    for (int row = 5; row <= kScreenRows; ++row) {
      EXPECT_EQ(testing::ShownText(console.model(), row), terminal.Row(row)) << "row " << row;
    }
  }
}

// Draws on the terminal mirror, and at the second scroll of an operation
// first draws again as after a resize noticed there, as the screen repair
// does: the first scroll is then made but not written yet.
class ResizedAtTheSecondScroll : public ScreenMirror {
 public:
  ResizedAtTheSecondScroll(TerminalMirror& mirror, const FakeTerminal& terminal)
      : mirror_(mirror), terminal_(terminal) {}
  void BeforeOperation(const ScreenModel& model) override { mirror_.BeforeOperation(model); }
  void Printed(const ScreenModel& model, int row, int column) override {
    mirror_.Printed(model, row, column);
  }
  void LineEnd(const ScreenModel& model) override { mirror_.LineEnd(model); }
  void BeforeScroll(const ScreenModel& model, int top, int bottom) override {
    if (++scrolls_ == 2) {
      mirror_.DrawMoved(model, mirror_.layout(), terminal_.cursor_row());
    }
    mirror_.BeforeScroll(model, top, bottom);
  }
  void Show(const ScreenModel& model) override {
    scrolls_ = 0;
    mirror_.Show(model);
  }
  void BeforeKey(const ScreenModel& model) override { mirror_.BeforeKey(model); }
  void Close(const ScreenModel& model) override { mirror_.Close(model); }

 private:
  TerminalMirror& mirror_;
  const FakeTerminal& terminal_;
  int scrolls_ = 0;
};

// A resize noticed while a scroll waits to be written: the scroll is made
// again in the new place, so the shell's lines above the block move with it.
TEST(TerminalMirror, AResizeBetweenTwoScrollsMakesTheFirstAgain) {
  FakeTerminal terminal(25, 80);
  StringSink sink(terminal);
  terminal.Feed("$ one\r\n$ two\r\n$ three\r\n");
  TerminalMirror mirror(sink, {.block_top = 1, .columns = 80}, 4);
  ResizedAtTheSecondScroll resized(mirror, terminal);
  ScriptedKeys keys{};
  Console console(keys, &resized, {.row = 4, .column = 1});
  for (int i = 1; i <= 20; ++i) {
    console.PrintLine("line " + std::to_string(i));
  }
  // Two rows on the window's bottom row: two scrolls in one operation.
  console.PrintLine(std::string(80, 'x') + std::string(80, 'y'));

  EXPECT_EQ("$ three", terminal.Row(1)) << "the shell's lines scrolled twice";
  for (int row = 2; row <= kScreenRows; ++row) {
    EXPECT_EQ(testing::ShownText(console.model(), row), terminal.Row(row)) << "row " << row;
  }
}

// Terminals that reflow rows on a resize keep written blanks as text, so no
// row may end in blanks the mirror wrote: each is its text, then an erase.
TEST(TerminalMirror, NoRowEndsInWrittenBlanks) {
  struct Case {
    const char* situation;
    int columns;  // of the terminal, where the rows are drawn again
    void (*redraw)(TerminalMirror&, const Console&, const FakeTerminal&);
  };
  const Case cases[] = {
      {"drawn as printed", 80, [](TerminalMirror&, const Console&, const FakeTerminal&) {}},
      {"drawn again after a resize", 80,
       [](TerminalMirror& mirror, const Console& console, const FakeTerminal& terminal) {
         mirror.DrawMoved(console.model(), mirror.layout(), terminal.cursor_row());
       }},
      {"drawn again on a wider terminal", 120,
       [](TerminalMirror& mirror, const Console& console, const FakeTerminal& terminal) {
         mirror.DrawMoved(console.model(), {.columns = 120}, terminal.cursor_row());
       }},
      {"drawn again on a narrower terminal", 60,
       [](TerminalMirror& mirror, const Console& console, const FakeTerminal& terminal) {
         mirror.DrawMoved(console.model(), {.columns = 60}, terminal.cursor_row());
       }},
      {"drawn anew after a continue", 80,
       [](TerminalMirror& mirror, const Console& console, const FakeTerminal& terminal) {
         mirror.DrawAnew(console.model(), mirror.layout(), terminal.cursor_row());
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.situation);
    ConsoleOnTerminal on(25, c.columns, {.block_top = 1, .columns = 80});
    auto& [terminal, sink, mirror, keys, console] = on;
    console.PrintLine("short");
    console.PrintLine(std::string(80, 'x'));
    console.PrintLine("");
    // A field typed, then blanked as the editor's Esc does.
    console.PrintText(".COM file:prog");
    console.PlaceCursor({.row = 4, .column = 11});
    console.PrintText(std::string(65, ' '));
    console.PlaceCursor({.row = 4, .column = 11});
    c.redraw(mirror, console, terminal);
    console.Close();
    const int block_top = mirror.layout().block_top;
    for (int row = 1; row <= 5; ++row) {
      const std::string text = testing::ShownText(console.model(), row);
      EXPECT_EQ(text.substr(0, static_cast<std::size_t>(c.columns)),
                terminal.WrittenRow(block_top + row - 1))
          << "row " << row;
    }
  }
}

// "hello", Backspace, "o": the erase after "hell" blanked the terminal's
// cell, so the "o" typed again there is drawn, however the cursor stands.
TEST(TerminalMirror, ACharacterTypedWhereOneWasErasedIsDrawn) {
  ConsoleOnTerminal on(25, 80, {.block_top = 1, .columns = 80});
  auto& [terminal, sink, mirror, keys, console] = on;
  console.PrintText(".COM file:hello");
  // Backspace: the field's text again from its start, a blank after it.
  console.PlaceCursor({.row = 1, .column = 11});
  console.PrintText("hell ");
  console.PlaceCursor({.row = 1, .column = 15});
  EXPECT_EQ(".COM file:hell", terminal.Row(1));
  console.PrintText("o");
  console.Close();
  EXPECT_EQ(".COM file:hello", terminal.Row(1));
}

// A terminal lower than the screen shows only its last rows: every line the
// run prints must still reach the terminal's scrollback as it scrolls out at
// the top, once and in order, as a printing program's lines do, and a field
// being typed must be in view; one row high too.
TEST(TerminalMirror, OnALowTerminalEveryLineReachesTheScreenOrTheScrollback) {
  for (const int rows : {1, 2, 3, 24}) {
    SCOPED_TRACE(std::to_string(rows) + " rows");
    // The shell left the cursor on the terminal's last row.
    const ScreenPlace place = PlaceScreen(rows, 80, rows, 1, true);
    FakeTerminal terminal(rows, 80);
    StringSink sink(terminal);
    TerminalMirror mirror(sink, place.layout, place.start.row);
    ScriptedKeys keys{};
    Console console(keys, &mirror, place.start);
    // As the run starts: the window made the whole screen, the cursor kept on its row.
    const int start_row = console.CursorRow();
    console.SetTextWindow(1, kScreenRows);
    console.PlaceCursor({.row = start_row, .visibility = 0});
    for (const char* line : {"banner", "notice", ""}) {
      console.PrintLine(line);
    }
    // A prompt on the bottom row, edited as the line editor does it: moved up
    // one row by a line end, typed into with the cursor shown.
    console.PrintText(".COM file:");
    console.PrintLine("");
    console.PlaceCursor(
        {.row = 24, .column = 11, .visibility = 1, .start_line = 11, .stop_line = 12});
    console.PrintLine("prog");
    console.PlaceCursor({.row = 24, .column = 15, .visibility = 1});
    console.WaitForKey();
    const int field_row = mirror.layout().block_top + 23;
    if (field_row < 1 || field_row > rows) {
      ADD_FAILURE() << "the field is out of view while it is typed, on row " << field_row;
    } else {
      EXPECT_EQ(".COM file:prog", terminal.Row(field_row));
    }
    console.PlaceCursor({.row = 24, .column = 15, .visibility = 0});
    console.PrintLine("");
    for (const char* line :
         {"translating in file PROG.BAS...", "", "data transfer correct terminated (25)."}) {
      console.PrintLine(line);
    }
    console.Close();

    std::vector<std::string> seen = terminal.scrollback();
    for (int row = 1; row <= rows; ++row) {
      seen.push_back(terminal.Row(row));
    }
    // Before the lines only the shell's blank rows; after them the cursor's.
    const auto first =
        std::find_if(seen.begin(), seen.end(), [](const std::string& row) { return !row.empty(); });
    const auto last = std::find_if(seen.rbegin(), seen.rend(), [](const std::string& row) {
                        return !row.empty();
                      }).base();
    if (first == seen.end()) {
      ADD_FAILURE() << "nothing reached the terminal";
      continue;
    }
    const std::vector<std::string> lines = {"banner",
                                            "notice",
                                            "",
                                            ".COM file:prog",
                                            "translating in file PROG.BAS...",
                                            "",
                                            "data transfer correct terminated (25)."};
    EXPECT_EQ(lines, std::vector<std::string>(first, last));
  }
}

TEST(TerminalMirror, CursorShapeChangesOnlyWhereItCanBePutBack) {
  for (const std::optional<int> own_style : {std::optional<int>{}, std::optional<int>{2}}) {
    SCOPED_TRACE(own_style ? "style told" : "style unknown");
    ConsoleOnTerminal on(25, 80, {.block_top = 1, .columns = 80, .cursor_style = own_style});
    auto& [terminal, sink, mirror, keys, console] = on;
    console.PlaceCursor(
        {.row = 3, .column = 4, .visibility = 1, .start_line = 11, .stop_line = 12});
    mirror.BeforeKey(console.model());  // a shown cursor is drawn when a key is awaited
    EXPECT_EQ(own_style ? std::optional<int>{3} : std::nullopt, terminal.cursor_style());
    // Taken again after a stop: the shape is set again.
    terminal.Feed(mirror.RestoreSequence(console.model()));
    mirror.DrawAnew(console.model(), mirror.layout(), terminal.cursor_row());
    EXPECT_EQ(own_style ? std::optional<int>{3} : std::nullopt, terminal.cursor_style());
    terminal.Feed(mirror.RestoreSequence(console.model()));
    EXPECT_EQ(own_style, terminal.cursor_style());
  }
}

TEST(TerminalMirror, OnANarrowedTerminalNothingIsDrawnPastTheRightEdge) {
  ConsoleOnTerminal on(25, 60, {.block_top = 1, .columns = 80});
  auto& [terminal, sink, mirror, keys, console] = on;
  console.PrintLine("before");
  mirror.DrawMoved(console.model(), {.columns = 60}, terminal.cursor_row());
  const std::string long_line = "0123456789" + std::string(69, 'x');
  console.PrintText(long_line);
  console.PlaceCursor({.row = 2, .column = 75});
  EXPECT_FALSE(terminal.went_past_edge());
  EXPECT_EQ(long_line.substr(0, 60), terminal.Row(2));
  EXPECT_EQ(60, terminal.cursor_column());
}

// Only what changes the terminal is sent: at the bottom a line end is the
// line, a carriage return and an index, the region set once for them all.
TEST(TerminalMirror, LineEndsAtTheBottomSendNoRegionOrMoveAgain) {
  ConsoleOnTerminal on(25, 80, {.block_top = 1, .columns = 80});
  auto& [terminal, sink, mirror, keys, console] = on;
  console.SetTextWindow(1, kScreenRows);
  console.PlaceCursor({.row = 1, .visibility = 0});
  for (int i = 1; i <= 40; ++i) {
    console.PrintLine("line " + std::to_string(i));
    if (i > 26) {
      EXPECT_EQ("line " + std::to_string(i) +
                    "\r\x1b"
                    "D",
                sink.writes().back());
    }
  }
  EXPECT_EQ(1U, std::count(sink.text().begin(), sink.text().end(), 'r')) << sink.text();
  EXPECT_EQ(16U, terminal.scrollback().size());
  for (int row = 1; row <= kScreenRows; ++row) {
    EXPECT_EQ(testing::ShownText(console.model(), row), terminal.Row(row)) << "row " << row;
  }
}

// The cursor and region the mirror keeps are dropped when something else
// may have moved them (the probe's questions, a shell or another program
// meanwhile): the next drawing places the cursor and sets the region again.
TEST(TerminalMirror, WhatAnotherWriterMovedIsSetAgain) {
  ConsoleOnTerminal on(25, 80, {.block_top = 1, .columns = 80});
  auto& [terminal, sink, mirror, keys, console] = on;
  console.SetTextWindow(1, kScreenRows);
  console.PlaceCursor({.row = 1, .visibility = 0});
  for (int i = 1; i <= 30; ++i) {
    console.PrintLine("line " + std::to_string(i));
  }
  console.PrintText("abc");
  terminal.Feed("\x1b[5;10r\x1b[3;40Hother");
  mirror.ForgetTerminalState();
  console.PrintText("d");
  EXPECT_EQ("line 29", terminal.Row(23));
  EXPECT_EQ("abcd", terminal.Row(kScreenRows));
  EXPECT_EQ(5, terminal.cursor_column());
  console.PrintLine("");
  console.PrintLine("end");
  EXPECT_EQ("abcd", terminal.Row(kScreenRows - 2)) << "the whole screen scrolled";
  EXPECT_EQ("end", terminal.Row(kScreenRows - 1));
}

// A region the caller set is given back only where the shell's next lines
// start on its rows; below its bottom they would never scroll, so the whole
// screen is given instead. What the terminal reported, or where it said a
// line end scrolls, tells the region's bottom.
TEST(TerminalMirror, TheCallersRegionIsKeptOnlyWhereTheShellsLinesStillScroll) {
  struct Case {
    const char* situation;
    std::string caller;  // the caller's region and cursor
    int cursor_row;
    std::optional<ScrollRegion> reported;
    std::optional<int> scroll_bottom;
    int lines;                // printed by the run
    std::string region_back;  // the region in the restore sequence
  };
  const std::vector<Case> cases = {
      {"a status line below a region, reported, the run scrolls",
       "\x1b[25;1HSTATUS\x1b[1;24r\x1b[24;1H", 24, ScrollRegion{1, 24}, std::nullopt, 6, "\x1b[r"},
      {"reported, the run ends inside it", "\x1b[3;20r\x1b[1;1H", 1, ScrollRegion{3, 20},
       std::nullopt, 6, "\x1b[3;20r"},
      {"not reported, the run passes its bottom", "\x1b[5;20r\x1b[18;1H", 18, std::nullopt, 20, 5,
       "\x1b[r"},
      {"not reported, the run ends inside it", "\x1b[5;20r\x1b[1;1H", 1, std::nullopt, 20, 6, ""},
      {"not reported, the run ends on its bottom", "\x1b[5;20r\x1b[15;1H", 15, std::nullopt, 20, 5,
       ""},
      {"not reported, down to the last row, the run ends on it", "\x1b[3;25r\x1b[20;1H", 20,
       std::nullopt, 25, 5, ""},
      // st and alacritty tell neither, and their cursor moves down past a
      // region's bottom.
      {"neither reported nor asked, the run passes its bottom", "\x1b[5;20r\x1b[18;1H", 18,
       std::nullopt, std::nullopt, 5, "\x1b[r"},
      {"neither reported nor asked, the run ends inside it", "\x1b[5;20r\x1b[1;1H", 1, std::nullopt,
       std::nullopt, 6, "\x1b[r"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.situation);
    FakeTerminal terminal(25, 80);
    terminal.Feed(c.caller);
    StringSink sink(terminal);
    ScreenPlace place = PlaceScreen(25, 80, c.cursor_row, 1, true);
    place.layout.modes.scroll_region = c.reported;
    place.layout.scroll_bottom = c.scroll_bottom;
    TerminalMirror mirror(sink, place.layout, place.start.row);
    ScriptedKeys keys{};
    Console console(keys, &mirror, place.start);
    console.SetTextWindow(1, kScreenRows);
    console.PlaceCursor({.row = place.start.row, .visibility = 0});
    for (int i = 1; i <= c.lines; ++i) {
      console.PrintLine("run " + std::to_string(i));
    }
    console.Close();
    const std::string restore = mirror.RestoreSequence(console.model());
    const std::size_t region_end = restore.find('r');
    EXPECT_EQ(c.region_back,
              region_end == std::string::npos
                  ? ""
                  : restore.substr(restore.rfind(vt::kCsi, region_end),
                                   region_end + 1 - restore.rfind(vt::kCsi, region_end)));
    terminal.Feed(restore);
    EXPECT_EQ("run " + std::to_string(c.lines), terminal.Row(terminal.cursor_row() - 1))
        << "the cursor below the run's last line";
    // The shell's next lines each take a row of their own.
    for (int i = 1; i <= 30; ++i) {
      terminal.Feed("shell " + std::to_string(i) + "\r\n");
    }
    const int last_row = terminal.cursor_row() - 1;
    ASSERT_GE(last_row, 2);
    EXPECT_EQ("shell 30", terminal.Row(last_row));
    EXPECT_EQ("shell 29", terminal.Row(last_row - 1));
  }
}

}  // namespace
}  // namespace zembrax
