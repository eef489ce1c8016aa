#include "terminal/drawing/terminal_mirror.h"

#include <algorithm>
#include <cstdlib>

#include "terminal/wire/vt_sequences.h"
#include "text/cp437.h"

namespace zembrax {
namespace {

using vt::kAutowrapOff;
using vt::kAutowrapOn;
using vt::kCsi;
using vt::kCursorHide;
using vt::kCursorShow;
using vt::kEraseToRowEnd;
using vt::kIndex;
using vt::kResetScrollRegion;

constexpr int kBlinkingBlock = 1;
constexpr int kBlinkingUnderline = 3;
// A cursor this many scan lines high or more counts as a block.
constexpr int kBlockLines = 4;

void AppendPosition(std::string& out, int terminal_row, int column) {
  out += kCsi;
  out += std::to_string(terminal_row);
  out += ';';
  out += std::to_string(column);
  out += vt::kPositionFinal;
}

void AppendScrollRegion(std::string& out, int top, int bottom) {
  out += kCsi;
  out += std::to_string(top);
  out += ';';
  out += std::to_string(bottom);
  out += vt::kScrollRegionFinal;
}

void AppendCursorStyle(std::string& out, int style) {
  out += kCsi;
  out += std::to_string(style);
  out += vt::kCursorStyleFinal;
}

// The cursor's row or the lowest row below it with output on it.
int LowestRowInUse(const ScreenModel& model) {
  for (int row = kScreenRows; row > model.ShownRow(); --row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      if (model.Cell(row, column) != ' ') {
        return row;
      }
    }
  }
  return model.ShownRow();
}

}  // namespace

ScreenPlace PlaceScreen(int terminal_rows, int terminal_columns, int cursor_row, int cursor_column,
                        bool utf8) {
  ScreenPlace place;
  place.layout = {.columns = terminal_columns, .rows = terminal_rows, .utf8 = utf8};
  cursor_row = std::clamp(cursor_row, 1, terminal_rows);
  if (cursor_column > 1) {
    // As interactive shells do for a partial line: on the last row the line
    // end scrolls, and the cursor stays on that row.
    place.new_line_first = true;
    cursor_row = std::min(cursor_row + 1, terminal_rows);
  }
  // On a terminal shorter than the screen the block ends at its last row and
  // starts above its first: the top rows are out of view, as if scrolled away.
  place.layout.block_top = std::min(cursor_row, terminal_rows - kScreenRows + 1);
  // Too narrow for the 25-line mode: the console offers 24 rows.
  place.start = {.row = cursor_row - place.layout.block_top + 1,
                 .column = 1,
                 .last_row = terminal_columns >= kScreenColumns ? kScreenRows : kScreenRows - 1};
  return place;
}

int CursorStyle(int start_line, int stop_line) {
  const bool block = start_line > stop_line || stop_line - start_line + 1 >= kBlockLines;
  return block ? kBlinkingBlock : kBlinkingUnderline;
}

TerminalMirror::TerminalMirror(ByteSink& sink, const TerminalLayout& layout, int start_row,
                               bool new_line_first)
    : sink_(sink), layout_(layout), shell_rows_(std::clamp(start_row - 1, 0, kScreenRows)) {
  for (auto& row : shown_) {
    row.fill(' ');
  }
  if (new_line_first) {
    // The line end scrolls the whole screen, never a region the caller set.
    out_ += vt::kSaveCursor;
    WholeScreenRegion();
    out_ += vt::kRestoreCursor;
    out_ += "\r\n";
    cursor_at_.reset();
  }
  out_ += kAutowrapOff;
  sink_.Write(out_);
  out_.clear();
  written_ = {.shown = shown_,
              .used = used_,
              .shell_rows = shell_rows_,
              .cursor_screen_row = start_row,
              .cursor_terminal_row = TerminalRow(start_row),
              .cursor_column = 1};
}

int TerminalMirror::TerminalRow(int screen_row) const { return layout_.block_top + screen_row - 1; }

int TerminalMirror::FirstVisibleRow() const { return std::max(1, 2 - layout_.block_top); }

