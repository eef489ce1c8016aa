// Reads UTF-8 a byte at a time, for text and for keys alike. Only
// well-formed characters come out: an overlong form, a surrogate and a value
// past U+10FFFF are refused at the byte that shows them, as a filter must
// not be passed by a second spelling of a character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace zembrax {

class Utf8Decoder {
 public:
  // What one byte gave: first the bytes that turned out to belong to no
  // character, then the character it completed, if any.
  struct Step {
    // The bytes of a begun character this byte broke off, and this byte when it
    // can start none.
    std::size_t refused = 0;
    // The character completed, or the byte itself when it is ASCII.
    std::optional<char32_t> character;
  };

  Step Take(std::uint8_t byte);
  // True while a character is begun and not yet complete.
  bool Pending() const { return continuation_bytes_ > 0; }
  // No further byte comes: the bytes of a begun character are refused. Gives
  // their number and starts afresh.
  std::size_t End();

 private:
  // Starts a character with its first byte.
  Step Start(std::uint8_t byte);

  char32_t code_point_ = 0;
  std::size_t begun_bytes_ = 0;
  int continuation_bytes_ = 0;
  // The range the next continuation byte must lie in; narrower than 80-BF
  // only for the second byte, where it shuts out the ill-formed values.
  std::uint8_t lowest_ = 0x80;
  std::uint8_t highest_ = 0xBF;
};

}  // namespace zembrax
