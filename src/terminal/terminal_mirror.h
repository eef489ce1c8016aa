// The output side for a terminal: the model drawn with VT sequences in a
// block of 25 rows, each operation's changes written at once.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <utility>

#include "console/screen_mirror.h"
#include "console/screen_model.h"
#include "terminal/byte_sink.h"

namespace zembrax {

// Where the screen lies on the terminal and how bytes are shown there.
struct TerminalLayout {
  int block_top = 1;  // terminal row of screen row 1; 0 or less on a short terminal
  int columns = 80;   // terminal width
  bool utf8 = true;   // code page 437 glyphs as UTF-8, else bytes with "?" for controls
  // The cursor style the terminal showed before the run, where it told; the
  // cursor's shape is changed only when it can be put back.
  std::optional<int> cursor_style{};
};

// The block and the start position for a terminal of the given size whose
// cursor stands at the reported place.
std::pair<TerminalLayout, ScreenStart> PlaceScreen(int terminal_rows, int terminal_columns,
                                                   int cursor_row, int cursor_column, bool utf8);

// The cursor style (DECSCUSR) that shows scan lines start to stop.
int CursorStyle(int start_line, int stop_line);

class TerminalMirror : public ScreenMirror {
 public:
  // Turns the terminal's autowrap off at once. The block's rows above
  // start_row still show what the terminal showed before the run.
  TerminalMirror(ByteSink& sink, const TerminalLayout& layout, int start_row = 1);

  void Printed(const ScreenModel&, int, int) override {}
  void LineEnd(const ScreenModel&) override {}
  void BeforeScroll(const ScreenModel& model, int top, int bottom) override;
  // With the cursor hidden, draws what changed, then the cursor, in one
  // write; with it shown, holds that back until the program waits for a key.
  void Show(const ScreenModel& model) override;
  // Draws what is held back.
  void BeforeKey(const ScreenModel& model) override;
  void Close(const ScreenModel& model) override { BeforeKey(model); }

  // What gives the terminal back: scroll region, autowrap, a shown cursor of
  // its own shape, at column 1 of the row below the output.
  std::string Farewell(const ScreenModel& model) const;

  // Takes the terminal as new, in the given layout, after it was given back
  // or resized: autowrap off, scroll_first rows scrolled up out of the way
  // (the block then ends at the terminal's last row),
  // then every cell of the block and the cursor's look and place, in one write.
  void DrawAnew(const ScreenModel& model, const TerminalLayout& layout, int scroll_first);
  // Draws the block again in a layout that moved it with the terminal's
  // cursor (a resize), in one write; rows at its top that still show the
  // shell's lines are left as the terminal has them.
  void DrawMoved(const ScreenModel& model, const TerminalLayout& layout);
  // Uses a new layout from the next operation on, drawing nothing now.
  void SetLayout(const TerminalLayout& layout) { layout_ = layout; }
  const TerminalLayout& layout() const { return layout_; }

 private:
  void Draw(const ScreenModel& model);
  void DrawBlock(const ScreenModel& model, const TerminalLayout& layout, int scroll_first);
  void DrawCells(const ScreenModel& model);
  void AppendGlyph(std::uint8_t byte);
  void MoveTo(int terminal_row, int column);
  int TerminalRow(int screen_row) const;
  int FirstVisibleRow() const;
  int CursorTerminalRow(const ScreenModel& model) const;
  int VisibleColumns() const;

  ByteSink& sink_;
  TerminalLayout layout_;
  std::string out_;
  // What the terminal shows, to draw only the difference.
  std::array<std::array<std::uint8_t, kScreenColumns>, kScreenRows> shown_{};
  // Rows at the block's top that show the shell's lines, not the model's
  // blanks: a redraw leaves them alone. Scrolling takes them away.
  int shell_rows_ = 0;
  bool cursor_shown_ = true;
  bool held_ = false;         // operations done but not drawn yet
  std::optional<int> style_;  // none: the terminal's own shape
};

}  // namespace zembrax