int TerminalMirror::LastVisibleRow() const {
  return std::min(kScreenRows, layout_.rows - layout_.block_top + 1);
}

int TerminalMirror::CursorTerminalRow(const ScreenModel& model) const {
  // A cursor on a row out of view waits on the nearest row in view.
  return std::clamp(TerminalRow(model.ShownRow()), 1, std::max(1, layout_.rows));
}

int TerminalMirror::TextEnd(const ScreenModel& model, int screen_row) const {
  int column = VisibleColumns();
  while (column > 0 && model.Cell(screen_row, column) == ' ') {
    --column;
  }
  return column;
}

int TerminalMirror::VisibleColumns() const { return std::min(kScreenColumns, layout_.columns); }

void TerminalMirror::MoveTo(int terminal_row, int column) {
  const std::pair place{terminal_row, column};
  if (cursor_at_ == place) {
    return;
  }
  // On the cursor's own row only the column is set: shorter, and right also
  // where the terminal moved that row meanwhile (a reflow while the bytes
  // were on their way).
  if (cursor_at_ && cursor_at_->first == terminal_row) {
    if (column == 1) {
      out_ += '\r';
    } else {
      out_ += kCsi;
      out_ += std::to_string(column);
      out_ += vt::kColumnFinal;
    }
    cursor_at_ = place;
    return;
  }
  AppendPosition(out_, terminal_row, column);
  // A place off the screen is clamped by the terminal, so it is not known.
  const bool on_screen =
      terminal_row >= 1 && terminal_row <= layout_.rows && column >= 1 && column <= layout_.columns;
  cursor_at_ = on_screen ? std::optional(place) : std::nullopt;
}

void TerminalMirror::AppendGlyph(std::uint8_t byte) {
  if (layout_.utf8) {
    out_ += Cp437Glyph(byte);
  } else {
    // C0, DEL and C1 would act on the terminal instead of showing.
    const bool control = byte < 0x20 || (byte >= 0x7F && byte <= 0x9F);
    out_ += control ? '?' : static_cast<char>(byte);
  }
  // Only an ASCII glyph is sure to be one column wide; at the last column
  // terminals differ in where they leave the cursor.
  const bool ascii = byte >= 0x20 && byte < 0x7F;
  if (cursor_at_ && ascii && cursor_at_->second < layout_.columns) {
    ++cursor_at_->second;
  } else {
    cursor_at_.reset();
  }
}

void TerminalMirror::WholeScreenRegion() {
  const std::pair whole{1, layout_.rows};
  if (region_ != whole) {
    out_ += kResetScrollRegion;
    region_changed_ = true;
    region_ = whole;
    // Setting a region moves the cursor home.
    cursor_at_.reset();
  }
}

void TerminalMirror::SetRegion(int top, int bottom) {
  if (top == 1 && bottom == layout_.rows) {
    WholeScreenRegion();
    return;
  }
  const std::pair region{top, bottom};
  if (region_ != region) {
    AppendScrollRegion(out_, top, bottom);
    region_changed_ = true;
    // A region past the last row is refused or cut by the terminal.
    region_ = bottom <= layout_.rows ? std::optional(region) : std::nullopt;
    cursor_at_.reset();
  }
}

void TerminalMirror::Index() {
  out_ += kIndex;
  if (!cursor_at_ || !region_) {
    cursor_at_.reset();
  } else if (cursor_at_->first != region_->second && cursor_at_->first < layout_.rows) {
    // At the region's bottom it scrolls instead, and the cursor stays.
    ++cursor_at_->first;
  }
}

void TerminalMirror::ForgetTerminalState() {
  cursor_at_.reset();
  region_.reset();
}

void TerminalMirror::BringIntoView(int screen_row, int cursor_row) {
  // The terminal scrolls, as for any program whose output goes past its
  // last row; never so far that the cursor leaves the view at the top.
  const int below = std::min(TerminalRow(screen_row) - layout_.rows, TerminalRow(cursor_row) - 1);
  if (below <= 0) {
    return;
  }
  WholeScreenRegion();
  MoveTo(layout_.rows, 1);
  for (int row = 0; row < below; ++row) {
    Index();
  }
  layout_.block_top -= below;
}

