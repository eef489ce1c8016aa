#include "kread/kread.h"

#include <optional>
#include <string>

#include "console/console.h"
#include "console/control_keys.h"
#include "kread/edit_rules.h"

namespace zembrax {
namespace {

constexpr long long kLineWidth = kScreenColumns;
constexpr int kShown = 1;
constexpr int kHidden = 0;
constexpr int kCursorTop = 11;
constexpr int kCursorBottom = 12;

void ShowCursorAt(Console& console, int row, int column) {
  console.PlaceCursor({.row = row,
                       .column = column,
                       .visibility = kShown,
                       .start_line = kCursorTop,
                       .stop_line = kCursorBottom});
}

// The refusal message for a prompt and field that do not fit on a line, or
// nothing when they do; "to long" is the tool's own spelling.
// Kept: the first check ignores the start column; both callers start at column 1.
std::optional<std::string> Refusal(const std::string& prompt, int max_length) {
  const auto prompt_length = static_cast<long long>(prompt.size());
  if (kLineWidth - prompt_length < max_length) {
    return " KREAD Error, input line is to long.";
  }
  if (prompt_length > kLineWidth) {
    return " KREAD Error, remark line is to long.";
  }
  return std::nullopt;
}

// The next key, sleeping in the console's wait while none is there.
std::string NextKey(Console& console) {
  std::string key = console.PollKey();
  while (key.empty()) {
    console.WaitForKey();
    key = console.PollKey();
  }
  return key;
}

}  // namespace

bool KREAD(const std::string& prompt, std::string& result, std::int16_t max_length,
           Console& console) {
  const int limit = max_length;
  if (const auto refusal = Refusal(prompt, limit)) {
    console.PrintLine(*refusal);
    return false;
  }

  LineEdit edit;
  console.PrintText(prompt);
  const int start_column = console.CursorColumn();
  int row = console.CursorRow();
  if (row == kScreenRows) {
    // A line end on the bottom row scrolls the prompt up to row 24, so the
    // line ends of the redraws below never scroll.
    console.PrintLine("");
    row = kScreenRows - 1;
  }
  ShowCursorAt(console, row, start_column);

  for (std::string key = NextKey(console); key != std::string(1, kEnter); key = NextKey(console)) {
    if (const auto redraw = ApplyKey(key, limit, edit)) {
      ShowCursorAt(console, row, start_column);
      console.PrintLine(*redraw);
      ShowCursorAt(console, row, start_column + edit.offset);
    }
  }

  result = edit.buffer;
  console.PlaceCursor({.row = row, .column = start_column + edit.offset, .visibility = kHidden});
  console.PrintLine("");
  return true;
}

}  // namespace zembrax
