// The 80x25 text console with its cursor, text window and polled keyboard.
// Every print and placement goes through one in-memory screen model; the
// real terminal, a redirected stream or a test only mirror it.
//
// While the cursor is shown, a drawing waits for the next key: what the
// operations change reaches the terminal when the program next polls or
// waits for a key, all in one write, so an editor's redraw never shows the
// cursor on its way. With the cursor hidden each operation is drawn as it
// ends, which keeps a progress line in view while the run works.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "console/key_source.h"
#include "console/screen_model.h"

namespace zembrax {

class ScreenMirror;
class ScreenOwner;

class Console {
 public:
  // A console reading keys from the source and drawn on the mirror, if any;
  // without a mirror only the model holds the screen (as tests want it). The
  // owner's turn, if there is an owner, is taken for every call that draws
  // or reads a key.
  explicit Console(KeySource& keys, ScreenMirror* mirror = nullptr, const ScreenStart& start = {},
                   ScreenOwner* owner = nullptr);

  // The fit rule (ScreenModel::Print), then the characters at the cursor; no
  // line end.
  void PrintText(const std::string& text);
  // As PrintText, then a line end.
  void PrintLine(const std::string& text);
  // Sign (blank or minus), digits, one blank, under the fit rule, then a line end.
  void PrintNumber(std::int16_t number);
  // Row 1 to 25; when wrap is pending, the row the next output will use.
  int CursorRow() const;
  // Column 1 to 80; 1 when wrap is pending.
  int CursorColumn() const;
  // Moves the cursor; omitted values keep theirs. Fails with 5 on values out of range.
  void PlaceCursor(const CursorPlacement& placement);
  // Sets the rows in which line ends scroll; cursor to column 1 of the top row. Fails with 5.
  void SetTextWindow(int top, int bottom);
  // "" when no key waits, else one character or "\0" and a scan code; never
  // blocks on a keyboard, waits for the next byte of redirected input.
  std::string PollKey();
  // Waits without spinning until PollKey may have a key to give.
  void WaitForKey();
  // Ends the run's screen: the screen mirror writes what it still holds.
  void Close();

  // The screen as the console holds it.
  const ScreenModel& model() const { return model_; }

 private:
  // Brackets every screen operation: the start-up rule before, the mirror after.
  template <typename Operation>
  void Operate(Operation operation);

  KeySource& keys_;
  ScreenMirror* mirror_;
  ScreenOwner* owner_;
  ScreenModel model_;
};

}  // namespace zembrax
