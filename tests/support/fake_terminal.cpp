/*
 * Keeps a grid of cells and a cursor, and changes them as output bytes arrive. Feed splits the
 * bytes into glyphs, controls and escape sequences; Put writes a glyph and Index moves down or
 * scrolls, while Sequence handles what starts with ESC [. Rows and columns count from 1, so the
 * grid is indexed with one less. No partial sequence is kept between calls, so each must arrive
 * whole in one Feed.
 */
#include "support/fake_terminal.h"

#include <algorithm>
#include <charconv>
#include <tuple>

namespace zembrax {
namespace {

// An empty parameter counts as 0 and the result is never empty, so callers may read numbers[0]: ""
// gives {0} and "5;" gives {5, 0}.
std::vector<int> Numbers(std::string_view parameters) {
  std::vector<int> numbers;
  std::size_t start = 0;
  while (start <= parameters.size()) {
    const std::size_t end = std::min(parameters.find(';', start), parameters.size());
    int value = 0;
    std::from_chars(parameters.data() + start, parameters.data() + end, value);
    numbers.push_back(value);
    start = end + 1;
  }
  return numbers;
}

// Zero counts as not given, as terminals treat it for positions and counts.
int Or(const std::vector<int>& numbers, std::size_t index, int fallback) {
  return index < numbers.size() && numbers[index] > 0 ? numbers[index] : fallback;
}

}  // namespace

FakeTerminal::FakeTerminal(int rows, int columns)
    : rows_(rows),
      columns_(columns),
      cells_(rows, std::vector<std::string>(columns, kErased)),
      bottom_(rows) {}

void FakeTerminal::Feed(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == 'D') {
      Index();
      ++i;
    } else if (byte == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '7') {
      saved_ = {row_, column_};
      ++i;
    } else if (byte == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '8') {
      std::tie(row_, column_) = saved_;
      ++i;
    } else if (byte == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      // Parameters run up to the first byte from 0x40 to 0x7E, which names the sequence.
      std::size_t end = i + 2;
      while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7E)) {
        ++end;
      }
      // A sequence cut off by the end of the bytes gets '\0', which no branch of Sequence acts on.
      Sequence(bytes.substr(i + 2, end - i - 2), end < bytes.size() ? bytes[end] : '\0');
      i = end;
    } else if (byte == '\r') {
      column_ = 1;
    } else if (byte == '\n') {
      Index();
    } else if (byte >= 0xC0) {
      // A UTF-8 lead byte takes its continuation bytes (10xxxxxx) with it, so the whole character
      // fills one cell.
      std::size_t end = i + 1;
      while (end < bytes.size() && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80) {
        ++end;
      }
      Put(std::string(bytes.substr(i, end - i)));
      i = end - 1;
    } else {
      Put(std::string(1, static_cast<char>(byte)));
    }
  }
}

void FakeTerminal::Sequence(std::string_view parameters, char final_byte) {
  const bool private_mode = !parameters.empty() && parameters[0] == '?';
  const std::vector<int> numbers = Numbers(private_mode ? parameters.substr(1) : parameters);
  if (final_byte == 'H') {
    row_ = std::clamp(Or(numbers, 0, 1), 1, rows_);
    const int column = Or(numbers, 1, 1);
    past_edge_ = past_edge_ || column > columns_;
    column_ = std::min(column, columns_);
  } else if (final_byte == 'A' || final_byte == 'B') {
    // Stops at the region's margin when it starts inside the region.
    const int rows = Or(numbers, 0, 1);
    if (final_byte == 'A') {
      // With top_ 3, moving up 10 from row 5 stops at 3, but from row 2, above the region, at 1.
      row_ = std::max(row_ - rows, row_ >= top_ ? top_ : 1);
    } else {
      row_ = std::min(row_ + rows, row_ <= bottom_ ? bottom_ : rows_);
    }
  } else if (final_byte == 'G') {
    column_ = std::min(Or(numbers, 0, 1), columns_);
  } else if (final_byte == 'r') {
    top_ = Or(numbers, 0, 1);
    bottom_ = Or(numbers, 1, rows_);
    row_ = 1;
    column_ = 1;
  } else if ((final_byte == 'h' || final_byte == 'l') && private_mode) {
    const bool on = final_byte == 'h';
    if (numbers[0] == 7) {
      autowrap_ = on;
    } else if (numbers[0] == 25) {
      visible_ = on;
    }
  } else if (final_byte == 'K' && numbers[0] == 0) {
    auto& cells = cells_[row_ - 1];
    // After a write in the last column the cursor stands one past it; the min then erases that
    // last cell.
    std::fill(cells.begin() + std::min(column_, columns_) - 1, cells.end(), kErased);
  } else if (final_byte == 'q' && parameters.ends_with(' ')) {
    style_ = Numbers(parameters.substr(0, parameters.size() - 1))[0];
  }
}

void FakeTerminal::Put(const std::string& glyph) {
  // The wrap waits for the next glyph: with 80 columns, writing column 80 leaves column_ at 81,
  // and only another glyph moves to the next row or, without autowrap, overwrites column 80.
  if (column_ > columns_) {
    if (autowrap_) {
      column_ = 1;
      Index();
    } else {
      past_edge_ = true;
      column_ = columns_;
    }
  }
  cells_[row_ - 1][column_ - 1] = glyph;
  ++column_;
}

void FakeTerminal::Index() {
  // Only the region's bottom row scrolls; from a row below the region the cursor stops at the last
  // row.
  if (row_ != bottom_) {
    row_ = std::min(row_ + 1, rows_);
    return;
  }
  if (top_ == 1 && bottom_ == rows_) {
    // Must come before the shift below, which overwrites row 1.
    scrollback_.push_back(Row(1));
  }
  // For a region of rows 2 to 4, rows 3 and 4 move up to 2 and 3, and row 4 is then erased.
  for (int row = top_; row < bottom_; ++row) {
    cells_[row - 1] = cells_[row];
  }
  cells_[bottom_ - 1].assign(columns_, kErased);
}

std::string FakeTerminal::Row(int row) const {
  std::string text;
  for (const auto& cell : cells_[row - 1]) {
    text += cell.empty() ? " " : cell;
  }
  // For a blank row the search gives npos, and npos + 1 is 0, so the result is empty.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

std::string FakeTerminal::WrittenRow(int row) const {
  const auto& cells = cells_[row - 1];
  // A written blank is a cell holding " ", not an empty one, so it counts as the row's end here.
  const auto end = std::find_if(cells.rbegin(), cells.rend(),
                                [](const std::string& cell) { return !cell.empty(); });
  std::string text;
  for (auto cell = cells.begin(); cell != end.base(); ++cell) {
    text += cell->empty() ? " " : *cell;
  }
  return text;
}

}  // namespace zembrax