void TerminalMirror::DrawCells(const ScreenModel& model) {
  for (int row = FirstVisibleRow(); row <= LastVisibleRow(); ++row) {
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
    // Blanks after the row's text are erased, not written: terminals that
    // reflow rows on a resize would keep written blanks as text.
    const int text_end = TextEnd(model, row);
    for (int column = first; column <= std::min(last, text_end); ++column) {
      const std::uint8_t byte = model.Cell(row, column);
      AppendGlyph(byte);
      shown[column - 1] = byte;
    }
    if (last > text_end) {
      out_ += kEraseToRowEnd;
      std::fill(shown.begin() + std::max(first, text_end + 1) - 1, shown.end(), ' ');
      if (std::max(first, text_end + 1) == 1) {
        used_[row - 1] = false;
      }
    }
  }
}

void TerminalMirror::UseRowsAboveCursor(const ScreenModel& model) {
  // Terminals that reflow on a resize (kitty) drop the empty rows between
  // the last row with text and the cursor, moving the cursor up under the
  // run's rows: a blank written in column 1 makes each a row in use, which
  // stays. Once text comes below them, or the cursor is shown at a prompt
  // (on its row of text), they are erased again, so no row keeps a written
  // blank that a copy of the screen would hold.
  int lowest_text = std::max(shell_rows_, FirstVisibleRow() - 1);
  for (int row = LastVisibleRow(); row > lowest_text; --row) {
    if (TextEnd(model, row) > 0) {
      lowest_text = row;
    }
  }
  const int cursor_row = model.cursor_visible() ? 0 : std::min(model.ShownRow(), LastVisibleRow());
  for (int row = std::max(shell_rows_, FirstVisibleRow() - 1) + 1; row <= LastVisibleRow(); ++row) {
    const bool needed = row > lowest_text && row < cursor_row;
    if (needed == used_[row - 1] || (!needed && TextEnd(model, row) > 0)) {
      continue;
    }
    MoveTo(TerminalRow(row), 1);
    if (needed) {
      AppendGlyph(' ');
    } else {
      out_ += kEraseToRowEnd;
    }
    used_[row - 1] = needed;
  }
}

void TerminalMirror::BeforeScroll(const ScreenModel& model, int top, int bottom) {
  BringIntoView(bottom, bottom);
  DrawCells(model);
  ScrollRows(top, bottom);
  unwritten_scrolls_.emplace_back(top, bottom);
}

void TerminalMirror::ScrollRows(int top, int bottom) {
  BringIntoView(bottom, bottom);
  // A window from row 1 takes the rows above the block along, so the
  // shell's lines move up instead of being overwritten.
  const int region_top = top == 1 ? 1 : std::max(1, TerminalRow(top));
  const int region_bottom = TerminalRow(bottom);
  // A window wholly above the terminal's first row moves nothing there.
  if (top == 1 && region_bottom == 1 && TerminalRow(top) < 1) {
    // Only the window's bottom row in view (a terminal of one row, or of two
    // below a window that ends above the last row): the block moves down
    // under it instead, so the row stays in view (an editor's field goes
    // back to it) until output comes below it; the terminal then scrolls it
    // into its scrollback.
    ++layout_.block_top;
  } else if (region_top == region_bottom) {
    // Terminals refuse a scroll region of one row: erase the row instead.
    MoveTo(region_bottom, 1);
    out_ += kEraseToRowEnd;
  } else if (region_top < region_bottom) {
    // The region stays set for the next scroll of the same window: a line
    // end at the bottom costs the index alone.
    SetRegion(region_top, region_bottom);
    MoveTo(region_bottom, 1);
    Index();
  }
  for (int row = top; row < bottom; ++row) {
    shown_[row - 1] = shown_[row];
    used_[row - 1] = used_[row];
  }
  shown_[bottom - 1].fill(' ');
  used_[bottom - 1] = false;
  shell_rows_ = top == 1 ? std::max(0, shell_rows_ - 1) : std::min(shell_rows_, top - 1);
}

