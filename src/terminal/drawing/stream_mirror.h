// The screen mirror for a standard output that is no terminal: a transcript of
// the screen, each row written once, as it stands when the cursor leaves it,
// ended by LF alone and with no escape sequence.
#pragma once

#include <optional>

#include "console/screen_mirror.h"
#include "terminal/drawing/byte_sink.h"

namespace zembrax {

class StreamMirror : public ScreenMirror {
 public:
  // When a prompt is written: with its answer, once its row is left (a
  // redirected output), or, for a terminal that cannot place its cursor,
  // before the answer is read. The prompt is then what stands left of the
  // cursor when the program first waits for a key on its row; the rest of
  // the row (the answer) follows once the row is left.
  enum class Prompts { kWithAnswer, kBeforeAnswer };

  explicit StreamMirror(ByteSink& sink, Prompts prompts = Prompts::kWithAnswer)
      : sink_(sink), prompts_(prompts) {}

  void BeforeOperation(const ScreenModel&) override {}
  void Printed(const ScreenModel& model, int row, int column) override;
  void LineEnd(const ScreenModel& model) override;
  void BeforeScroll(const ScreenModel& model, int top, int bottom) override;
  // Writes the row a line end left, unless the cursor may still return to it.
  void Show(const ScreenModel& model) override;
  // Writes the prompt, when prompts come before their answers.
  void BeforeKey(const ScreenModel& model) override;
  // Writes the rows not written yet: one left by a line end, and the cursor's
  // row when anything was printed on it.
  void Close(const ScreenModel& model) override;

 private:
  // A row and the last column printed on it (0: none).
  struct UnwrittenRow {
    int row = 0;
    int printed_to = 0;
    int written_to = 0;     // the columns already written: its prompt
    bool scrolled = false;  // moved up by a scroll since the cursor left it
    // Where the cursor last stood on the row: blanks printed past it erased
    // what stood there (a line editor's redraw wipes what a shorter text no
    // longer covers, then goes back), blanks before it were written as text.
    int cursor_column = 1;
  };

  // Notes that the cursor stands on row, writing what that settles.
  void Follow(const ScreenModel& model, int row);
  // Follow, for a row the cursor is known to stand on at its shown column.
  void FollowCursor(const ScreenModel& model);
  // Writes the row left by a line end, if one waits.
  void WriteLeftRow(const ScreenModel& model);
  void Write(const ScreenModel& model, const UnwrittenRow& unwritten, bool line_end);

  ByteSink& sink_;
  Prompts prompts_;
  // The cursor's row; none right after a line end, until its new row is seen.
  std::optional<UnwrittenRow> current_;
  // The row a line end left, while the cursor may still return to it: a line
  // editor's redraw ends with a line end and goes back while the cursor is
  // shown, and a prompt on the bottom row is moved up by a line end and then
  // answered there. It is written once the cursor goes on elsewhere.
  std::optional<UnwrittenRow> left_;
};

}  // namespace zembrax
