// The terminal's answers to the probe's questions, found among other bytes
// (keys typed ahead may come before them).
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

struct CursorStyleReport {
  std::optional<int> style;  // as the cursor style sequence numbers it (0 to 6); none: not known
  std::size_t begin = 0;     // where the answer starts in the bytes
  std::size_t end = 0;       // one past its string terminator
};

// The first complete answer "DCS Ps $ r ... ST" to a setting request; its
// style when it is "style SP q".
std::optional<CursorStyleReport> FindCursorStyleReport(std::string_view bytes);

}  // namespace zembrax
