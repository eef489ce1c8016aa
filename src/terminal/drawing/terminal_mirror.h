// The screen mirror for a terminal: the model drawn with VT sequences in a
// block of 25 rows, each operation's changes written at once.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/screen_mirror.h"
#include "console/screen_model.h"
#include "terminal/drawing/byte_sink.h"
#include "terminal/wire/terminal_answers.h"

namespace zembrax {

// Where the screen lies on the terminal and how bytes are shown there.
struct TerminalLayout {
  int block_top = 1;  // terminal row of screen row 1; 0 or less: rows above lie out of view
  int columns = 80;   // terminal width
  int rows = 25;      // terminal height; block rows below the last lie out of view
  bool utf8 = true;   // code page 437 glyphs as UTF-8, else bytes with "?" for controls
  // The cursor style the terminal showed before the run, where it told; the
  // cursor's shape is changed only when it can be put back.
  std::optional<int> cursor_style{};
  // The modes put back at the end, where the terminal told them.
  TerminalModes modes{};
  // Where the caller's line ends scrolled, when the terminal told that but
  // not its region: the region is kept only for a cursor handed back above it.
  std::optional<int> scroll_bottom{};
};

// Where the block and the start position lie for a terminal of the given
// size whose cursor stands at the reported place.
struct ScreenPlace {
  TerminalLayout layout;
  ScreenStart start;
  // The cursor was not in column 1: the shell left text on its row, so the
  // run starts on the next row.
  bool new_line_first = false;
};

ScreenPlace PlaceScreen(int terminal_rows, int terminal_columns, int cursor_row, int cursor_column,
                        bool utf8);

// The cursor style (DECSCUSR) that shows scan lines start to stop.
int CursorStyle(int start_line, int stop_line);

class TerminalMirror : public ScreenMirror {
 public:
  // Starts on the next row when new_line_first, then turns the terminal's
  // autowrap off; its scroll region is set to the whole screen when the
  // terminal first has to scroll (that line end included). The block's rows
  // above start_row still show what the terminal showed before the run.
  TerminalMirror(ByteSink& sink, const TerminalLayout& layout, int start_row = 1,
                 bool new_line_first = false);

  void BeforeOperation(const ScreenModel&) override {}
  void Printed(const ScreenModel&, int, int) override {}
  void LineEnd(const ScreenModel&) override {}
  void BeforeScroll(const ScreenModel& model, int top, int bottom) override;
  // With the cursor hidden, draws what changed, then the cursor, in one
  // write; with it shown, defers that until the program waits for a key.
  void Show(const ScreenModel& model) override;
  // Draws what was deferred.
  void BeforeKey(const ScreenModel& model) override;
  void Close(const ScreenModel& model) override { BeforeKey(model); }

  // What gives the terminal back: scroll region, autowrap and cursor
  // visibility as found where told, else autowrap on and the region and
  // visibility, if the run changed them, as a terminal starts (the whole
  // screen, shown); the cursor's own shape; the cursor at column 1 of the
  // row below the output. The cursor is moved from where the last write
  // left it, by rows, not to a row number: a terminal resized since moves
  // its rows and the cursor together.
  std::string RestoreSequence(const ScreenModel& model) const;
  // As RestoreSequence, for an end by an interrupt (Ctrl+C) or a stop, after
  // which the shell writes a line end of its own: the cursor right after the
  // last output, so the shell's next line comes on the row below it.
  std::string InterruptedRestoreSequence(const ScreenModel& model) const;
  // Scroll region, autowrap, cursor shape and visibility given back, the
  // cursor left where it stands.
  std::string ModesRestoredSequence() const;

