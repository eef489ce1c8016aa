/*
 * Tries each ESC [ in the bytes in turn until one is followed by a row, a semicolon, a column and
 * an R. Number reads the digits and moves the shared position on, and a mismatch sends the search
 * to the next ESC [.
 */
#include "console/cursor_report.h"

#include <charconv>

namespace zembrax {
namespace {

constexpr std::size_t kLongestNumber = 5;

// Reads a decimal number at position; advances it past the digits.
std::optional<int> Number(std::string_view bytes, std::size_t& position) {
  const std::size_t start = position;
  // Takes up to six digits, one more than allowed, so that a number too long is told from one of
  // five digits and refused.
  while (position < bytes.size() && position - start <= kLongestNumber && bytes[position] >= '0' &&
         bytes[position] <= '9') {
    ++position;
  }
  int value = 0;
  if (position == start || position - start > kLongestNumber ||
      std::from_chars(bytes.data() + start, bytes.data() + position, value).ec != std::errc{}) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

std::optional<CursorReport> FindCursorReport(std::string_view bytes) {
  for (std::size_t begin = bytes.find("\x1b["); begin != std::string_view::npos;
       begin = bytes.find("\x1b[", begin + 1)) {
    std::size_t position = begin + 2;
    const auto row = Number(bytes, position);
    if (!row || position >= bytes.size() || bytes[position] != ';') {
      continue;
    }
    ++position;
    const auto column = Number(bytes, position);
    if (!column || position >= bytes.size() || bytes[position] != 'R') {
      continue;
    }
    return CursorReport{*row, *column, begin, position + 1};
  }
  return std::nullopt;
}

}  // namespace zembrax
