// The 80x25 text screen in memory: cells of code page 437 bytes, the cursor
// with its visibility and shape, the wrap-pending state and the text window.
// It is the single source of truth; the screen mirrors only show it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace zembrax {

class ScreenMirror;

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;

// A placement of the cursor as the console takes it: row, column,
// visibility (0 or 1) and the shape's start and stop scan lines; each value
// omitted keeps the cursor's own.
struct CursorPlacement {
  std::optional<int> row{};
  std::optional<int> column{};
  std::optional<int> visibility{};
  std::optional<int> start_line{};
  std::optional<int> stop_line{};
};

// Where the screen starts: the cursor the shell left, and the last row the
// console offers (24 on a console without the 25-line mode).
struct ScreenStart {
  int row = 1;
  int column = 1;
  int last_row = kScreenRows;
};

class ScreenModel {
 public:
  // A blank screen with the cursor shown at the start position; a start on
  // row 25 is moved to row 24 and scrolls the screen at the first operation.
  explicit ScreenModel(const ScreenStart& start = {}, ScreenMirror* mirror = nullptr);

  // Hides the cursor and makes the start-up scroll, once, before the first
  // print or placement.
  void BeginOperation();
  // The fit rule, which every print follows, then the bytes at the cursor,
  // wrapping after column 80. The fit rule: a text that would run past column
  // 80 from any column but 1 starts with a line end (a pending wrap counts as
  // column 81); an empty text never does, and a text longer than a row is
  // printed whole and wraps.
  void Print(const std::string& text);
  // Column 1 of the next row, scrolling the text window at its bottom.
  void LineEnd();
  // Moves the cursor and sets visibility and shape; omitted values keep
  // theirs. Fails with 5, changing nothing, on arguments the console refuses.
  void PlaceCursor(const CursorPlacement& placement);
  // Sets the window and puts the cursor at column 1 of its top row. Fails
  // with 5, changing nothing, on a window the screen cannot hold.
  void SetTextWindow(int top, int bottom);

  // The byte in a cell, row 1-25 and column 1-80.
  std::uint8_t Cell(int row, int column) const;
  // The 80 bytes of a row.
  std::string Row(int row) const;
  // The row the next output uses: after a pending wrap the row below (or the
  // same row at the window's bottom).
  int CursorRow() const;
  // Column 1-80; 1 when wrap is pending.
  int CursorColumn() const;
  // The row the cursor stands on now, also while wrap is pending.
  int ShownRow() const { return row_; }
  // The column the cursor shows in: 80 while wrap is pending.
  int ShownColumn() const { return wrap_pending() ? kScreenColumns : column_; }
  bool wrap_pending() const { return column_ > kScreenColumns; }
  bool cursor_visible() const { return visible_; }
  // The cursor's shape as start and stop scan line, or none before one is set.
  std::optional<std::pair<int, int>> cursor_shape() const { return shape_; }
  int window_top() const { return window_top_; }
  int window_bottom() const { return window_bottom_; }
  int last_row() const { return last_row_; }

 private:
  void CheckPlacement(const CursorPlacement& placement) const;
  void Put(std::uint8_t byte);
  // Moves rows top+1..bottom up by one and blanks the bottom row.
  void Scroll(int top, int bottom);
  // The row a line end leaves the cursor on, and whether it scrolls the window.
  std::pair<int, bool> RowAfterLineEnd() const;

  std::array<std::array<std::uint8_t, kScreenColumns>, kScreenRows> cells_{};
  ScreenMirror* mirror_;
  int row_;
  int column_;  // 81 while wrap is pending
  bool visible_ = true;
  std::optional<std::pair<int, int>> shape_;
  int window_top_ = 1;
  int window_bottom_ = kScreenRows - 1;
  int last_row_;
  bool started_ = false;
  bool scroll_at_start_ = false;
};

}  // namespace zembrax
