// Code page 437 as Unicode: how a screen byte looks and which byte a typed
// character stands for.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace zembrax {

// The UTF-8 text of the byte's glyph; byte 0 shows as a blank.
std::string_view Cp437Glyph(std::uint8_t byte);

// The byte 128-255 whose glyph is the code point, if code page 437 has one.
std::optional<std::uint8_t> Cp437FromCodePoint(char32_t code_point);

}  // namespace zembrax
