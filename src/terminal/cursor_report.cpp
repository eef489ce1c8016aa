/*
 * Picks two kinds of terminal answer out of raw input: a cursor position and a cursor style. Each
 * search tries the places where the answer's opening bytes occur and moves on when what follows
 * does not fit, so a cut-off answer yields nothing.
 */
#include "terminal/cursor_report.h"

#include <charconv>

namespace zembrax {
namespace {

// Five digits reach 99999 at most, which an int holds.
constexpr std::size_t kLongestNumber = 5;
constexpr std::string_view kSettingAnswerStart = "\x1bP";
constexpr std::string_view kSettingAnswerMark = "$r";
constexpr std::string_view kStringTerminator = "\x1b\\";
constexpr std::string_view kCursorStyleFinal = " q";
constexpr int kHighestCursorStyle = 6;

// Reads a decimal number at position; advances it past the digits.
std::optional<int> Number(std::string_view bytes, std::size_t& position) {
  const std::size_t start = position;
  // The <= lets a sixth digit through, so that 123456 is refused below rather than read as 12345.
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

// The style a setting answer's text names, if it is a cursor style.
std::optional<int> CursorStyleOf(std::string_view setting) {
  std::size_t position = 0;
  const auto style = Number(setting, position);
  // The rest must match exactly: "2 q" gives 2, while "7 q" and "2 qx" give none.
  if (!style || setting.substr(position) != kCursorStyleFinal || *style > kHighestCursorStyle) {
    return std::nullopt;
  }
  return style;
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
    // For two typed letters followed by ESC [12;40R, begin is 2 and end is 10.
    return CursorReport{*row, *column, begin, position + 1};
  }
  return std::nullopt;
}

std::optional<CursorStyleReport> FindCursorStyleReport(std::string_view bytes) {
  for (std::size_t begin = bytes.find(kSettingAnswerStart); begin != std::string_view::npos;
       begin = bytes.find(kSettingAnswerStart, begin + 1)) {
    // The validity digit: DEC's terminals and xterm disagree on its meaning,
    // so only the text after it tells.
    const std::size_t validity = begin + kSettingAnswerStart.size();
    const std::size_t mark = validity + 1;
    // When mark equals the size, substr gives an empty text and the comparison fails; beyond the
    // size it would throw, hence the first test.
    if (mark > bytes.size() || (bytes[validity] != '0' && bytes[validity] != '1') ||
        bytes.substr(mark, kSettingAnswerMark.size()) != kSettingAnswerMark) {
      continue;
    }
    const std::size_t text = mark + kSettingAnswerMark.size();
    const std::size_t terminator = bytes.find(kStringTerminator, text);
    if (terminator == std::string_view::npos) {
      continue;
    }
    // A complete answer with an unknown style is still returned, style empty, so the caller learns
    // which bytes it occupies.
    return CursorStyleReport{CursorStyleOf(bytes.substr(text, terminator - text)), begin,
                             terminator + kStringTerminator.size()};
  }
  return std::nullopt;
}

}  // namespace zembrax
