// Code page 437 as Unicode: how a screen byte looks, which byte a typed
// character stands for, and text converted between CP437 and UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zembrax {

// The UTF-8 text of the byte's glyph; byte 0 shows as a blank.
std::string_view Cp437Glyph(std::uint8_t byte);

// The byte 128-255 whose glyph is the code point, if code page 437 has one.
std::optional<std::uint8_t> Cp437FromCodePoint(char32_t code_point);

// The byte that stands for a character code page 437 lacks: SUB, which ASCII
// sets aside for a character that cannot be represented. No DOS name may
// hold a control byte, so a name that needed such a character is a bad name.
inline constexpr char kNoCp437Form = '\x1A';

// CP437 text as UTF-8: bytes 0-127 as the ASCII characters, 128-255 as the
// characters the code page gives them.
std::string Utf8FromCp437(std::string_view cp437);

// UTF-8 text as CP437; none when a character has no CP437 form or the bytes
// are not well-formed UTF-8.
std::optional<std::string> Cp437FromUtf8(std::string_view utf8);

// As Cp437FromUtf8, with kNoCp437Form for each character that has no CP437
// form and for each byte that belongs to no well-formed character.
std::string Cp437FromUtf8Substituting(std::string_view utf8);

}  // namespace zembrax
