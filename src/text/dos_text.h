// Text rules shared by every subsystem: texts are byte strings of code page
// 437, one byte a character, and only ASCII letters and blanks are special.
#pragma once

#include <string>
#include <string_view>

namespace zembrax {

// The text with a-z made A-Z; every other byte, accented letters included, unchanged.
std::string UpperCase(std::string_view text);

// The text without blanks (byte 32) at either end; tabs and other bytes stay.
std::string TrimBlanks(std::string_view text);

}  // namespace zembrax
