// Writes a character as UTF-8, in its one shortest form.
#pragma once

#include <string>

namespace zembrax {

// code_point is a Unicode scalar value (not a surrogate, at most U+10FFFF).
std::string Utf8Of(char32_t code_point);

}  // namespace zembrax