void TerminalMirror::Show(const ScreenModel& model) {
  // A shown cursor would be seen on its way through an editor's redraw (a
  // line end, then back to the field): such operations are drawn together
  // when the program next waits for a key. A hidden cursor's path is not
  // seen, and drawing at once keeps a progress line in view while the run works.
  if (model.cursor_visible()) {
    drawing_deferred_ = true;
    return;
  }
  Draw(model);
}

void TerminalMirror::BeforeKey(const ScreenModel& model) {
  if (drawing_deferred_) {
    Draw(model);
  }
}

void TerminalMirror::Draw(const ScreenModel& model) {
  drawing_deferred_ = false;
  int lowest = LowestRowInUse(model);
  // One row in view: a hidden cursor on a blank row does not take it from
  // the row above, which an editor may still come back to.
  if (layout_.rows == 1 && !model.cursor_visible() && lowest > 1 && TextEnd(model, lowest) == 0) {
    --lowest;
  }
  BringIntoView(lowest, model.ShownRow());
  DrawCells(model);
  UseRowsAboveCursor(model);
  if (const auto shape = model.cursor_shape(); shape && layout_.cursor_style) {
    const int style = CursorStyle(shape->first, shape->second);
    if (style_ != style) {
      AppendCursorStyle(out_, style);
      style_ = style;
    }
  }
  if (cursor_shown_ != model.cursor_visible()) {
    cursor_shown_ = model.cursor_visible();
    visibility_changed_ = true;
    out_ += cursor_shown_ ? kCursorShow : kCursorHide;
  }
  MoveTo(CursorTerminalRow(model), std::min(model.ShownColumn(), VisibleColumns()));
  Flush(model);
}

void TerminalMirror::Flush(const ScreenModel& model) {
  sink_.Write(out_);
  out_.clear();
  unwritten_scrolls_.clear();
  written_.shown = shown_;
  written_.used = used_;
  written_.shell_rows = shell_rows_;
  written_.cursor_terminal_row = CursorTerminalRow(model);
  written_.cursor_screen_row = written_.cursor_terminal_row - layout_.block_top + 1;
  written_.cursor_column = std::min(model.ShownColumn(), VisibleColumns());
}

bool TerminalMirror::RegionHolds(int terminal_row) const {
  // Below the region's bottom the shell's lines would never scroll, each
  // written over the last.
  // A terminal that tells neither its region nor where a line end scrolls
  // (st, alacritty) may have one that ends above the cursor: the whole
  // screen is given back then, so the shell's lines scroll in any case.
  const TerminalModes& modes = layout_.modes;
  const std::optional<int> bottom =
      modes.scroll_region ? std::optional(modes.scroll_region->bottom) : layout_.scroll_bottom;
  return bottom && terminal_row <= *bottom;
}

std::string TerminalMirror::ModesRestoredSequence() const { return ModesGivenBack(true); }

std::string TerminalMirror::ModesGivenBack(bool region_holds) const {
  std::string text;
  const TerminalModes& modes = layout_.modes;
  // The caller's region is given back where it holds the shell's next
  // lines, else the whole screen. A mode the terminal did not report is put
  // to the terminal's default only when the run changed it. Setting the
  // region moves the cursor home: its place is kept around it.
  if (modes.scroll_region && region_holds) {
    text += vt::kSaveCursor;
    AppendScrollRegion(text, modes.scroll_region->top, modes.scroll_region->bottom);
    text += vt::kRestoreCursor;
  } else if (region_changed_ || !region_holds) {
    text += vt::kSaveCursor;
    text += kResetScrollRegion;
    text += vt::kRestoreCursor;
  }
  text += modes.autowrap.value_or(true) ? kAutowrapOn : kAutowrapOff;
  if (style_ && layout_.cursor_style) {
    AppendCursorStyle(text, *layout_.cursor_style);
  }
  if (modes.cursor_visible || visibility_changed_) {
    text += modes.cursor_visible.value_or(true) ? kCursorShow : kCursorHide;
  }
  return text;
}

