// The terminal's answer to the cursor position query, found among other
// bytes (keys typed ahead may come before it).
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace zembrax {

struct CursorReport {
  int row = 0;
  int column = 0;
  std::size_t begin = 0;  // where the report starts in the bytes
  std::size_t end = 0;    // one past its final 'R'
};

// The first complete "ESC [ row ; column R" in the bytes.
std::optional<CursorReport> FindCursorReport(std::string_view bytes);

}  // namespace zembrax
