#include "terminal/drawing/stream_mirror.h"

#include <algorithm>
#include <string>

#include "console/screen_model.h"

namespace zembrax {
namespace {

// The column after the cursor's cell: past column 80 while wrap is pending.
int CursorColumnOf(const ScreenModel& model) {
  return model.wrap_pending() ? model.ShownColumn() + 1 : model.ShownColumn();
}

}  // namespace

void StreamMirror::FollowCursor(const ScreenModel& model) {
  Follow(model, model.ShownRow());
  current_->cursor_column = CursorColumnOf(model);
}

void StreamMirror::Follow(const ScreenModel& model, int row) {
  if (current_ && current_->row == row) {
    return;
  }
  if (current_) {
    // Placed on another row: the one it leaves is done, unless nothing was printed there.
    if (current_->printed_to > 0) {
      WriteLeftRow(model);
      Write(model, *current_, true);
    }
    if (left_ && left_->row == row) {
      // Back on the row the line end left: the redraw's line end made no line.
      current_ = left_;
      current_->scrolled = false;
      left_.reset();
      return;
    }
    WriteLeftRow(model);
  }
  current_ = UnwrittenRow{.row = row};
}

void StreamMirror::Printed(const ScreenModel& model, int row, int column) {
  Follow(model, row);
  WriteLeftRow(model);
  current_->printed_to = std::max(current_->printed_to, column);
  current_->cursor_column = column + 1;
}

void StreamMirror::LineEnd(const ScreenModel& model) {
  FollowCursor(model);
  WriteLeftRow(model);
  left_ = current_;
  current_.reset();
}

void StreamMirror::BeforeScroll(const ScreenModel& model, int top, int bottom) {
  if (!left_ || left_->row < top || left_->row > bottom) {
    return;
  }
  if (left_->row == top) {
    WriteLeftRow(model);  // it leaves the screen now
  } else {
    --left_->row;
    left_->scrolled = true;
  }
}

void StreamMirror::Show(const ScreenModel& model) {
  FollowCursor(model);
  if (left_ && !left_->scrolled && !model.cursor_visible()) {
    WriteLeftRow(model);
  }
}

void StreamMirror::BeforeKey(const ScreenModel& model) {
  if (prompts_ != Prompts::kBeforeAnswer) {
    return;
  }
  FollowCursor(model);
  // All that stands above the prompt is seen before it.
  WriteLeftRow(model);
  UnwrittenRow& row = *current_;
  const int prompt_end = std::min(row.printed_to, model.ShownColumn() - 1);
  if (row.written_to == 0 && prompt_end > 0) {
    sink_.Write(model.Row(row.row).substr(0, static_cast<std::size_t>(prompt_end)));
    row.written_to = prompt_end;
  }
}

void StreamMirror::Close(const ScreenModel& model) {
  FollowCursor(model);
  WriteLeftRow(model);
  if (current_->printed_to > 0) {
    Write(model, *current_, true);
  }
  current_.reset();
}

void StreamMirror::WriteLeftRow(const ScreenModel& model) {
  if (left_) {
    Write(model, *left_, true);
    left_.reset();
  }
}

void StreamMirror::Write(const ScreenModel& model, const UnwrittenRow& unwritten, bool line_end) {
  const std::string row = model.Row(unwritten.row);
  // The text ends at its last character, or at the last blank before the
  // cursor; the blanks past it, only erasing, are left out.
  const auto last =
      unwritten.printed_to > 0
          ? row.find_last_not_of(' ', static_cast<std::size_t>(unwritten.printed_to - 1))
          : std::string::npos;
  const int last_character = last == std::string::npos ? 0 : static_cast<int>(last) + 1;
  const int end = std::max(
      unwritten.written_to,
      std::min(unwritten.printed_to, std::max(last_character, unwritten.cursor_column - 1)));
  std::string text = row.substr(static_cast<std::size_t>(unwritten.written_to),
                                static_cast<std::size_t>(end - unwritten.written_to));
  if (line_end) {
    text += '\n';  // the Linux line end: the transcript is read by shells and tools
  }
  sink_.Write(text);
}

}  // namespace zembrax
