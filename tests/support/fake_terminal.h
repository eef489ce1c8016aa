// For tests: a small terminal that acts on the sequences the terminal side
// sends (cursor position and moves, its save and restore, scroll region,
// index, erase to the row's end, autowrap, cursor show/hide and style), so a test compares the
// screen it shows instead of bytes.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zembrax {

class FakeTerminal {
 public:
  FakeTerminal(int rows, int columns);

  // Acts on the bytes: glyphs (UTF-8 or single bytes), CR, LF and the sequences.
  void Feed(std::string_view bytes);

  // Row 1 to rows, one string a cell, trailing blanks removed.
  std::string Row(int row) const;
  // The row up to its last cell written and not erased since, so blanks
  // written at its end are kept.
  std::string WrittenRow(int row) const;
  int cursor_row() const { return row_; }
  int cursor_column() const { return std::min(column_, columns_); }
  bool cursor_visible() const { return visible_; }
  bool autowrap() const { return autowrap_; }
  std::optional<int> cursor_style() const { return style_; }
  // True once a glyph or a position went past the right edge.
  bool went_past_edge() const { return past_edge_; }
  // The rows that scrolling the whole screen pushed off its top, oldest
  // first, as a terminal keeps them in its scrollback.
  const std::vector<std::string>& scrollback() const { return scrollback_; }

 private:
  void Sequence(std::string_view parameters, char final_byte);
  void Put(const std::string& glyph);
  void Index();

  // A cell erased (or never written) holds no glyph.
  static inline const std::string kErased;

  int rows_;
  int columns_;
  std::vector<std::vector<std::string>> cells_;
  int row_ = 1;
  int column_ = 1;                   // columns_ + 1 after the last column was written
  std::pair<int, int> saved_{1, 1};  // row and column
  int top_ = 1;
  int bottom_;
  bool visible_ = true;
  bool autowrap_ = true;
  std::optional<int> style_;
  bool past_edge_ = false;
  std::vector<std::string> scrollback_;
};

}  // namespace zembrax
