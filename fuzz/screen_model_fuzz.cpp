// Random prints, numbers, placements and windows on the console: the cursor
// stays on the screen, a refused operation changes nothing, a placement or
// window lands where asked, and printed text shows up in the cells.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "check.h"
#include "console/console.h"
#include "console/screen_mirror.h"
#include "console/screen_model.h"
#include "errors/error_table.h"
#include "errors/failure.h"
#include "support/scripted_keys.h"

namespace {

using zembrax::ScreenModel;

// Run between operations and from the mirror's callbacks, so these bounds must hold in the middle
// of an operation too. The window's lower edge is held to last_row, which may be one less than
// kScreenRows.
void CheckCursor(const ScreenModel& model) {
  CHECK(model.ShownRow() >= 1 && model.ShownRow() <= zembrax::kScreenRows);
  CHECK(model.ShownColumn() >= 1 && model.ShownColumn() <= zembrax::kScreenColumns);
  CHECK(model.CursorRow() >= 1 && model.CursorRow() <= zembrax::kScreenRows);
  CHECK(model.CursorColumn() >= 1 && model.CursorColumn() <= zembrax::kScreenColumns);
  CHECK(model.window_top() >= 1 && model.window_top() <= model.window_bottom());
  CHECK(model.window_bottom() <= model.last_row());
}

// Follows every step the model shows to a screen mirror, checking it there too.
class CheckingMirror : public zembrax::ScreenMirror {
 public:
  void BeforeOperation(const ScreenModel& /*model*/) override {}
  // Reads the character back from the cell instead of being told it, so the model must have stored
  // it before this call.
  void Printed(const ScreenModel& model, int row, int column) override {
    printed += static_cast<char>(model.Cell(row, column));
  }
  void LineEnd(const ScreenModel& /*model*/) override {}
  void BeforeScroll(const ScreenModel& model, int top, int bottom) override {
    CHECK(top >= 1 && top <= bottom && bottom <= model.last_row());
  }
  void Show(const ScreenModel& model) override { CheckCursor(model); }
  void BeforeKey(const ScreenModel& model) override { CheckCursor(model); }
  void Close(const ScreenModel& /*model*/) override {}

  // Collects the characters in the order they were printed; PrintAndCheck empties it before each
  // print.
  std::string printed;
};

// Everything an operation may change.
struct Snapshot {
  // Copies the values and all rows, so later operations on the model do not reach it.
  explicit Snapshot(const ScreenModel& model)
      : shown_row(model.ShownRow()),
        column(model.CursorColumn()),
        wrap(model.wrap_pending()),
        visible(model.cursor_visible()),
        shape(model.cursor_shape()),
        top(model.window_top()),
        bottom(model.window_bottom()) {
    for (int row = 1; row <= zembrax::kScreenRows; ++row) {
      cells += model.Row(row);
    }
  }
  // Compares member by member, so a member added later is compared as well, once the constructor
  // fills it.
  bool operator==(const Snapshot&) const = default;

