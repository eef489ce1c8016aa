/*
 * Byte-wise changes that ignore the locale.
 */
#include "text/dos_text.h"

namespace zembrax {

std::string UpperCase(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return result;
}

std::string TrimBlanks(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  // Empty or all blanks: substr() would throw on npos.
  if (first == std::string_view::npos) {
    return {};
  }
  const auto last = text.find_last_not_of(' ');
  // For "  prog.com " first is 2 and last 9, so 8 bytes stay.
  return std::string(text.substr(first, last - first + 1));
}

}  // namespace zembrax
