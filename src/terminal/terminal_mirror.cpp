#include "terminal/terminal_mirror.h"

#include <algorithm>

#include "text/cp437.h"

namespace zembrax {
namespace {

// Every sequence the terminal side sends.
constexpr std::string_view kCsi = "\x1b[";
constexpr std::string_view kAutowrapOff = "\x1b[?7l";
constexpr std::string_view kAutowrapOn = "\x1b[?7h";
constexpr std::string_view kCursorHide = "\x1b[?25l";
constexpr std::string_view kCursorShow = "\x1b[?25h";
constexpr std::string_view kResetScrollRegion = "\x1b[r";
constexpr std::string_view kIndex =
    "\x1b"
    "D";  // down one row, scrolling at the region's bottom
// Also: CSI row ; column H (position), CSI top ; bottom r (scroll region),
// CSI style SP q (cursor style).

constexpr int kBlinkingBlock = 1;
constexpr int kBlinkingUnderline = 3;
// A cursor this many scan lines high or more counts as a block.
constexpr int kBlockLines = 4;

void AppendPosition(std::string& out, int terminal_row, int column) {
  out += kCsi;
  out += std::to_string(terminal_row);
  out += ';';
  out += std::to_string(column);
  out += 'H';
}

void AppendCursorStyle(std::string& out, int style) {
  out += kCsi;
  out += std::to_string(style);
  out += " q";
}

}  // namespace

std::pair<TerminalLayout, ScreenStart> PlaceScreen(int terminal_rows, int terminal_columns,
                                                   int cursor_row, int cursor_column, bool utf8) {
  TerminalLayout layout{.columns = terminal_columns, .utf8 = utf8};
  cursor_row = std::clamp(cursor_row, 1, terminal_rows);
  // On a terminal shorter than the screen the block ends at its last row and
  // starts above its first: the top rows are out of view, as if scrolled away.
  layout.block_top = std::min(cursor_row, terminal_rows - kScreenRows + 1);
  // Too narrow for the 25-line mode: the console offers 24 rows.
  ScreenStart start{.row = cursor_row - layout.block_top + 1,
                    .column = std::clamp(cursor_column, 1, kScreenColumns),
                    .last_row = terminal_columns >= kScreenColumns ? kScreenRows : kScreenRows - 1};
  return {layout, start};
}

int CursorStyle(int start_line, int stop_line) {
  const bool block = start_line > stop_line || stop_line - start_line + 1 >= kBlockLines;
  return block ? kBlinkingBlock : kBlinkingUnderline;
}

TerminalMirror::TerminalMirror(ByteSink& sink, const TerminalLayout& layout, int start_row)
    : sink_(sink), layout_(layout), shell_rows_(std::clamp(start_row - 1, 0, kScreenRows)) {
  for (auto& row : shown_) {
    row.fill(' ');
  }
  sink_.Write(kAutowrapOff);
}

int TerminalMirror::TerminalRow(int screen_row) const { return layout_.block_top + screen_row - 1; }

int TerminalMirror::FirstVisibleRow() const { return std::max(1, 2 - layout_.block_top); }

int TerminalMirror::CursorTerminalRow(const ScreenModel& model) const {
  // A cursor on a row out of view waits on the first row in view.
  return std::max(1, TerminalRow(model.ShownRow()));
}

int TerminalMirror::VisibleColumns() const { return std::min(kScreenColumns, layout_.columns); }

void TerminalMirror::MoveTo(int terminal_row, int column) {
  AppendPosition(out_, terminal_row, column);
}

void TerminalMirror::AppendGlyph(std::uint8_t byte) {
  if (layout_.utf8) {
    out_ += Cp437Glyph(byte);
  } else {
    // C0, DEL and C1 would act on the terminal instead of showing.
    const bool control = byte < 0x20 || (byte >= 0x7F && byte <= 0x9F);
    out_ += control ? '?' : static_cast<char>(byte);
  }
}

void TerminalMirror::DrawCells(const ScreenModel& model) {
  for (int row = FirstVisibleRow(); row <= kScreenRows; ++row) {
    auto& shown = shown_[row - 1];
    int first = 0;
    int last = 0;
    for (int column = 1; column <= VisibleColumns(); ++column) {
      if (model.Cell(row, column) != shown[column - 1]) {
        first = first == 0 ? column : first;
        last = column;
      }
    }
    if (first == 0) {
      continue;
    }
    shell_rows_ = std::min(shell_rows_, row - 1);
    MoveTo(TerminalRow(row), first);
    for (int column = first; column <= last; ++column) {
      const std::uint8_t byte = model.Cell(row, column);
      AppendGlyph(byte);
      shown[column - 1] = byte;
    }
  }
}

void TerminalMirror::BeforeScroll(const ScreenModel& model, int top, int bottom) {
  DrawCells(model);
  // A window from row 1 takes the rows above the block along, so the
  // shell's lines move up instead of being overwritten.
  const int region_top = top == 1 ? 1 : std::max(1, TerminalRow(top));
  const int region_bottom = TerminalRow(bottom);
  // A window wholly above the terminal's first row moves nothing there.
  if (region_top == region_bottom) {
    // Terminals refuse a scroll region of one row: blank the row instead.
    MoveTo(region_bottom, 1);
    out_.append(static_cast<std::size_t>(VisibleColumns()), ' ');
  } else if (region_top < region_bottom) {
    out_ += kCsi;
    out_ += std::to_string(region_top);
    out_ += ';';
    out_ += std::to_string(region_bottom);
    out_ += 'r';
    MoveTo(region_bottom, 1);
    out_ += kIndex;
    out_ += kResetScrollRegion;
  }
  for (int row = top; row < bottom; ++row) {
    shown_[row - 1] = shown_[row];
  }
  shown_[bottom - 1].fill(' ');
  shell_rows_ = top == 1 ? std::max(0, shell_rows_ - 1) : std::min(shell_rows_, top - 1);
}

void TerminalMirror::Show(const ScreenModel& model) {
  // A shown cursor would be seen on its way through an editor's redraw (a
  // line end, then back to the field): such operations are drawn together
  // when the program next waits for a key. A hidden cursor's path is not
  // seen, and drawing at once keeps a progress line in view while the run works.
  if (model.cursor_visible()) {
    held_ = true;
    return;
  }
  Draw(model);
}

void TerminalMirror::BeforeKey(const ScreenModel& model) {
  if (held_) {
    Draw(model);
  }
}

void TerminalMirror::Draw(const ScreenModel& model) {
  held_ = false;
  DrawCells(model);
  if (const auto shape = model.cursor_shape(); shape && layout_.cursor_style) {
    const int style = CursorStyle(shape->first, shape->second);
    if (style_ != style) {
      AppendCursorStyle(out_, style);
      style_ = style;
    }
  }
  if (cursor_shown_ != model.cursor_visible()) {
    cursor_shown_ = model.cursor_visible();
    out_ += cursor_shown_ ? kCursorShow : kCursorHide;
  }
  MoveTo(CursorTerminalRow(model), std::min(model.ShownColumn(), VisibleColumns()));
  sink_.Write(out_);
  out_.clear();
}

std::string TerminalMirror::Farewell(const ScreenModel& model) const {
  std::string text;
  text += kResetScrollRegion;
  text += kAutowrapOn;
  if (style_ && layout_.cursor_style) {
    AppendCursorStyle(text, *layout_.cursor_style);
  }
  text += kCursorShow;
  AppendPosition(text, CursorTerminalRow(model), 1);
  // A row with output on it is left for the one below (scrolling at the bottom).
  bool row_used = model.ShownColumn() > 1 || model.wrap_pending();
  if (row_used) {
    text += "\r\n";
  }
  return text;
}

void TerminalMirror::DrawAnew(const ScreenModel& model, const TerminalLayout& layout,
                              int scroll_first) {
  // The block now starts below whatever the shell wrote: all of it is ours.
  shell_rows_ = 0;
  DrawBlock(model, layout, scroll_first);
}

void TerminalMirror::DrawMoved(const ScreenModel& model, const TerminalLayout& layout) {
  DrawBlock(model, layout, 0);
}

void TerminalMirror::DrawBlock(const ScreenModel& model, const TerminalLayout& layout,
                               int scroll_first) {
  layout_ = layout;
  // What an operation under way had for the old place is void: the model
  // is drawn whole.
  out_.clear();
  out_ += kResetScrollRegion;
  out_ += kAutowrapOff;
  if (scroll_first > 0) {
    // Scrolling is only needed where the block ends at the terminal's last row.
    MoveTo(TerminalRow(kScreenRows), 1);
    for (int row = 0; row < scroll_first; ++row) {
      out_ += kIndex;
    }
  }
  // Nothing of what the terminal shows is known: each remembered cell of
  // the program's rows is made unlike the model's, so each is drawn.
  for (int row = shell_rows_ + 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      shown_[row - 1][column - 1] = static_cast<std::uint8_t>(~model.Cell(row, column));
    }
  }
  style_.reset();
  cursor_shown_ = !model.cursor_visible();
  Draw(model);
}

}  // namespace zembrax