  // After a continue, with the terminal's cursor on cursor_row: the block's
  // first row of the program's output goes there, right below what the
  // shell wrote meanwhile, and the block is drawn anew in the layout (its
  // block_top is set here), in one write.
  void DrawAnew(const ScreenModel& model, TerminalLayout layout, int cursor_row);
  // After a resize, with the terminal's cursor on cursor_row: the row the
  // cursor was last drawn on stays on it, and the rows in view are drawn
  // again in the layout (its block_top is set here), in one write; rows that
  // still show the shell's lines are left as the terminal has them. While
  // the terminal is narrower than the screen, only what changes is drawn:
  // it may have wrapped long rows anew, which it undoes when widened.
  void DrawMoved(const ScreenModel& model, TerminalLayout layout, int cursor_row);
  // True when the terminal's cursor stands where the last write left it.
  bool CursorLeftAt(int terminal_row, int column) const {
    return terminal_row == written_.cursor_terminal_row && column == written_.cursor_column;
  }
  // Something else wrote to the terminal (its answers were asked): the
  // cursor and scroll region are no longer known, so the next drawing sets
  // them again.
  void ForgetTerminalState();
  // The terminal row the last write left the cursor on.
  int written_cursor_row() const { return written_.cursor_terminal_row; }
  const TerminalLayout& layout() const { return layout_; }

 private:
  void Draw(const ScreenModel& model);
  void DrawBlock(const ScreenModel& model);
  void DrawCells(const ScreenModel& model);
  void UseRowsAboveCursor(const ScreenModel& model);
  void ScrollRows(int top, int bottom);
  void WholeScreenRegion();
  void SetRegion(int top, int bottom);
  void Index();
  void BringIntoView(int screen_row, int cursor_row);
  void Flush(const ScreenModel& model);
  void AppendGlyph(std::uint8_t byte);
  void MoveTo(int terminal_row, int column);
  int TerminalRow(int screen_row) const;
  int FirstVisibleRow() const;
  int LastVisibleRow() const;
  int CursorTerminalRow(const ScreenModel& model) const;
  int VisibleColumns() const;
  // Scroll region, autowrap, cursor shape and visibility given back; the
  // caller's region only where region_holds, else the whole screen.
  std::string ModesGivenBack(bool region_holds) const;
  // The caller's region holds the shell's next lines when they start on
  // terminal_row: on its rows or above them.
  bool RegionHolds(int terminal_row) const;
  // The rows from where the last write left the cursor to terminal_row.
  void AppendRowsFromWrittenCursor(std::string& text, int terminal_row) const;
  // The cursor's row has output on it (or a wrap pending).
  static bool RowUsed(const ScreenModel& model);
  // The last column in view with a byte other than a blank; 0 for none.
  int TextEnd(const ScreenModel& model, int screen_row) const;

  ByteSink& sink_;
  TerminalLayout layout_;
  std::string out_;
  // What the terminal shows, to draw only the difference. Rows below the
  // terminal's last row are blank here: a scroll brings them in blank.
  std::array<std::array<std::uint8_t, kScreenColumns>, kScreenRows> shown_{};
  // Blank rows with a blank written in column 1, which the terminal counts
  // as in use.
  std::array<bool, kScreenRows> used_{};
  // Rows at the block's top that show the shell's lines, not the model's
  // blanks: a redraw leaves them alone. Scrolling takes them away.
  int shell_rows_ = 0;
  bool cursor_shown_ = true;
  // The run changed the cursor's visibility, the scroll region: where the
  // terminal did not report them, only those are put back to its defaults.
  bool visibility_changed_ = false;
  bool region_changed_ = false;
  // The terminal's cursor (row, column) and scroll region (top, bottom) as
  // the bytes written so far leave them, where known: a move or a region
  // that would change nothing is not sent. Until the run has to scroll, the
  // caller's region stays, unknown.
  std::optional<std::pair<int, int>> cursor_at_;
  std::optional<std::pair<int, int>> region_;
  bool drawing_deferred_ = false;  // operations done but not drawn yet
  std::optional<int> style_;       // none: the terminal's own shape
  // As the terminal stands after the last write: a resize moves the
  // terminal's rows, so what came after it is drawn again from there.
  struct Written {
    std::array<std::array<std::uint8_t, kScreenColumns>, kScreenRows> shown{};
    std::array<bool, kScreenRows> used{};
    int shell_rows = 0;
    int cursor_screen_row = 1;
    int cursor_terminal_row = 0;
    int cursor_column = 0;
  } written_;
  // The scrolls made since the last write, top and bottom row.
  std::vector<std::pair<int, int>> unwritten_scrolls_;
};

}  // namespace zembrax
