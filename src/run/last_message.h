// The message a failed run ended with, read off its screen for a caller that
// does not see the screen.
#pragma once

#include <string>

namespace zembrax {

class ScreenModel;

// The row above the cursor, where every message that ends a run ends with
// its line end; when that row is an "ecode:" line, the message's first row
// comes before it, joined by one blank. Without the blanks around; empty
// when the cursor is on the screen's first row.
std::string LastMessage(const ScreenModel& screen);

}  // namespace zembrax