std::string TerminalMirror::RestoreSequence(const ScreenModel& model) const {
  std::string text = ModesGivenBack(RegionHolds(CursorTerminalRow(model)));
  text += '\r';
  AppendRowsFromWrittenCursor(text, CursorTerminalRow(model));
  // A cursor left below the view (one row in view) is brought into it.
  for (int row = layout_.rows; row < TerminalRow(model.ShownRow()); ++row) {
    text += "\r\n";
  }
  // A row with output on it is left for the one below (scrolling at the bottom).
  if (RowUsed(model)) {
    text += "\r\n";
  }
  return text;
}

std::string TerminalMirror::InterruptedRestoreSequence(const ScreenModel& model) const {
  // The shell ends the row itself after an interrupt, so the cursor stays at
  // the end of the last output: on the cursor's row when it has output, else
  // on the program's row above it.
  int row = model.ShownRow();
  if (!RowUsed(model) && row - 1 > shell_rows_ && TerminalRow(row - 1) >= 1) {
    --row;
  }
  const int column = row == model.ShownRow() && !RowUsed(model) ? 1 : TextEnd(model, row) + 1;
  const int terminal_row = std::clamp(TerminalRow(row), 1, std::max(1, layout_.rows));
  std::string text = ModesGivenBack(RegionHolds(terminal_row));
  AppendRowsFromWrittenCursor(text, terminal_row);
  text += kCsi;
  text += std::to_string(std::min(column, VisibleColumns()));
  text += vt::kColumnFinal;
  return text;
}

void TerminalMirror::AppendRowsFromWrittenCursor(std::string& text, int terminal_row) const {
  const int rows = terminal_row - written_.cursor_terminal_row;
  if (rows != 0) {
    text += kCsi;
    text += std::to_string(std::abs(rows));
    text += rows < 0 ? vt::kRowsUpFinal : vt::kRowsDownFinal;
  }
}

bool TerminalMirror::RowUsed(const ScreenModel& model) {
  return model.ShownColumn() > 1 || model.wrap_pending();
}

void TerminalMirror::DrawAnew(const ScreenModel& model, TerminalLayout layout, int cursor_row) {
  // The rows above the program's first are the shell's (the model holds
  // blanks there); what the shell wrote meanwhile ends just above it.
  layout.block_top = cursor_row - shell_rows_;
  layout_ = layout;
  out_.clear();
  unwritten_scrolls_.clear();
  // The shell may have set a region and moved the cursor meanwhile.
  ForgetTerminalState();
  DrawBlock(model);
}

void TerminalMirror::DrawMoved(const ScreenModel& model, TerminalLayout layout, int cursor_row) {
  // The terminal kept the rows as the last write left them; the scrolls
  // made since are made again in the new place.
  layout.block_top = cursor_row - written_.cursor_screen_row + 1;
  layout_ = layout;
  out_.clear();
  // The terminal may have put its own region back, and moves the cursor
  // with the rows it keeps.
  ForgetTerminalState();
  shown_ = written_.shown;
  used_ = written_.used;
  shell_rows_ = written_.shell_rows;
  const auto scrolls = std::move(unwritten_scrolls_);
  unwritten_scrolls_.clear();
  for (const auto& [top, bottom] : scrolls) {
    ScrollRows(top, bottom);
  }
  if (layout_.columns >= kScreenColumns) {
    DrawBlock(model);
  } else {
    out_ += kAutowrapOff;
    Draw(model);
  }
}

void TerminalMirror::DrawBlock(const ScreenModel& model) {
  out_ += kAutowrapOff;
  // Nothing of what the terminal shows is known: each remembered cell of
  // the program's rows in view is made unlike the model's, so each is
  // drawn; rows below the view come in blank when the terminal scrolls.
  for (int row = shell_rows_ + 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      shown_[row - 1][column - 1] = static_cast<std::uint8_t>(~model.Cell(row, column));
    }
  }
  for (int row = std::max(shell_rows_, LastVisibleRow()) + 1; row <= kScreenRows; ++row) {
    shown_[row - 1].fill(' ');
  }
  std::fill(used_.begin() + shell_rows_, used_.end(), false);
  style_.reset();
  cursor_shown_ = !model.cursor_visible();
  Draw(model);
}

}  // namespace zembrax
