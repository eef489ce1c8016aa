// The control characters among the console's keys that the line editor acts
// on, each handed out as a key of that one character.
#pragma once

namespace zembrax {

inline constexpr char kBackspace = 8;
inline constexpr char kEnter = 13;
inline constexpr char kEsc = 27;

}  // namespace zembrax
