// The editing keys of the line editor as rules on its buffer and cursor
// offset, apart from the screen.
#pragma once

#include <optional>
#include <string>

namespace zembrax {

// The text typed so far and the 0-based offset of the cursor in it; the
// offset may stand past the end of the text.
struct LineEdit {
  std::string buffer;
  int offset = 0;
};

// Applies the rule for the key, if its condition holds, and returns the text
// to redraw from the field's first column; nothing when no rule applied.
std::optional<std::string> ApplyKey(const std::string& key, int max_length, LineEdit& edit);

}  // namespace zembrax
