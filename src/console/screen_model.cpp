/*
 * Keeps the text screen as 25 rows of 80 bytes and applies the rules for wrapping, line ends,
 * scrolling and cursor arguments. Print feeds bytes to Put; both call LineEnd when the text must
 * go on below, and LineEnd calls Scroll when the window has no row left. The mirror, when there is
 * one, hears of a line end or scroll before the model changes and of a byte after. Rows and
 * columns count from 1, the arrays from 0.
 */
#include "console/screen_model.h"

#include <algorithm>

#include "console/screen_mirror.h"
#include "errors/error_table.h"
#include "errors/failure.h"

namespace zembrax {
namespace {

constexpr std::uint8_t kBlank = 32;
constexpr int kLargestArgument = 255;
constexpr int kLastScanLine = 31;

void Refuse() { throw Failure(kIllegalFunctionCall); }

}  // namespace

ScreenModel::ScreenModel(const ScreenStart& start, ScreenMirror* mirror)
    : mirror_(mirror),
      row_(std::clamp(start.row, 1, kScreenRows)),
      column_(std::clamp(start.column, 1, kScreenColumns)),
      window_bottom_(std::min(kScreenRows - 1, start.last_row)),
      last_row_(std::clamp(start.last_row, 1, kScreenRows)) {
  for (auto& row : cells_) {
    row.fill(kBlank);
  }
  if (row_ == kScreenRows) {
    row_ = kScreenRows - 1;
    scroll_at_start_ = true;
  }
}

void ScreenModel::BeginOperation() {
  if (started_) {
    return;
  }
  // Set before the scroll, so a mirror that throws in BeforeScroll does not bring the scroll round
  // a second time.
  started_ = true;
  visible_ = false;
  if (scroll_at_start_) {
    Scroll(1, kScreenRows);
  }
}

void ScreenModel::Print(const std::string& text) {
  const auto length = static_cast<long>(text.size());
  // column_ - 1 cells are taken: from column 71 ten bytes give 80 and stay, from column 75 they
  // give 84 and move down. With a wrap pending, 80 + 0 lets an empty text pass without a line end.
  if (column_ != 1 && (column_ - 1) + length > kScreenColumns) {
    LineEnd();
  }
  for (const char byte : text) {
    Put(static_cast<std::uint8_t>(byte));
  }
}

void ScreenModel::Put(std::uint8_t byte) {
  if (wrap_pending()) {
    LineEnd();
  }
  cells_[row_ - 1][column_ - 1] = byte;
  if (mirror_ != nullptr) {
    mirror_->Printed(*this, row_, column_);
  }
  ++column_;
}

std::pair<int, bool> ScreenModel::RowAfterLineEnd() const {
  if (row_ == window_bottom_) {
    return {row_, true};
  }
  // Kept: a line end on row 25 below the window goes to the window's bottom row and scrolls.
  if (row_ == kScreenRows) {
    return {window_bottom_, true};
  }
  return {row_ + 1, false};
}

void ScreenModel::LineEnd() {
  if (mirror_ != nullptr) {
    mirror_->LineEnd(*this);
  }
  const auto [row, scrolls] = RowAfterLineEnd();
  if (scrolls) {
    Scroll(window_top_, window_bottom_);
  }
  row_ = row;
  column_ = 1;
}

void ScreenModel::Scroll(int top, int bottom) {
  if (mirror_ != nullptr) {
    mirror_->BeforeScroll(*this, top, bottom);
  }
  // Goes from the top down, so each row is copied before it is overwritten; a window of one row is
  // only blanked.
  for (int row = top; row < bottom; ++row) {
    cells_[row - 1] = cells_[row];
  }
  cells_[bottom - 1].fill(kBlank);
}

void ScreenModel::CheckPlacement(const CursorPlacement& placement) const {
  const auto& [row, column, visibility, start_line, stop_line] = placement;
  for (const auto& value : {row, column, visibility, start_line, stop_line}) {
    if (value && (*value < 0 || *value > kLargestArgument)) {
      Refuse();
    }
  }
  // Kept: row 25 is always accepted, inside the text window or not.
  if (row && *row != kScreenRows && (*row < window_top_ || *row > window_bottom_)) {
    Refuse();
  }
  if (row && *row == 0) {
    Refuse();
  }
  if (column && (*column < 1 || *column > kScreenColumns)) {
    Refuse();
  }
  if (visibility && *visibility != 0 && *visibility != 1) {
    Refuse();
  }
  if ((start_line && *start_line > kLastScanLine) || (stop_line && *stop_line > kLastScanLine)) {
    Refuse();
  }
  if (stop_line && !start_line) {
    Refuse();
  }
}

void ScreenModel::PlaceCursor(const CursorPlacement& placement) {
  // Throws before the first assignment, which is what leaves the cursor untouched on a refusal.
  CheckPlacement(placement);
  const auto& [row, column, visibility, start_line, stop_line] = placement;
  if (row) {
    row_ = *row;
  }
  // A column that passed the check is at most 80, so it drops a pending wrap, held as column_ 81.
  if (column) {
    column_ = *column;
  }
  if (visibility) {
    visible_ = *visibility == 1;
  }
  if (start_line) {
    shape_ = std::pair{*start_line, stop_line.value_or(*start_line)};
  }
}

void ScreenModel::SetTextWindow(int top, int bottom) {
  if (top < 1 || top > bottom || bottom > last_row_) {
    Refuse();
  }
  window_top_ = top;
  window_bottom_ = bottom;
  row_ = top;
  column_ = 1;
}

std::uint8_t ScreenModel::Cell(int row, int column) const { return cells_[row - 1][column - 1]; }

std::string ScreenModel::Row(int row) const {
  const auto& cells = cells_[row - 1];
  return {cells.begin(), cells.end()};
}

// Only foretells the line end; row_ itself stays until the line end is made.
int ScreenModel::CursorRow() const { return wrap_pending() ? RowAfterLineEnd().first : row_; }

int ScreenModel::CursorColumn() const { return wrap_pending() ? 1 : column_; }

}  // namespace zembrax
