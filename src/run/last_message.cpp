/*
 * Reads the final message back from the screen's rows, relying on its line end having left the
 * cursor one row below.
 */
#include "run/last_message.h"

#include <string>
#include <string_view>

#include "console/screen_model.h"
#include "text/dos_text.h"

namespace zembrax {
namespace {

std::string RowText(const ScreenModel& screen, int row) {
  // Rows count from 1; row 0 gives empty text.
  return row < 1 ? std::string() : TrimBlanks(screen.Row(row));
}

}  // namespace

std::string LastMessage(const ScreenModel& screen) {
  const int last = screen.CursorRow() - 1;
  std::string message = RowText(screen, last);
  if (std::string_view(message).starts_with("ecode:")) {
    message = RowText(screen, last - 1) + " " + message;
  }
  return message;
}

}  // namespace zembrax