  int shown_row;
  int column;
  bool wrap;
  bool visible;
  std::optional<std::pair<int, int>> shape;
  int top;
  int bottom;
  std::string cells;
};

// Gives nothing about half the time, so that placements with some arguments left out are tried
// too. The near range, -2 to 90, crosses both ends of the valid rows and columns.
std::optional<int> MaybeValue(FuzzedDataProvider& input) {
  if (!input.ConsumeBool()) {
    return std::nullopt;
  }
  // Mostly near the valid ranges, sometimes anywhere.
  return input.ConsumeBool() ? input.ConsumeIntegralInRange<int>(-2, 90)
                             : input.ConsumeIntegral<std::int16_t>();
}

// Prints text with the operation and checks where it landed.
template <typename Print>
void PrintAndCheck(zembrax::Console& console, CheckingMirror& mirror, const std::string& text,
                   bool line_end, Print print) {
  const ScreenModel& model = console.model();
  // Must be read before printing moves the cursor. A pending wrap counts as column 81, where no
  // text fits, so the next text is expected at the start of a row.
  const int column = model.wrap_pending() ? zembrax::kScreenColumns + 1 : model.CursorColumn();
  mirror.printed.clear();
  print();
  // Each character must pass the mirror once and in order. If the print is refused, the exception
  // skips these checks and the main loop compares the snapshots.
  CHECK(mirror.printed == text);
  const std::size_t length = text.size();
  // An empty text has no place, one over 80 characters spans several rows, and after a line end
  // the cursor's row is no longer the text's row.
  if (length == 0 || length > zembrax::kScreenColumns || line_end) {
    return;
  }
  // The fit rule: the text stays on the row when it fits, else starts the next.
  const bool fits =
      column == 1 || (column - 1) + static_cast<int>(length) <= zembrax::kScreenColumns;
  // From column 71, 10 characters end exactly in column 80 and stay; 11 would need column 81, so
  // they start in column 1 of the next row.
  const int start = fits ? column : 1;
  CHECK(model.Row(model.ShownRow()).substr(start - 1, length) == text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  zembrax::ScreenStart start;
  // A console of 25 rows, or one without the 25-line mode; the shell's
  // cursor is somewhere on it.
  start.last_row = input.ConsumeBool() ? zembrax::kScreenRows : zembrax::kScreenRows - 1;
  // Drawn after last_row, which bounds it.
  start.row = input.ConsumeIntegralInRange(1, start.last_row);
  start.column = input.ConsumeIntegralInRange(1, zembrax::kScreenColumns);
  zembrax::ScriptedKeys keys{};
  // Declared before the console that is given its address, so it is destroyed after it.
  CheckingMirror mirror;
  zembrax::Console console(keys, &mirror, start);
  const ScreenModel& model = console.model();
  // The first operation makes the start-up changes; later ones are compared.
  console.PrintText("");
  CheckCursor(model);

  while (input.remaining_bytes() > 0) {
    // Taken outside the try block so that the handler can compare it with the state after a
    // refusal.
    const Snapshot before(model);
    try {
      switch (input.ConsumeIntegralInRange(0, 4)) {
        case 0: {
          const std::string text = input.ConsumeRandomLengthString(120);
          PrintAndCheck(console, mirror, text, false, [&] { console.PrintText(text); });
          break;
        }
        case 1: {
          const std::string text = input.ConsumeRandomLengthString(120);
          // The mirror receives the text without the line end, so the expected characters are the
          // text alone.
          PrintAndCheck(console, mirror, text, true, [&] { console.PrintLine(text); });
          CHECK(model.CursorColumn() == 1 && !model.wrap_pending());
          break;
        }
        case 2: {
          const auto number = input.ConsumeIntegral<std::int16_t>();
          // Widened to int first, as the negation of -32768 does not fit in 16 bits. The expected
          // text is a minus or a space, the digits and a space: " 42 " or "-32768 ".
          const int value = number;
          const std::string text =
              (value < 0 ? "-" : " ") + std::to_string(value < 0 ? -value : value) + " ";
          // Passing true leaves out the check of where the number landed; its characters are still
          // compared.
          PrintAndCheck(console, mirror, text, true, [&] { console.PrintNumber(number); });
          break;
        }
        case 3: {
          const auto row = MaybeValue(input);
          const auto column = MaybeValue(input);
          const auto visibility = MaybeValue(input);
          const auto start_line = MaybeValue(input);
          const auto stop_line = MaybeValue(input);
          console.PlaceCursor({.row = row,
                               .column = column,
                               .visibility = visibility,
                               .start_line = start_line,
                               .stop_line = stop_line});
          // Reached only if no argument was refused. An omitted argument makes no demand here, and
          // the general cursor check still follows.
          if (row) {
            CHECK(model.ShownRow() == *row);
          }
          if (column) {
            CHECK(model.CursorColumn() == *column && !model.wrap_pending());
          }
          if (visibility) {
            // An accepted visibility other than 1 must leave the cursor hidden.
            CHECK(model.cursor_visible() == (*visibility == 1));
          }
          break;
        }
        default: {
          // Both edges run past the valid rows at either end, and the top may lie below the
          // bottom; such windows have to be refused, or the cursor check after the switch fails.
          const int top = input.ConsumeIntegralInRange(-1, 27);
          const int bottom = input.ConsumeIntegralInRange(-1, 27);
          console.SetTextWindow(top, bottom);
          CHECK(model.window_top() == top && model.window_bottom() == bottom);
          // Setting a window also moves the cursor to its first row, column 1.
          CHECK(model.ShownRow() == top && model.CursorColumn() == 1);
          break;
        }
      }
    } catch (const zembrax::Failure& failure) {
      // A refusal must carry this one error number; a Failure with another fails the check.
      CHECK(failure.number() == zembrax::kIllegalFunctionCall);
      CHECK(Snapshot(model) == before);
    }
    // Runs after refused operations as well as completed ones.
    CheckCursor(model);
  }
  return 0;
}
