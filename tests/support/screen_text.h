// The screen model's rows as a reader sees them, for comparing with text.
#pragma once

#include <string>

#include "console/screen_model.h"

namespace zembrax::testing {

// text as a whole row of the screen holds it, blanks to the last column.
inline std::string Padded(const std::string& text) {
  return text + std::string(kScreenColumns - text.size(), ' ');
}

// Row row of the screen without its trailing blanks.
inline std::string ShownText(const ScreenModel& screen, int row) {
  std::string text = screen.Row(row);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace zembrax::testing
